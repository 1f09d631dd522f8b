// What the user asks of the current folder: new folder, rename, move, copy, delete, share,
// download and upload.

#include "state/app_state.h"

#include "utils/remote_paths.h"

#include "models/errors.h"
#include "logging/fire_and_forget.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

const QString AppState::kNothingMovedToTrash = QStringLiteral("移到回收站失败，文件未被删除");

QCoro::Task<bool> AppState::serverChange(std::function<QCoro::Task<>()> change)
{
    const QPointer<AppState> self(this);
    try {
        co_await change();
    } catch (const AlistApiException &refusal) {
        if (self) {
            m_error = refusal.message();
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
    const std::function<QCoro::Task<>()> change = [api, folder, name]() { return api->mkdir(folder, name); };
    if (co_await serverChange(change))
        co_await refresh();
}

QCoro::Task<> AppState::rename(FileItem item, QString newName)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        co_return;
    const QString path = fullPath(item);
    const std::function<QCoro::Task<>()> change = [api, path, newName]() { return api->rename(path, newName); };
    if (co_await serverChange(change))
        co_await refresh();
}

QCoro::Task<> AppState::moveSelected(QString targetDir)
{
    co_await moveOrCopySelected(targetDir, false);
}

QCoro::Task<> AppState::copySelected(QString targetDir)
{
    co_await moveOrCopySelected(targetDir, true);
}

QCoro::Task<> AppState::moveOrCopySelected(QString targetDir, bool copy)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api || m_selected.isEmpty())
        co_return;
    const QString folder = m_currentPath;
    const QStringList names = m_selected;
    const std::function<QCoro::Task<>()> change = [api, folder, targetDir, names, copy]() {
        return copy ? api->copy(folder, targetDir, names) : api->move(folder, targetDir, names);
    };
    if (co_await serverChange(change)) {
        m_selected.clear();
        co_await refresh();
    }
}

QCoro::Task<> AppState::deleteSelected()
{
    if (!m_api || m_selected.isEmpty())
        co_return;
    QHash<QString, FileItem> byName;
    for (const FileItem &item : displayItems())
        byName.insert(item.name(), item);
    QList<FileItem> items;
    for (const QString &name : m_selected) {
        const auto found = byName.constFind(name);
        if (found != byName.cend())
            items.append(*found);
    }
    const QPointer<AppState> self(this);
    int moved = 0;
    if (m_trashService && !items.isEmpty()) {
        const QString folder = m_currentPath;
        moved = co_await m_trashService->moveManyToTrash(items, folder);
        if (!self)
            co_return;
    }
    if (moved > 0) {
        m_selected.clear();
        co_await refresh();
        co_return;
    }
    // The user agreed to a move that can be undone; deleting for good now would break that.
    m_error = kNothingMovedToTrash;
    notify();
}

QCoro::Task<> AppState::deleteForever(QStringList names)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api || names.isEmpty())
        co_return;
    const QString folder = m_currentPath;
    const std::function<QCoro::Task<>()> change = [api, folder, names]() { return api->remove(folder, names); };
    if (co_await serverChange(change)) {
        m_selected.clear();
        co_await refresh();
    }
}

QCoro::Task<QString> AppState::shareLink(FileItem item)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api)
        throw AlistApiException(QStringLiteral("请先登录"));
    const QString path = fullPath(item);
    co_return co_await api->shareLink(path);
}

void AppState::downloadSelected(const QString &localDir)
{
    if (!m_transferManager)
        return;
    QList<TransferManager::DownloadRecord> files;
    QStringList folders;
    for (const FileItem &item : selectedItems()) {
        if (item.isDir())
            folders << RemotePaths::child(m_currentPath, item.name());
        else
            files.append({item.name(), item.size()});
    }
    if (!files.isEmpty())
        m_transferManager->enqueueDownload(files, m_currentPath, localDir);
    for (const QString &folder : folders) {
        // Walked one by one without waiting; a walk's failure goes to the log's "ASYNC" hook.
        auto enqueue = [](TransferManager *manager, QString path, QString dir) -> QCoro::Task<> {
            co_await manager->enqueueDownloadFolder(path, dir);
        };
        fireAndForget(enqueue(m_transferManager.get(), folder, localDir));
    }
}

void AppState::downloadOne(const FileItem &item, const QString &localDir)
{
    if (!m_transferManager)
        return;
    if (item.isDir()) {
        auto enqueue = [](TransferManager *manager, QString path, QString dir) -> QCoro::Task<> {
            co_await manager->enqueueDownloadFolder(path, dir);
        };
        fireAndForget(enqueue(m_transferManager.get(), fullPath(item), localDir));
    } else {
        m_transferManager->enqueueDownload({{item.name(), item.size()}}, m_currentPath, localDir);
    }
}

QCoro::Task<> AppState::uploadFiles(QStringList paths)
{
    if (!m_transferManager || paths.isEmpty())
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
    const QString target = m_currentPath;
    if (!files.isEmpty())
        co_await manager->enqueueUpload(files, target);
    for (const QString &folder : folders) {
        if (!self || m_transferManager.get() != manager)
            co_return; // the session ended meanwhile
        co_await manager->enqueueUploadFolder(folder, target);
    }
    if (self && (!files.isEmpty() || !folders.isEmpty()))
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
