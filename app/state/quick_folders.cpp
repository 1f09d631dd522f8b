/*
 * Builds the quick-folder tab list from the storages' mount paths and maps a folder path to the
 * index of its tab in that list.
 */
#include "state/quick_folders.h"

#include "utils/remote_paths.h"

namespace QuickFolders {

QStringList preferred()
{
    return {QStringLiteral("/影视库"),      QStringLiteral("/上课课程资源包"), QStringLiteral("/相册"),
            QStringLiteral("/Windows备份"), QStringLiteral("/Alist"),          QStringLiteral("/mirrors")};
}

QStringList tabs(const QList<StorageEntry> &storages)
{
    QStringList mounts;
    for (const StorageEntry &storage : storages)
        mounts.append(storage.mountPath);
    QStringList tabs;
    for (const QString &quick : preferred()) {
        if (mounts.contains(quick))
            tabs.append(quick);
    }
    // Mounts outside the preferred list follow in storage order; one already placed as a preferred
    // tab is not added twice.
    for (const QString &mount : mounts) {
        if (!tabs.contains(mount))
            tabs.append(mount);
    }
    return QStringList{QStringLiteral("/")} + tabs;
}

int tabFor(const QStringList &tabs, const QString &path)
{
    // Index 0 ("/") is the fallback; a longer matching tab replaces the best so far, so with tabs
    // {"/", "/相册"} the path "/相册/2020" gives 1 and "/other" gives 0.
    int best = 0;
    for (int i = 1; i < tabs.size(); ++i) {
        const QString &tab = tabs.at(i);
        if ((tab == path || RemotePaths::isInside(path, tab)) && tab.size() > tabs.at(best).size())
            best = i;
    }
    return best;
}

} // namespace QuickFolders
