#include "transfers/folder_walk.h"

#include "utils/remote_paths.h"

#include "models/errors.h"
#include "utils/local_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QQueue>
#include <QRegularExpression>
#include <QSet>

namespace {

QString lastElement(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = path.split(separators, Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

QString relativeTo(const QString &root, const QString &path)
{
    QString relative = path.mid(root.size()).replace(u'\\', u'/');
    if (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return relative;
}

} // namespace

QCoro::Task<QList<PendingDownload>> FolderWalk::planDownload(QString remoteFolder, QString localParent,
                                                             std::shared_ptr<AlistApi> api)
{
    const QString folderName = lastElement(remoteFolder);
    if (folderName.isEmpty())
        throw AlistApiException(QStringLiteral("不能下载整个根目录"));
    QList<PendingDownload> plan;
    QQueue<QPair<QString, QString>> queue;
    QSet<QString> visited;
    queue.enqueue({remoteFolder, LocalPaths::join(localParent, folderName)});
    while (!queue.isEmpty()) {
        const QPair<QString, QString> next = queue.dequeue();
        const QString remote = next.first;
        const QString local = next.second;
        if (visited.contains(remote))
            continue;
        visited.insert(remote);
        QDir().mkpath(local);
        FileListResult listing;
        try {
            listing = co_await api->list(remote);
        } catch (const std::exception &) {
            continue;
        }
        for (const QJsonObject &entry : listing.content) {
            const FileItem item = FileItem::fromJson(entry);
            if (!RemotePaths::isOneElement(item.name()))
                continue;
            const QString child = RemotePaths::child(remote, item.name());
            if (item.isDir())
                queue.enqueue({child, LocalPaths::join(local, item.name())});
            else
                plan.append(PendingDownload{child, local, item.name(), item.size()});
        }
    }
    co_return plan;
}

QCoro::Task<QList<PendingUpload>> FolderWalk::planUpload(QString localFolder, QString remoteParent,
                                                         std::shared_ptr<AlistApi> api)
{
    if (!QFileInfo(localFolder).isDir())
        co_return QList<PendingUpload>();
    const QString remoteRoot = RemotePaths::child(remoteParent, lastElement(localFolder));

    // The whole listing first; a folder that cannot be read fails the walk before anything is made.
    QStringList folders;
    QStringList files;
    QDirIterator it(localFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!info.isReadable() || !info.isExecutable())
                throw AlistApiException(QStringLiteral("无法读取文件夹：%1").arg(info.filePath()));
            folders << info.filePath();
        } else if (info.isFile()) {
            files << info.filePath();
        }
    }

    co_await api->ensureDir(remoteRoot);
    for (const QString &folder : folders) {
        const QString relative = relativeTo(localFolder, folder);
        if (relative.isEmpty())
            continue;
        const QString remote = remoteRoot + u'/' + relative;
        co_await api->ensureDir(remote);
    }
    QList<PendingUpload> plan;
    for (const QString &file : files) {
        const QString relative = relativeTo(localFolder, file);
        const qsizetype slash = relative.lastIndexOf(u'/');
        const QString subfolder = slash < 0 ? QString() : relative.left(slash);
        const QString name = relative.mid(slash + 1);
        const QString remoteDir = subfolder.isEmpty() ? remoteRoot : remoteRoot + u'/' + subfolder;
        const QFileInfo info(file);
        plan.append(PendingUpload{file, name, remoteDir, info.exists() ? info.size() : 0});
    }
    co_return plan;
}
