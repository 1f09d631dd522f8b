#include "net/partial_file.h"

#include "models/errors.h"
#include "platform/move_file.h"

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

namespace {

/// The identity file being rewritten, before it replaces the one in force.
QString freshIdentityPath(const QString &identityPath)
{
    return identityPath + u'~';
}

} // namespace

void discard(const QString &finalPath)
{
    QFile::remove(partPath(finalPath));
    QFile::remove(identityPath(finalPath));
    QFile::remove(freshIdentityPath(identityPath(finalPath)));
}

void Identity::describe(const std::optional<FileItem> &remote, const QString &remotePath)
{
    if (remote && remote->isDir())
        throw AlistApiException(QStringLiteral("这是一个文件夹：%1").arg(remotePath));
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
    const QJsonDocument document = QJsonDocument::fromJson(file.read(1024 * 1024));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    if (!o.value(QStringLiteral("size")).isDouble())
        return std::nullopt;
    Identity identity{o.value(QStringLiteral("source")).toString(),
                      o.value(QStringLiteral("size")).toInteger(),
                      o.value(QStringLiteral("modified")).toString(),
                      o.value(QStringLiteral("etag")).toString(),
                      o.value(QStringLiteral("lastModified")).toString(),
                      {},
                      {}};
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
    if (done) {
        QJsonArray spans;
        for (const ByteSpan &span : *done)
            spans.append(QJsonArray{span.begin, span.end});
        o.insert(QStringLiteral("done"), spans);
    }
    // Replaced whole by a rename: a crash while it is written leaves the one before. Not synced
    // to disk: a sync would wait for the partial file's own data each time it is rewritten.
    const QString fresh = freshIdentityPath(path);
    QFile file(fresh);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                      && file.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) > 0 && file.flush();
    file.close();
    if (written && LocalMove::replacing(fresh, path) == LocalMove::Outcome::Moved)
        return true;
    QFile::remove(fresh);
    return false;
}

} // namespace PartialFile
