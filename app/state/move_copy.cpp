// Moving and copying the selection into another folder: names the target already holds are
// asked about (替换 / 跳过 / 保留两者) before anything changes.

#include "state/app_state.h"
#include "state/selection_paths.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "utils/remote_paths.h"
#include "utils/server_refusal.h"

#include <QDateTime>
#include <QPointer>

namespace {

/// What one source folder sends into the target.
struct FolderPlan
{
    QString folder;
    QStringList plain;   ///< names the target does not hold
    QStringList replace; ///< names that go over the target's item
    QList<QPair<QString, QString>> renamed; ///< name → the free name it takes there
};

/// Copies `name` into `target` as `newName`: through a folder of its own in the target (a copy
/// cannot land on a taken name), renamed there and moved out. A copy the server runs in the
/// background (across storages) cannot be renamed yet: it is left, visible, in that folder.
QCoro::Task<> copyAs(std::shared_ptr<AlistApi> api, QString folder, QString name, QString target,
                     QString newName)
{
    const QString holder = QStringLiteral("%1 的副本 %2").arg(newName).arg(QDateTime::currentMSecsSinceEpoch());
    co_await api->mkdir(target, holder);
    const QString holderPath = RemotePaths::child(target, holder);
    // Named: g++ 12 cannot pass a braced list as a coroutine's argument.
    const QStringList names{name};
    const int tasks = co_await api->copy(folder, holderPath, names);
    if (tasks > 0) {
        throw AlistApiException(QStringLiteral("服务器正在后台复制“%1”，完成后它在文件夹“%2”中，请再改名移出")
                                    .arg(name, holder));
    }
    co_await api->rename(RemotePaths::child(holderPath, name), newName);
    const QStringList renamed{newName};
    co_await api->move(holderPath, target, renamed);
    co_await api->removeDir(holderPath);
}

QCoro::Task<> carryOut(std::shared_ptr<AlistApi> api, QList<FolderPlan> plans, QString target, bool copy)
{
    for (const FolderPlan &plan : plans) {
        const QString folder = plan.folder;
        for (const bool overwrite : {false, true}) {
            const QStringList names = overwrite ? plan.replace : plan.plain;
            if (names.isEmpty())
                continue;
            if (copy)
                co_await api->copy(folder, target, names, overwrite);
            else
                co_await api->move(folder, target, names, overwrite);
        }
        for (const auto &[name, newName] : plan.renamed) {
            if (copy) {
                co_await copyAs(api, folder, name, target, newName);
            } else {
                // Renamed where it is, then moved: a rename never crosses folders.
                const QString from = RemotePaths::child(folder, name);
                co_await api->rename(from, newName);
                const QStringList renamed{newName};
                co_await api->move(folder, target, renamed);
            }
        }
    }
}

} // namespace

QCoro::Task<> AppState::moveOrCopySelected(QString targetDir, bool copy, ConflictRun::Ask ask)
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (!api || m_selected.isEmpty())
        co_return;
    const QPointer<AppState> self(this);
    const QList<SelectionPaths::FolderGroup> groups = SelectionPaths::byFolder(m_currentPath, m_selected);
    QHash<QString, FileItem> shown;
    for (const FileItem &item : displayItems())
        shown.insert(item.name(), item);
    const QString current = m_currentPath;

    // What the target holds now.
    QHash<QString, FileItem> existing;
    try {
        const FileListResult listing = co_await api->list(targetDir);
        for (const QJsonObject &entry : listing.content) {
            const FileItem item = FileItem::fromJson(entry);
            existing.insert(item.name(), item);
        }
    } catch (const AlistApiException &refusal) {
        if (self) {
            m_error = QStringLiteral("无法读取目标文件夹：") + ServerRefusal::inWords(refusal.message(), QString());
            notify();
        }
        co_return;
    }
    if (!self || m_api != api)
        co_return;

    int conflictsLeft = 0;
    for (const auto &group : groups) {
        for (const QString &name : group.names)
            conflictsLeft += group.folder != targetDir && existing.contains(name) ? 1 : 0;
    }
    ConflictRun run(ConflictDefault::Ask, std::move(ask));
    QSet<QString> taken(existing.keyBegin(), existing.keyEnd());
    QList<FolderPlan> plans;
    for (const auto &group : groups) {
        FolderPlan plan{group.folder, {}, {}, {}};
        for (const QString &name : group.names) {
            const QString path = RemotePaths::child(group.folder, name);
            const FileItem item = shown.contains(path) || group.folder != current ? shown.value(path)
                                                                                   : shown.value(name);
            if (group.folder == targetDir) {
                // Its own folder: a move has nothing to do, a copy becomes a second one beside it.
                if (copy) {
                    const QString free = NameConflicts::freeName(name, item.isDir(), taken);
                    plan.renamed.append({name, free});
                    taken.insert(free);
                }
                continue;
            }
            const auto found = existing.constFind(name);
            if (found == existing.cend()) {
                plan.plain << name;
                taken.insert(name);
                continue;
            }
            --conflictsLeft;
            const ConflictQuestion question{name, targetDir, item.isDir() ? -1 : item.size(), item.modified(),
                                            found->isDir() ? -1 : found->size(), found->modified(),
                                            item.isDir(), conflictsLeft};
            const std::optional<ConflictChoice> choice = run.decide(question);
            if (!choice || !self || m_api != api)
                co_return; // cancelled: nothing has changed
            // A file never goes over a folder, nor a folder over a file: those are kept beside.
            const bool sameKind = found->isDir() == item.isDir();
            if (*choice == ConflictChoice::Skip)
                continue;
            if (*choice == ConflictChoice::Replace && sameKind) {
                plan.replace << name;
                continue;
            }
            const QString free = NameConflicts::freeName(name, item.isDir(), taken);
            plan.renamed.append({name, free});
            taken.insert(free);
        }
        plans.append(plan);
    }

    const std::function<QCoro::Task<>()> change = [api, plans, targetDir, copy]() {
        return carryOut(api, plans, targetDir, copy);
    };
    if (co_await serverChange(change) && m_api == api) {
        m_selected.clear();
        co_await refresh();
    }
}
