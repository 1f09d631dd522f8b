// Moving and copying the selection into another folder: names the target already holds are
// asked about (替换 / 跳过 / 保留两者) before anything changes.

#include "state/app_state.h"
#include "state/selection_paths.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "utils/remote_paths.h"
#include "utils/server_refusal.h"
#include "utils/target_rule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

namespace {

/// What one source folder sends into the target.
struct FolderPlan
{
    QString folder;
    QStringList plain; ///< names the target does not hold
    QStringList replace; ///< names that go over the target's item
    QList<QPair<QString, QString>> renamed; ///< name → the free name it takes there
};

/// Brings `name` from `folder` into `target` as `newName` without ever touching the source's
/// name or the target's item until the new one is whole there: it goes into a folder of its own
/// in the target first (a fresh name, so nothing of the user's is in it), is renamed there, and
/// is then moved out (a rename inside one storage; with `overwrite` over the old item). The
/// holder goes only when the server shows it empty. A copy or move the server runs in the
/// background (across storages) cannot be finished now: it is left, visible, in the holder.
QCoro::Task<> bringAs(std::shared_ptr<AlistApi> api, QString folder, QString name, QString target, QString newName,
                      bool copy, bool overwrite, std::shared_ptr<QList<ServerTask>> started)
{
    const QString holder = QStringLiteral("%1 的副本 %2").arg(newName).arg(QDateTime::currentMSecsSinceEpoch());
    const QString holderPath = RemotePaths::child(target, holder);
    if (co_await api->exists(holderPath))
        throw AlistApiException(
            QCoreApplication::translate("AppState", "临时文件夹“%1”已存在，请稍后再试").arg(holder));
    co_await api->mkdir(target, holder);
    // Named: g++ 12 cannot pass a braced list as a coroutine's argument.
    const QStringList names{name};
    QList<ServerTask> tasks;
    if (copy)
        tasks = co_await api->copy(folder, holderPath, names);
    else
        tasks = co_await api->move(folder, holderPath, names);
    if (!tasks.isEmpty()) {
        started->append(tasks);
        throw AlistApiException(
            QCoreApplication::translate("AppState", "服务器正在后台处理“%1”，完成后它在文件夹“%2”中，请再移出")
                .arg(name, holder));
    }
    if (newName != name) {
        const QString inHolder = RemotePaths::child(holderPath, name);
        co_await api->rename(inHolder, newName);
    }
    const QStringList arrived{newName};
    co_await api->move(holderPath, target, arrived, overwrite);
    const FileListResult left = co_await api->list(holderPath);
    if (left.content.isEmpty())
        co_await api->removeDir(holderPath);
}

/// Background tasks the server made of it go into `started`.
QCoro::Task<> carryOut(std::shared_ptr<AlistApi> api, QList<FolderPlan> plans, QString target, bool copy,
                       std::shared_ptr<QList<ServerTask>> started)
{
    for (const FolderPlan &plan : plans) {
        const QString folder = plan.folder;
        if (!plan.plain.isEmpty()) {
            const QStringList names = plan.plain;
            // Not a conditional expression: g++ 12 frees its value before it is read.
            QList<ServerTask> made;
            if (copy)
                made = co_await api->copy(folder, target, names);
            else
                made = co_await api->move(folder, target, names);
            started->append(made);
        }
        // A replacement arrives whole beside the old item first; only then does it take the name.
        for (const QString &name : plan.replace)
            co_await bringAs(api, folder, name, target, name, copy, true, started);
        for (const auto &[name, newName] : plan.renamed)
            co_await bringAs(api, folder, name, target, newName, copy, false, started);
    }
}

} // namespace

QCoro::Task<> AppState::moveOrCopySelected(QString targetDir, bool copy, ConflictRun::Ask ask)
{
    QHash<QString, FileItem> known;
    for (const FileItem &item : displayItems())
        known.insert(fullPath(item), item);
    co_await moveOrCopy(SelectionPaths::byFolder(m_currentPath, m_selected), std::move(known), targetDir, copy,
                        std::move(ask));
}

