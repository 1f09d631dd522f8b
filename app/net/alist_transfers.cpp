// The transfers' side of AlistApi: the WebDAV address and credentials, the entry of a download
// (FileDownload does the work) and the two folder helpers the walks and the recycle bin use.

#include "net/alist_api.h"

#include "net/file_download.h"
#include "utils/uri_component.h"

#include <QCoreApplication>

QString AlistApi::davUrl(const QString &path) const
{
    // The server joins the user's base path itself: the client's own path goes on the wire.
    const QString encoded = encodeUriComponent(path.isEmpty() ? QStringLiteral("/") : path);
    return m_config.baseUrl + QStringLiteral("/dav")
         + QString(encoded).replace(QStringLiteral("%2F"), QStringLiteral("/"));
}

QByteArray AlistApi::davAuth() const
{
    return "Basic " + (m_config.username + u':' + m_config.password).toUtf8().toBase64();
}

QCoro::Task<bool> AlistApi::downloadFile(QString remotePath, QString localDir, QString name, ProgressFn onProgress,
                                         CancelToken *cancelToken, std::optional<FileItem> listed,
                                         std::function<void(const QString &)> onSavedAs, bool replace)
{
    FileDownload download(*this, FileDownload::Request{std::move(remotePath), std::move(localDir), std::move(name),
                                                       std::move(onProgress), cancelToken, std::move(listed),
                                                       std::move(onSavedAs), replace});
    co_return co_await download.run();
}

QCoro::Task<> AlistApi::ensureDir(QString path)
{
    QString prefix;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString parent = prefix.isEmpty() ? QStringLiteral("/") : prefix;
        try {
            co_await mkdir(parent, part);
        } catch (const std::exception &) {
            // The level may exist already; the next one will tell.
        }
        prefix += u'/' + part;
    }
}

QCoro::Task<> AlistApi::removeDir(QString path)
{
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        throw AlistApiException(QCoreApplication::translate("AlistApi", "不能删除根目录"));
    const QString last = parts.takeLast();
    const QString parent = u'/' + parts.join(u'/');
    const QStringList names{last};
    co_await remove(parent, names);
}
