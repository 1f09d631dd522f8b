// What the user asks of the current folder: new folder, rename, move, copy, delete, share,
// download and upload.

#include "state/app_state.h"
#include "state/selection_paths.h"
#include "state/download_conflicts.h"
#include "state/upload_conflicts.h"

#include "logging/crash_log.h"
#include "storage/settings_store.h"
#include "utils/remote_paths.h"
#include "utils/server_refusal.h"

#include "models/errors.h"
#include "utils/fire_and_forget.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <algorithm>

QString AppState::kNothingMovedToTrash()
{
    return tr("移到回收站失败，文件未被删除");
}

using SelectionPaths::byFolder;
using SelectionPaths::FolderGroup;
using SelectionPaths::splitSelected;

namespace {

/// One removal per folder, in order; the first refusal ends it.
QCoro::Task<> removePerFolder(std::shared_ptr<AlistApi> api, QList<FolderGroup> groups)
{
    for (const FolderGroup &group : groups) {
        const QString folder = group.folder;
        const QStringList names = group.names;
        co_await api->remove(folder, names);
    }
}

} // namespace

QCoro::Task<bool> AppState::serverChange(std::function<QCoro::Task<>()> change, QString itemName)
{
    const QPointer<AppState> self(this);
    try {
        co_await change();
    } catch (const AlistApiException &refusal) {
        CrashLog::write(QStringLiteral("FS"), QStringLiteral("服务器拒绝：%1").arg(refusal.message()));
        if (self) {
            m_error = ServerRefusal::inWords(refusal.message(), itemName);
            notify();
        }
        co_return false;
    }
    co_return bool(self);
}

QCoro::Task<> AppState::mkdir(QString name)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        co_return;
    const QString folder = m_currentPath;
    const std::function<QCoro::Task<>()> change = [api, folder, name]() {
        return api->mkdir(folder, name);
    };
    if (co_await serverChange(change, name))
        co_await refresh();
}

QCoro::Task<> AppState::rename(FileItem item, QString newName)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        co_return;
    const QString path = fullPath(item);
    const std::function<QCoro::Task<>()> change = [api, path, newName]() {
        return api->rename(path, newName);
    };
    if (co_await serverChange(change, newName))
        co_await refresh();
}

QCoro::Task<> AppState::moveSelected(QString targetDir, ConflictRun::Ask ask)
{
    co_await moveOrCopySelected(targetDir, false, std::move(ask));
}

QCoro::Task<> AppState::copySelected(QString targetDir, ConflictRun::Ask ask)
{
    co_await moveOrCopySelected(targetDir, true, std::move(ask));
}

QString AppState::trashRefusalText(const TrashOutcome &outcome)
{
    QStringList storages;
    for (const QString &root : outcome.refusedStorages) {
        if (root == u"/") {
            //: Names the storage at the top of the server in a list of storages
            storages << tr("当前网盘");
        } else {
            //: Quotes around a storage's path inside a sentence
            storages << tr("“%1”").arg(root);
        }
    }
    //: Separator between the entries of a list of names
    const QString separator = tr("、");
    //: %1: one or more storage names
    return tr("%1 不支持回收站：服务器不允许在其中建立回收站或移动文件，文件未被删除").arg(storages.join(separator));
}