QCoro::Task<bool> AppState::moveOrCopy(QList<SelectionPaths::FolderGroup> groups, QHash<QString, FileItem> known,
                                       QString targetDir, bool copy, ConflictRun::Ask ask)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api || groups.isEmpty())
        co_return false;
    const QPointer<AppState> self(this);

    // What the target holds now.
    QHash<QString, FileItem> existing;
    try {
        const FileListResult listing = co_await api->list(targetDir);
        existing = listing.itemsByName();
    } catch (const AlistApiException &refusal) {
        if (self) {
            m_error = tr("无法读取目标文件夹：%1").arg(ServerRefusal::inWords(refusal.message(), QString()));
            notify();
        }
        co_return false;
    }
    if (!self || m_api != api)
        co_return false;

    int conflictsLeft = 0;
    for (const auto &group : groups) {
        for (const QString &name : group.names)
            conflictsLeft += group.folder != targetDir && existing.contains(name) ? 1 : 0;
    }
    ConflictRun run(ConflictDefault::Ask, std::move(ask));
    QSet<QString> taken(existing.keyBegin(), existing.keyEnd());
    QSet<QString> claimed; // names this run puts into the target
    QList<FolderPlan> plans;
    for (const auto &group : groups) {
        FolderPlan plan{group.folder, {}, {}, {}};
        for (const QString &name : group.names) {
            const auto inList = known.constFind(RemotePaths::child(group.folder, name));
            const bool listed = inList != known.cend();
            const FileItem item = listed ? *inList : FileItem();
            if (group.folder == targetDir) {
                // Its own folder: a move has nothing to do, a copy becomes a second one beside it.
                if (copy) {
                    const QString free = NameConflicts::freeName(name, item.isDir(), taken);
                    plan.renamed.append({name, free});
                    taken.insert(free);
                    claimed.insert(free);
                }
                continue;
            }
            if (claimed.contains(name)) {
                // An earlier item of this run takes that name already: never over it.
                const QString free = NameConflicts::freeName(name, item.isDir(), taken);
                plan.renamed.append({name, free});
                taken.insert(free);
                claimed.insert(free);
                continue;
            }
            const auto found = existing.constFind(name);
            if (found == existing.cend() || !listed) {
                // Not held there (or not on screen: the server refuses a taken name).
                plan.plain << name;
                taken.insert(name);
                claimed.insert(name);
                continue;
            }
            --conflictsLeft;
            const ConflictQuestion question{name,
                                            targetDir,
                                            item.isDir() ? -1 : item.size(),
                                            item.modified(),
                                            found->isDir() ? -1 : found->size(),
                                            found->modified(),
                                            item.isDir() || found->isDir(),
                                            conflictsLeft,
                                            item.thumb(),
                                            found->thumb()};
            const std::optional<ConflictChoice> choice = run.decide(question);
            if (!choice || !self || m_api != api)
                co_return false; // cancelled: nothing has changed
            // A file never goes over a folder, nor a folder over a file: those are kept beside.
            // Only a file goes over a file; folders are never merged or replaced whole.
            const bool files = !found->isDir() && !item.isDir();
            if (*choice == ConflictChoice::Skip)
                continue;
            if (*choice == ConflictChoice::Replace && files) {
                plan.replace << name;
                claimed.insert(name);
                continue;
            }
            const QString free = NameConflicts::freeName(name, item.isDir(), taken);
            plan.renamed.append({name, free});
            taken.insert(free);
            claimed.insert(free);
        }
        plans.append(plan);
    }

    const auto started = std::make_shared<QList<ServerTask>>();
    const std::function<QCoro::Task<>()> change = [api, plans, targetDir, copy, started]() {
        return carryOut(api, plans, targetDir, copy, started);
    };
    const bool done = co_await serverChange(change);
    if (!self || m_api != api)
        co_return false;
    // What the server took to do in the background is followed whether or not the rest went.
    if (!started->isEmpty() && m_serverTasks) {
        m_serverTasks->track(*started, targetDir);
        emit serverTasksStarted(int(started->size()));
    }
    if (!done)
        co_return false;
    m_selected.clear();
    co_await refresh();
    co_return true;
}

QList<RemoteClipboard::Entry> AppState::entriesOf(const QList<FileItem> &items) const
{
    QList<RemoteClipboard::Entry> entries;
    for (const FileItem &item : items) {
        const auto [folder, name] = SelectionPaths::splitSelected(m_currentPath, item.name());
        entries.append({folder, FileItem(name, item.size(), item.isDir(), item.modified(), item.sign(), item.thumb(),
                                         item.type())});
    }
    return entries;
}

void AppState::clip(const QList<FileItem> &items, bool cut)
{
    m_clipboard.set(entriesOf(items), cut && !items.isEmpty());
    notify();
}

void AppState::clearClipboard()
{
    if (m_clipboard.isEmpty())
        return;
    m_clipboard.clear();
    notify();
}

QCoro::Task<> AppState::paste(ConflictRun::Ask ask)
{
    if (m_clipboard.isEmpty() || !m_api)
        co_return;
    const RemoteClipboard clip = m_clipboard;
    const QPointer<AppState> self(this);
    const bool done = co_await moveOrCopyEntries(clip.entries(), m_currentPath, !clip.cut(), std::move(ask));
    // What was cut is where it belongs now: it cannot be moved a second time.
    if (done && self && clip.cut() && m_clipboard.generation() == clip.generation())
        clearClipboard();
}

QCoro::Task<> AppState::moveOrCopyShown(QList<FileItem> items, QString targetDir, bool copy, ConflictRun::Ask ask)
{
    co_await moveOrCopyEntries(entriesOf(items), std::move(targetDir), copy, std::move(ask));
}

QCoro::Task<bool> AppState::moveOrCopyEntries(QList<RemoteClipboard::Entry> entries, QString targetDir, bool copy,
                                              ConflictRun::Ask ask)
{
    if (entries.isEmpty() || !m_api)
        co_return false;
    const QStringList paths = RemoteClipboard::pathsOf(entries);
    if (const std::optional<QString> refused = TargetRule::refusal(paths, targetDir, copy)) {
        m_error = *refused;
        notify();
        co_return false;
    }
    QHash<QString, FileItem> known;
    for (const RemoteClipboard::Entry &entry : entries)
        known.insert(RemotePaths::child(entry.folder, entry.item.name()), entry.item);
    co_return co_await moveOrCopy(SelectionPaths::byFolder(m_currentPath, paths), std::move(known), targetDir, copy,
                                  std::move(ask));
}
