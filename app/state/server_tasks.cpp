/*
 * Follows the server's background tasks for one session as a list of rows keyed by task key.
 * track() and look() start a single-shot timer whose timeout runs poll(); poll() lists the
 * unfinished tasks of each kind, feeds each into take(), asks one by one about rows that dropped
 * off the list, then calls schedule() to re-arm the timer while work remains. take() emits
 * taskEnded on the step from unfinished to finished, and m_polling keeps a second poll from
 * running alongside. cancel() and retry() go through ask(); remove() and clearFinished() drop
 * finished rows, and dispose() stops all further requests.
 */
#include "state/server_tasks.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "net/alist_api.h"
#include "utils/fire_and_forget.h"
#include "utils/server_refusal.h"

#include <QHash>
#include <QPointer>

namespace {

constexpr char kTag[] = "TASK";

QStringList kindsToLook(const AlistApi &api)
{
    // "move" is inserted at index 1 when the server reports OpenList, giving copy, move,
    // offline_download, offline_download_transfer.
    QStringList kinds{QStringLiteral("copy"), QStringLiteral("offline_download"),
                      QStringLiteral("offline_download_transfer")};
    // Only OpenList moves between storages in the background; AList has no such list.
    if (api.facts().openList)
        kinds.insert(1, QStringLiteral("move"));
    return kinds;
}

} // namespace

ServerTasks::ServerTasks(std::shared_ptr<AlistApi> api, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
{
    // Single-shot: the next poll is armed by schedule() only after the current one ends, so the
    // interval counts from the end of a poll.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { fireAndForget(poll()); });
}

ServerTasks::~ServerTasks() = default;

const ServerTasks::Row *ServerTasks::find(const QString &key) const
{
    // Linear search by key; the pointer stays valid only until m_rows is appended to or removed
    // from.
    for (const Row &row : m_rows) {
        if (row.task.key() == key)
            return &row;
    }
    return nullptr;
}

ServerTasks::Row *ServerTasks::findRow(const QString &key)
{
    return const_cast<Row *>(std::as_const(*this).find(key));
}

int ServerTasks::unfinishedCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return !row.isFinished(); }));
}

void ServerTasks::track(const QList<ServerTask> &tasks, const QString &targetDir)
{
    if (tasks.isEmpty() || m_disposed)
        return;
    for (const ServerTask &task : tasks) {
        // Not its name: an offline download's names its link, which may carry a key or a password.
        CrashLog::write(kTag, QStringLiteral("服务器任务 %1 %2 → %3").arg(task.kind, task.id, targetDir));
        // A task already followed gets its new state but keeps its original targetDir and gone
        // flag.
        if (Row *row = findRow(task.key()))
            row->task = task;
        else
            m_rows.append(Row{task, targetDir, false});
    }
    emit changed();
    schedule();
}

void ServerTasks::look()
{
    if (m_disposed || !m_api)
        return;
    m_looking = true;
    fireAndForget(poll());
}

void ServerTasks::schedule()
{
    // No timer while a poll runs, because poll() calls schedule() itself when done; with no
    // pending look and no unfinished rows, polling stops until the next track() or look().
    if (m_disposed || m_polling || m_timer.isActive())
        return;
    if (m_looking || unfinishedCount() > 0)
        m_timer.start();
}

void ServerTasks::dispose()
{
    m_disposed = true;
    m_timer.stop();
}

void ServerTasks::take(const ServerTask &task, bool gone)
{
    Row *row = findRow(task.key());
    if (!row)
        return;
    // Comparing before and after makes taskEnded fire once per transition; the copies keep the
    // signal's arguments out of m_rows, which a slot may change.
    const bool wasFinished = row->isFinished();
    row->task = task;
    row->gone = gone;
    if (!wasFinished && row->isFinished()) {
        CrashLog::write(
            kTag, QStringLiteral("服务器任务结束 %1 %2：%3 %4")
                      .arg(task.kind, task.id, task.stateText(), gone ? QStringLiteral("（已不在列表）") : task.error));
        const ServerTask ended = row->task;
        const QString target = row->targetDir;
        emit taskEnded(ended, target);
    }
}