QCoro::Task<AppState::TrashOutcome> AppState::deleteSelected()
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api || m_selected.isEmpty())
        co_return TrashOutcome{};
    QHash<QString, FileItem> byName;
    for (const FileItem &item : displayItems())
        byName.insert(item.name(), item);
    // Each folder's items move into the recycle bin with their plain names, as one batch.
    struct Group
    {
        QString folder;
        QList<FileItem> items;
        QStringList selectedNames;
    };
    QList<Group> groups;
    int total = 0;
    for (const QString &name : m_selected) {
        const auto found = byName.constFind(name);
        if (found == byName.cend())
            continue;
        const auto [folder, plain] = splitSelected(m_currentPath, name);
        const FileItem item(plain, found->size(), found->isDir(), found->modified(), found->sign(), found->thumb(),
                            found->type());
        auto group =
            std::find_if(groups.begin(), groups.end(), [&folder](const Group &g) { return g.folder == folder; });
        if (group == groups.end())
            group = groups.insert(groups.end(), Group{folder, {}, {}});
        group->items.append(item);
        group->selectedNames.append(name);
        ++total;
    }
    const QPointer<AppState> self(this);
    const QString startPath = m_currentPath;
    const QString startQuery = m_query;
    TrashOutcome outcome;
    outcome.session = api.get();
    QStringList refusedSelection;
    QStringList mountPoints;
    if (m_trashService) {
        TrashService *trash = m_trashService.get();
        for (const Group &group : groups) {
            const QString folder = group.folder;
            const QList<FileItem> items = group.items;
            const TrashMove move = co_await trash->moveManyToTrash(items, folder);
            outcome.moved += move.moved;
            if (!self || m_api != api) {
                // The session ended; the recycle bin recorded what arrived, and nothing is
                // offered for deleting.
                co_return TrashOutcome{outcome.moved, {}, {}, {}, nullptr};
            }
            for (const QString &name : move.mountPoints)
                mountPoints << RemotePaths::child(folder, name);
            if (move.refusedStorage) {
                // Full paths: the user may have gone elsewhere before agreeing to delete them.
                for (const FileItem &item : items)
                    outcome.refusedNames << RemotePaths::child(folder, item.name());
                refusedSelection += group.selectedNames;
                if (!outcome.refusedStorages.contains(*move.refusedStorage))
                    outcome.refusedStorages << *move.refusedStorage;
                if (outcome.serverWords.isEmpty())
                    outcome.serverWords = move.serverWords;
            }
        }
    }
    const int moved = outcome.moved;
    const int refused = int(outcome.refusedNames.size());
    if (moved > 0) {
        // What arrived leaves the listing and the selection; what a storage refused stays
        // selected while the same folder (or search) is shown.
        m_selected.clear();
        if (m_currentPath == startPath && m_query == startQuery) {
            for (const QString &name : refusedSelection)
                m_selected.append(name);
        }
        co_await refresh();
        if (!self || m_api != api)
            co_return TrashOutcome{outcome.moved, {}, {}, {}, nullptr};
    }
    if (moved == total)
        co_return outcome;
    if (refused > 0) {
        m_error = trashRefusalText(outcome);
        if (moved + refused < total)
            //: %1: the message about the storages that refused; %n: further items that failed
            m_error = tr("%1；另有 %n 项移动失败", nullptr, total - moved - refused).arg(*m_error);
    } else if (!mountPoints.isEmpty() && moved + mountPoints.size() == total) {
        // A storage is removed in the server's storage management, not by a client.
        QStringList quoted;
        for (const QString &path : mountPoints)
            //: Quotes around a storage's path inside a sentence
            quoted << tr("“%1”").arg(path);
        //: Separator between the entries of a list of names
        const QString separator = tr("、");
        //: %1: one or more folder paths
        m_error = tr("%1 是服务器上的存储，不能移到回收站；要移除存储，请在服务器的管理页面中删除它")
                      .arg(quoted.join(separator));
    } else if (moved > 0) {
        // Some arrived and some did not: the listing shows which, the error how many.
        //: %n: items moved to the recycle bin; %1: the items that failed and were not deleted
        m_error = tr("%n 项已移到回收站，其余 %1 项移动失败，未被删除", nullptr, moved).arg(total - moved);
    } else {
        // The user agreed to a move that can be undone; deleting for good now would break that.
        m_error = kNothingMovedToTrash();
    }
    notify();
    co_return outcome;
}

QCoro::Task<> AppState::deleteRefused(TrashOutcome outcome)
{
    if (!m_api || m_api.get() != outcome.session || outcome.refusedNames.isEmpty())
        co_return;
    co_await deleteForever(outcome.refusedNames);
}

