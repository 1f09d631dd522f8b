#include "net/partial_file.h"

#include "models/errors.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace PartialFile {

QString partPath(const QString &finalPath)
{
    return finalPath + QStringLiteral(".qovpart");
}

QString identityPath(const QString &finalPath)
{
    // As short as ".qovpart", so that a name that fits with one fits with the other.
    return finalPath + QStringLiteral(".qovid");
}

void discard(const QString &finalPath)
{
    QFile::remove(partPath(finalPath));
    QFile::remove(identityPath(finalPath));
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
    const QJsonDocument document = QJsonDocument::fromJson(file.read(64 * 1024));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    if (!o.value(QStringLiteral("size")).isDouble())
        return std::nullopt;
    return Identity{o.value(QStringLiteral("source")).toString(),       o.value(QStringLiteral("size")).toInteger(),
                    o.value(QStringLiteral("modified")).toString(),     o.value(QStringLiteral("etag")).toString(),
                    o.value(QStringLiteral("lastModified")).toString(), {}};
}

bool Identity::write(const QString &path) const
{
    const QJsonObject o{{QStringLiteral("source"), source},
                        {QStringLiteral("size"), size},
                        {QStringLiteral("modified"), modified},
                        {QStringLiteral("etag"), etag},
                        {QStringLiteral("lastModified"), lastModified}};
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) > 0;
}

} // namespace PartialFile