QCoro::Task<> ServerTasks::poll()
{
    const std::shared_ptr<AlistApi> api = m_api;
    if (m_polling || m_disposed || !api)
        co_return;
    m_polling = true;
    const QPointer<ServerTasks> self(this);
    // The flag is cleared at the start, so a look() made during this poll stays set and is served
    // by the next one.
    const bool looking = std::exchange(m_looking, false);

    QStringList kinds;
    if (looking)
        kinds = kindsToLook(*api);
    // Outside a look, only the kinds of unfinished rows are asked for.
    for (const Row &row : std::as_const(m_rows)) {
        if (!row.isFinished() && !kinds.contains(row.task.kind))
            kinds << row.task.kind;
    }
    const QString me = api->config().username;
    bool touched = false;
    for (const QString &kind : std::as_const(kinds)) {
        QHash<QString, ServerTask> listed;
        // A kind in m_unavailable is not listed; readable stays false, so every unfinished row of
        // that kind is asked about one by one below.
        bool readable = !m_unavailable.contains(kind);
        if (readable) {
            try {
                const QList<ServerTask> undone = co_await api->serverTasks(kind);
                for (const ServerTask &task : undone)
                    listed.insert(task.id, task);
            } catch (const std::exception &error) {
                readable = false;
                // A kind is marked unavailable only during a look; a failure while following known
                // tasks is asked again on the next poll.
                if (self && looking) {
                    // No such list on this server, or not for this account: not asked again.
                    m_unavailable.insert(kind);
                }
                CrashLog::write(kTag, QStringLiteral("读取 %1 任务失败：%2").arg(kind, errorText(error)));
            }
        }
        // Each await may outlive the object or follow dispose(), so both are checked before
        // touching members.
        if (!self || m_disposed)
            co_return;
        for (const ServerTask &task : std::as_const(listed)) {
            if (findRow(task.key())) {
                take(task);
            } else if (task.creator.isEmpty() || task.creator == me) {
                // Started elsewhere (the web page, an earlier run): followed all the same.
                m_rows.append(Row{task, QString(), false});
            }
            touched = true;
        }
        // The unfinished rows the list no longer holds have ended: ask each how.
        QStringList ended;
        for (const Row &row : std::as_const(m_rows)) {
            // The listing holds only unfinished tasks, so an unfinished row missing from it, or of
            // a kind that could not be listed, has ended.
            if (row.task.kind == kind && !row.isFinished() && (!readable || !listed.contains(row.task.id)))
                ended << row.task.id;
        }
        for (const QString &id : std::as_const(ended)) {
            std::optional<ServerTask> now;
            bool known = true;
            try {
                now = co_await api->serverTask(kind, id);
            } catch (const std::exception &error) {
                // On a failed request the row is left as it is and asked about again on the next
                // poll.
                known = false;
                CrashLog::write(kTag, QStringLiteral("读取任务 %1 失败：%2").arg(id, errorText(error)));
            }
            if (!self || m_disposed)
                co_return;
            if (!known)
                continue;
            // The row is looked up again because m_rows may have changed during the await, for
            // instance through remove().
            Row *row = findRow(kind + u':' + id);
            if (!row)
                continue;
            // An empty answer means the server no longer knows the task: the last known state is
            // kept and the row marked gone, which makes it finished.
            take(now ? *now : row->task, !now);
            touched = true;
        }
    }
    m_polling = false;
    if (touched)
        emit changed();
    schedule();
}

QCoro::Task<> ServerTasks::cancel(QString key)
{
    const Row *row = find(key);
    // The row turns Canceling only once the server agreed and only if it did not finish meanwhile.
    if (row && row->task.canCancel())
        co_await ask(key, QStringLiteral("cancel"), tr("取消失败：%1"), [](ServerTask &task) {
            if (!task.isFinished())
                task.state = ServerTask::Canceling;
        });
}

QCoro::Task<> ServerTasks::retry(QString key)
{
    const Row *row = find(key);
    if (row && row->task.canRetry())
        co_await ask(key, QStringLiteral("retry"), tr("重试失败：%1"), [](ServerTask &task) {
            // The row shows a fresh pending run at once; the next poll brings the real state.
            task.state = ServerTask::Pending;
            task.error.clear();
            task.progress = 0;
        });
}

QCoro::Task<> ServerTasks::ask(QString key, QString action, QString shown, std::function<void(ServerTask &)> taken)
{
    const Row *row = find(key);
    const std::shared_ptr<AlistApi> api = m_api;
    // A gone row has no server task left to act on.
    if (!row || row->gone || !api || m_disposed)
        co_return;
    const ServerTask task = row->task;
    const QPointer<ServerTasks> self(this);
    QString failure;
    try {
        co_await api->serverTaskAction(task.kind, task.id, action);
    } catch (const AlistApiException &refusal) {
        failure = shown.arg(ServerRefusal::inWords(refusal.message(), task.name));
    } catch (const std::exception &error) {
        failure = shown.arg(errorText(error));
    }
    if (!self)
        co_return;
    // Each action replaces the last error, so a success clears an earlier failure.
    m_lastError = failure;
    // Shown at once as the server took it; the next look says how it goes on.
    if (Row *now = findRow(key); now && failure.isEmpty())
        taken(now->task);
    emit changed();
    schedule();
}

QCoro::Task<> ServerTasks::remove(QString key)
{
    const Row *row = find(key);
    if (!row || !row->isFinished())
        co_return;
    const ServerTask task = row->task;
    const bool gone = row->gone;
    // The row leaves the list before the server call so the page updates at once; a gone row needs
    // no delete call on the server.
    m_rows.removeIf([&key](const Row &each) { return each.task.key() == key; });
    emit changed();
    const std::shared_ptr<AlistApi> api = m_api;
    if (gone || !api || m_disposed)
        co_return;
    try {
        co_await api->serverTaskAction(task.kind, task.id, QStringLiteral("delete"));
    } catch (const std::exception &error) {
        // The server's list of finished tasks keeps it; nothing the user waits for.
        CrashLog::write(kTag, QStringLiteral("删除任务 %1 失败：%2").arg(task.id, errorText(error)));
    }
}

void ServerTasks::clearFinished()
{
    // Keys are collected first because each remove() changes m_rows.
    QStringList finished;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.isFinished())
            finished << row.task.key();
    }
    for (const QString &key : finished)
        fireAndForget(remove(key));
}