QCoro::Task<> AppState::deleteForever(QStringList names)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api || names.isEmpty())
        co_return;
    const QList<FolderGroup> groups = byFolder(m_currentPath, names);
    const std::function<QCoro::Task<>()> change = [api, groups]() {
        return removePerFolder(api, groups);
    };
    if (co_await serverChange(change) && m_api == api) {
        m_selected.clear();
        co_await refresh();
    }
}

QCoro::Task<QString> AppState::shareLink(FileItem item)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        throw AlistApiException(tr("请先登录"));
    const QString path = fullPath(item);
    co_return co_await api->shareLink(path);
}

namespace {

QCoro::Task<> enqueueFolder(TransferManager *manager, QString path, QString dir)
{
    co_await manager->enqueueDownloadFolder(path, dir);
}

} // namespace

void AppState::downloadSelected(const QString &localDir, ConflictRun::Ask ask)
{
    if (!m_transferManager)
        return;
    QList<FileItem> chosen;
    if (isSearchMode()) {
        // Results are not part of the listing: their names are full paths.
        for (const FileItem &result : m_searchResults) {
            if (m_selected.contains(result.name()))
                chosen.append(result);
        }
    } else {
        chosen = selectedItems();
    }
    // Files go to the queue one batch per remote folder, folders are walked one by one.
    DownloadGroups files;
    QStringList folders;
    for (const FileItem &item : chosen) {
        if (item.isDir()) {
            folders << fullPath(item);
            continue;
        }
        const QString remote = fullPath(item);
        const qsizetype slash = remote.lastIndexOf(u'/');
        const QString dir = slash <= 0 ? QStringLiteral("/") : remote.left(slash);
        const auto group = std::find_if(files.begin(), files.end(), [&dir](const auto &g) { return g.first == dir; });
        TransferManager::DownloadRecord record(remote.mid(slash + 1), item.size(), item.modified());
        record.thumb = item.thumb();
        if (group != files.end())
            group->second.append(record);
        else
            files.append({dir, {record}});
    }
    if (!settleLocalNames(files, localDir, std::move(ask)))
        return; // cancelled: nothing is queued
    for (const auto &[dir, records] : files)
        m_transferManager->enqueueDownload(records, dir, localDir);
    // Walked without waiting; a walk's failure goes to the log's "ASYNC" hook.
    for (const QString &folder : folders)
        fireAndForget(enqueueFolder(m_transferManager.get(), folder, localDir));
}

bool AppState::settleLocalNames(DownloadGroups &files, const QString &localDir, ConflictRun::Ask ask)
{
    const SettingsStore *settings = SettingsStore::instance();
    ConflictRun run(settings ? settings->downloadConflict() : ConflictDefault::KeepBoth, std::move(ask));
    return settleDownloadConflicts(files, localDir, run, m_transferManager->windowsNames);
}

void AppState::downloadOne(const FileItem &item, const QString &localDir, ConflictRun::Ask ask)
{
    if (!m_transferManager)
        return;
    if (item.isDir()) {
        fireAndForget(enqueueFolder(m_transferManager.get(), fullPath(item), localDir));
        return;
    }
    // A search result names its own folder; a listed file lies in the current one.
    const QString remote = fullPath(item);
    const qsizetype slash = remote.lastIndexOf(u'/');
    const QString dir = slash <= 0 ? QStringLiteral("/") : remote.left(slash);
    TransferManager::DownloadRecord record(remote.mid(slash + 1), item.size(), item.modified());
    record.thumb = item.thumb();
    DownloadGroups files{{dir, {record}}};
    if (!settleLocalNames(files, localDir, std::move(ask)))
        return;
    m_transferManager->enqueueDownload(files.first().second, dir, localDir);
}

