#pragma once

#include "models/file_item.h"
#include "net/segment_plan.h"

#include <QString>

#include <optional>

/// A download's partial file `name.qovpart` beside where the finished file goes, and the
/// identity file `name.qovid` that says what it holds: a prefix, or (fetched in segments) the
/// file's full length with the spans written so far. A later download resumes the partial file
/// only for the same version of the same remote file.
namespace PartialFile {

QString partPath(const QString &finalPath);
QString identityPath(const QString &finalPath);
/// Deletes the partial file of a download into `finalPath` and what identifies it.
void discard(const QString &finalPath);

/// What a partial file is a prefix of.
struct Identity
{
    QString source; ///< the WebDAV address and user
    qint64 size = -1; ///< -1 when unknown
    QString modified;
    QString etag; ///< strong validators only
    QString lastModified;
    /// For a partial file fetched in segments: the spans written; none for a prefix.
    std::optional<QList<ByteSpan>> done;
    QString address; ///< the WebDAV address alone (not stored)
    /// Size and time as listed earlier, not looked up for this run: taken only when there was
    /// no partial file to resume.
    bool fromListing = false;

    bool sameVersion(const Identity &other) const
    {
        return source == other.source && size == other.size && modified == other.modified;
    }
    /// What an If-Range names: the strong ETag, else the time.
    QString validator() const { return etag.isEmpty() ? lastModified : etag; }
    /// Size and time of `remote`, the file at `remotePath` as the server shows it (if it does);
    /// throws for a folder.
    void describe(const std::optional<FileItem> &remote, const QString &remotePath);

    static std::optional<Identity> read(const QString &path);
    bool write(const QString &path) const;
};

} // namespace PartialFile
