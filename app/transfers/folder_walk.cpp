/*
 * Turns a remote folder into a flat list of downloads, and a local folder into a list of uploads
 * plus the remote folders they need. planDownload walks the server breadth-first through
 * AlistApi::list, creating local folders as it goes. It collects the files, names unusable
 * locally, folders that failed to list and entries dropped by the limits. planUpload first reads
 * the whole local tree through readUpload, which also lists existing remote folders to spot name
 * clashes. makeFolders then creates the remote folders in that list's order, root first.
 */
#include "transfers/folder_walk.h"

#include "utils/remote_paths.h"

#include "models/errors.h"
#include "logging/crash_log.h"
#include "utils/local_names.h"
#include "utils/local_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFileInfo>
#include <QQueue>
#include <QRegularExpression>
#include <QSet>

namespace {

// Splits on both kinds of slash and skips empty parts, so "/a/b/" and "C:\x\b" both give "b",
// while "/" gives an empty string.
QString lastElement(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = path.split(separators, Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

QString relativeTo(const QString &root, const QString &path)
{
    // Expects path to begin with root: root "C:/in" and path "C:/in/sub/f" give "sub/f".
    // Backslashes become slashes so the result can be appended to a remote path.
    QString relative = path.mid(root.size()).replace(u'\\', u'/');
    if (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return relative;
}

} // namespace

QString DownloadPlan::leftOutText() const
{
    QStringList parts;
    // Only the first three unsafe names are shown, but the count covers all of them; both parts
    // are joined when both apply.
    if (!unsafeNames.isEmpty()) {
        const int count = int(unsafeNames.size());
        //: Separator between the entries of a list of names
        const QString separator = QCoreApplication::translate("DownloadPlan", "、");
        //: %1: the first few of the names
        parts << QCoreApplication::translate("DownloadPlan", "%n 个名称无法在本地使用，已跳过（%1）", nullptr, count)
                     .arg(unsafeNames.mid(0, 3).join(separator));
    }
    if (leftOut > 0)
        parts << QCoreApplication::translate("DownloadPlan", "超出层级或数量上限，略去 %n 项", nullptr, int(leftOut));
    //: Separator between the parts of a folder download left out
    return parts.join(QCoreApplication::translate("DownloadPlan", "；"));
}

QCoro::Task<DownloadPlan> FolderWalk::planDownload(QString remoteFolder, QString localParent,
                                                   std::shared_ptr<AlistApi> api, DownloadWalkLimits limits,
                                                   bool windows)
{
    const QString remoteName = lastElement(remoteFolder);
    // An empty last element means the root itself was asked for, as with "/".
    if (remoteName.isEmpty())
        throw AlistApiException(QCoreApplication::translate("FolderWalk", "不能下载整个根目录"));
    DownloadPlan plan;
    const std::optional<QString> folderName = LocalNames::sanitize(remoteName, windows);
    // If the top folder's own name cannot be used locally, nothing is walked and the plan holds
    // only that name.
    if (!folderName) {
        CrashLog::write(QStringLiteral("DOWN"), QStringLiteral("跳过无法在本地使用的名称 ") + remoteName);
        plan.unsafeNames << remoteName;
        co_return plan;
    }
    struct Folder
    {
        QString remote;
        QString local;
        QString localParent;
        int depth = 0;
    };
    QQueue<Folder> queue;
    // visited keeps a remote folder from being listed twice if it is queued again.
    QSet<QString> visited;
    // entries counts usable entries across the whole walk, not per folder, so limits.entries caps
    // the total.
    qint64 entries = 0;
    queue.enqueue({remoteFolder, LocalPaths::join(localParent, *folderName), localParent, 0});
    while (!queue.isEmpty()) {
        const Folder next = queue.dequeue();
        if (visited.contains(next.remote))
            continue;
        visited.insert(next.remote);
        FileListResult listing;
        try {
            const QString remote = next.remote;
            listing = co_await api->list(remote);
        } catch (const std::exception &error) {
            // A failure on the top folder becomes rootError. Deeper failures are recorded with
            // their remote path and local parent, and the walk goes on with the rest of the queue.
            if (next.remote == remoteFolder)
                plan.rootError = errorText(error);
            else
                plan.failed.append({next.remote, next.localParent, errorText(error)});
            continue;
        }
        // The local folder is made only after a successful listing, so a folder that cannot be
        // listed leaves no empty local copy.
        QDir().mkpath(next.local);
        for (const QJsonObject &entry : listing.content) {
            const FileItem item = FileItem::fromJson(entry);
            // A name that is not a single path element gets an empty child path, and an empty
            // child gets no local name below.
            const QString child =
                RemotePaths::isOneElement(item.name()) ? RemotePaths::child(next.remote, item.name()) : QString();
            if (RemotePaths::isHousekeeping(child))
                continue; // the recycle bin of a storage is the client's, not the user's
            const std::optional<QString> local =
                child.isEmpty() ? std::nullopt : LocalNames::sanitize(item.name(), windows);
            if (!local) {
                CrashLog::write(QStringLiteral("DOWN"),
                                QStringLiteral("跳过无法在本地使用的名称 ") + next.remote + u'/' + item.name());
                plan.unsafeNames << item.name();
                continue;
            }
            // The counter rises before the check, so with limits.entries = 100 the 101st entry and
            // every later one are left out. A subfolder that would lie deeper than limits.depth is
            // left out as one item and never listed.
            if (++entries > limits.entries || (item.isDir() && next.depth + 1 > limits.depth)) {
                ++plan.leftOut;
                continue;
            }
            if (item.isDir()) {
                const QString localChild = LocalPaths::join(next.local, *local);
                queue.enqueue({child, localChild, next.local, next.depth + 1});
            } else
                plan.files.append(PendingDownload{child, next.local, *local, item.size(), item.modified()});
        }
    }
    if (plan.leftOut > 0) {
        CrashLog::write(QStringLiteral("DOWN"), QStringLiteral("文件夹 %1 超出层级或数量上限，略去 %2 项")
                                                    .arg(remoteFolder, QString::number(plan.leftOut)));
    }
    co_return plan;
}

QCoro::Task<QList<PendingUpload>> FolderWalk::planUpload(QString localFolder, QString remoteParent,
                                                         std::shared_ptr<AlistApi> api)
{
    // Nothing is created on the server until the whole local tree has been read, so an unreadable
    // local folder throws before any remote folder exists.
    const UploadPlan plan = co_await readUpload(localFolder, remoteParent, api);
    co_await makeFolders(api, plan.remoteFolders);
    co_return plan.files;
}

QCoro::Task<> FolderWalk::makeFolders(std::shared_ptr<AlistApi> api, QStringList remoteFolders)
{
    // Folders are made one at a time in list order; a failure throws and leaves the folders
    // already made in place.
    for (const QString &folder : remoteFolders)
        co_await api->ensureDir(folder);
}

QCoro::Task<UploadPlan> FolderWalk::readUpload(QString localFolder, QString remoteParent, std::shared_ptr<AlistApi> api)
{
    UploadPlan plan;
    // A path that is not a directory gives an empty plan, with no remote folders to make.
    if (!QFileInfo(localFolder).isDir())
        co_return plan;
    const QString remoteRoot = RemotePaths::child(remoteParent, lastElement(localFolder));
    if (RemotePaths::isTrashFolder(remoteRoot))
        throw AlistApiException(QCoreApplication::translate("FolderWalk", "不能上传到客户端的回收站文件夹"));

    // The whole listing first; a folder that cannot be read fails the walk before anything is made.
    QStringList folders;
    QStringList files;
    QDirIterator it(localFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Symbolic links to files or folders are skipped, so the walk does not follow them.
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            // A folder that cannot be listed or entered throws at once, which fails the whole
            // upload plan.
            if (!info.isReadable() || !info.isExecutable())
                throw AlistApiException(
                    QCoreApplication::translate("FolderWalk", "无法读取文件夹：%1").arg(info.filePath()));
            folders << info.filePath();
        } else if (info.isFile()) {
            files << info.filePath();
        }
    }

    plan.remoteFolders << remoteRoot;
    for (const QString &folder : folders) {
        const QString relative = relativeTo(localFolder, folder);
        // An empty relative path would repeat the root, so it is skipped.
        if (!relative.isEmpty())
            plan.remoteFolders << remoteRoot + u'/' + relative;
    }
    // A folder new on the server holds nothing yet; one that is there is merged, and each of its
    // folders that receives files is read once.
    const bool merging = co_await api->exists(remoteRoot);
    QHash<QString, QHash<QString, FileItem>> held;
    for (const QString &file : files) {
        const QString relative = relativeTo(localFolder, file);
        const qsizetype slash = relative.lastIndexOf(u'/');
        // For relative "a/b/f.txt", subfolder is "a/b" and name is "f.txt". For "f.txt",
        // lastIndexOf gives -1, so subfolder is empty and mid(0) gives the whole text as the name.
        const QString subfolder = slash < 0 ? QString() : relative.left(slash);
        const QString name = relative.mid(slash + 1);
        const QString remoteDir = subfolder.isEmpty() ? remoteRoot : remoteRoot + u'/' + subfolder;
        const QFileInfo info(file);
        // A file that disappeared after the walk gets size 0 instead of failing.
        PendingUpload upload{file, name, remoteDir, info.exists() ? info.size() : 0, false, std::nullopt};
        if (merging) {
            // Each remote folder is listed at most once; a failed listing is stored as empty and
            // not tried again.
            if (!held.contains(remoteDir)) {
                QHash<QString, FileItem> there;
                try {
                    const FileListResult listing = co_await api->list(remoteDir);
                    there = listing.itemsByName();
                } catch (const std::exception &) {
                    // Not there yet, or unreadable: the server refuses a taken name all the same.
                }
                held.insert(remoteDir, there);
                // taken holds the names found in that folder, or none when the listing failed.
                plan.taken.insert(remoteDir, QSet<QString>(there.keyBegin(), there.keyEnd()));
            }
            const auto found = held[remoteDir].constFind(name);
            // A clash is only recorded, by setting existing to the server's item; nothing about it
            // is decided here.
            if (found != held[remoteDir].cend())
                upload.existing = *found;
        }
        plan.files.append(upload);
    }
    co_return plan;
}
