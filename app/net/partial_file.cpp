/*
 * Names the partial file and the identity file that sit beside a download's destination, removes
 * both together, and turns an Identity to and from compact JSON. read() accepts only a JSON object
 * with a numeric size. When a done list is stored, every entry must be a pair of numbers; the
 * pairs are then merged and clipped to that size. write() stores the same fields and hands the
 * bytes to ReplacedFile::write, so the identity file is replaced whole.
 */
#include "net/partial_file.h"

#include "models/errors.h"
#include "utils/replaced_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace PartialFile {

QString partPath(const QString &finalPath)
{
    return finalPath + QStringLiteral(".qovpart");
}

QString identityPath(const QString &finalPath)
{
    // No longer than ".qovpart", so that a name that fits with one fits with the other.
    return finalPath + QStringLiteral(".qovid");
}

void discard(const QString &finalPath)
{
    QFile::remove(partPath(finalPath));
    QFile::remove(identityPath(finalPath));
    // The file at ReplacedFile::freshPath of the identity path is removed as well, so a discard
    // leaves none of the three behind.
    QFile::remove(ReplacedFile::freshPath(identityPath(finalPath)));
}

void Identity::describe(const std::optional<FileItem> &remote, const QString &remotePath)
{
    // A folder throws; an absent remote (nullopt) leaves size and modified as they were, so a
    // default size stays -1.
    if (remote && remote->isDir())
        throw AlistApiException(QCoreApplication::translate("PartialFile", "这是一个文件夹：%1").arg(remotePath));
    if (remote) {
        size = remote->size();
        modified = remote->modified();
    }
}

std::optional<Identity> Identity::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 1 MiB is read: a longer file is cut short, does not parse as an object, and counts
    // as no identity.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(1024 * 1024));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    // Without a numeric size the record is rejected; the string fields simply come back empty when
    // missing.
    if (!o.value(QStringLiteral("size")).isDouble())
        return std::nullopt;
    Identity identity{o.value(QStringLiteral("source")).toString(),
                      o.value(QStringLiteral("size")).toInteger(),
                      o.value(QStringLiteral("modified")).toString(),
                      o.value(QStringLiteral("etag")).toString(),
                      o.value(QStringLiteral("lastModified")).toString(),
                      {},
                      {}};
    // A missing done means a prefix download and leaves done as nullopt; a done that is present
    // but not an array rejects the whole record.
    if (o.contains(QStringLiteral("done"))) {
        const QJsonValue done = o.value(QStringLiteral("done"));
        if (!done.isArray())
            return std::nullopt;
        QList<ByteSpan> spans;
        for (const QJsonValue &pair : done.toArray()) {
            const QJsonArray ends = pair.toArray();
            if (ends.size() != 2 || !ends.at(0).isDouble() || !ends.at(1).isDouble())
                return std::nullopt; // a damaged list claims nothing
            spans.append(ByteSpan{ends.at(0).toInteger(), ends.at(1).toInteger()});
        }
        // Merged against the stored size: overlapping or touching pairs join and ends past the
        // size are cut, e.g. [0,10] and [5,20] with size 15 become [0,15].
        identity.done = SegmentPlan::merged(std::move(spans), identity.size);
    }
    return identity;
}

bool Identity::write(const QString &path) const
{
    QJsonObject o{{QStringLiteral("source"), source},
                  {QStringLiteral("size"), size},
                  {QStringLiteral("modified"), modified},
                  {QStringLiteral("etag"), etag},
                  {QStringLiteral("lastModified"), lastModified}};
    // done is written only when present, so a prefix identity reads back with done as nullopt.
    if (done) {
        QJsonArray spans;
        for (const ByteSpan &span : *done)
            spans.append(QJsonArray{span.begin, span.end});
        o.insert(QStringLiteral("done"), spans);
    }
    // Rewritten once a second while a download in segments runs: replaced whole, never synced.
    return ReplacedFile::write(path, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace PartialFile