QCoro::Task<> AppState::uploadFiles(QStringList paths, ConflictRun::Ask ask, std::optional<QString> into)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!m_transferManager || paths.isEmpty() || !api)
        co_return;
    QStringList folders;
    QStringList files;
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir())
            folders << path;
        else
            files << path;
    }
    const QPointer<AppState> self(this);
    TransferManager *manager = m_transferManager.get();
    const QString target = into.value_or(m_currentPath);

    // What the folder holds: the listing on screen, else a fresh one. Unknown (the listing
    // failed), or changed since: every upload still refuses to replace, and the server's
    // refusal names the file.
    QHash<QString, FileItem> existing;
    if (!files.isEmpty() && !m_loading && !m_error && target == m_currentPath && !isSearchMode()) {
        for (const FileItem &item : m_items)
            existing.insert(item.name(), item);
    } else if (!files.isEmpty()) {
        try {
            const FileListResult listing = co_await api->list(target);
            existing = listing.itemsByName();
        } catch (const std::exception &) { }
        if (!self || m_transferManager.get() != manager)
            co_return; // the session ended meanwhile
    }
    // Folders are read first (nothing is made yet): a folder the target holds is merged, and
    // its files whose names are taken are asked about with the others.
    QList<UploadPlan> folderPlans;
    QStringList unreadable; // folders that cannot be uploaded; the rest still goes
    for (const QString &folder : folders) {
        try {
            folderPlans.append(co_await FolderWalk::readUpload(folder, target, api));
        } catch (const std::exception &error) {
            //: %1: a local folder's name; %2: why it cannot be read
            unreadable << tr("“%1”：%2").arg(QFileInfo(folder).fileName(), errorText(error));
        }
        if (!self || m_transferManager.get() != manager)
            co_return; // the session ended meanwhile
    }
    if (!unreadable.isEmpty()) {
        //: Separator between the folders (with their reasons) that cannot be uploaded
        const QString separator = tr("；");
        //: %1: the folders, each with its reason
        m_error = tr("无法上传文件夹 %1").arg(unreadable.join(separator));
        notify();
    }

    const SettingsStore *settings = SettingsStore::instance();
    ConflictRun run(settings ? settings->uploadConflict() : ConflictDefault::Ask, std::move(ask));
    QSet<QString> taken(existing.keyBegin(), existing.keyEnd());
    QList<PendingUpload> candidates;
    for (const QString &path : files) {
        const QFileInfo info(path);
        PendingUpload upload{path, info.fileName(), target, info.size(), false, std::nullopt};
        if (const auto found = existing.constFind(upload.name); found != existing.cend())
            upload.existing = *found;
        candidates.append(upload);
    }
    QHash<QString, QSet<QString>> takenIn{{target, taken}};
    for (const UploadPlan &plan : std::as_const(folderPlans)) {
        candidates += plan.files;
        for (auto it = plan.taken.cbegin(); it != plan.taken.cend(); ++it)
            takenIn.insert(it.key(), it.value());
    }
    // The user is asked about taken names in a dialog of its own: the session may end meanwhile.
    const std::optional<QList<PendingUpload>> settled = settleUploadConflicts(candidates, takenIn, run);
    if (!settled || !self || m_transferManager.get() != manager)
        co_return; // cancelled (nothing is made or queued), or the session ended
    const QList<PendingUpload> uploads = *settled;
    for (const UploadPlan &plan : std::as_const(folderPlans)) {
        co_await FolderWalk::makeFolders(api, plan.remoteFolders);
        if (!self || m_transferManager.get() != manager)
            co_return;
    }
    if (!uploads.isEmpty())
        manager->enqueueUploads(uploads);
    if (self && (!uploads.isEmpty() || !folders.isEmpty()))
        co_await waitQueueThenRefresh();
}

QCoro::Task<> AppState::waitQueueThenRefresh()
{
    const QPointer<AppState> self(this);
    while (self && m_transferManager && m_transferManager->hasActive())
        co_await QCoro::sleepFor(std::chrono::milliseconds(400));
    if (self)
        co_await refresh();
}
