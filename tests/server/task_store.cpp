/*
 * Keeps background tasks in memory and runs them on worker threads, one set per kind. add() queues
 * a TaskRecord as pending, and scheduleLocked() starts workers up to kWorkersPerKind. Each
 * workerLoop claims pending tasks of its kind one after another, runs the work with the mutex
 * released, and lets finishLocked() set the final state. The work reports through TaskRun, which
 * paces bytes by the store rate, watches for cancel or stop, and fires injected failures. A single
 * mutex guards all records and lists; m_wake wakes paced waits and stop(), and ended workers are
 * joined by reapFinished().
 */
#include "task_store.h"

#include "wire_format.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>

namespace qovtest::detail {

namespace {

// The real task managers run this many tasks of a kind at once by default; the rest wait.
constexpr int kWorkersPerKind = 5;
// pieceSize() takes a tenth of the rate, kept between these two bounds; with no rate cap the
// largest is used.
constexpr qint64 kLargestPiece = 256 * 1024;
constexpr qint64 kSmallestPiece = 4 * 1024;

// The error recorded for runs ended by a cancel or by stop().
const char *const kCanceledByContext = "context canceled";

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QJsonValue timeJson(qint64 ms)
{
    // -1 (not started or not ended) becomes JSON null; any other value is scaled from milliseconds
    // to nanoseconds for wire::rfc3339.
    return ms < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(wire::rfc3339(ms * 1000000));
}

bool visibleTo(const TaskInfo &task, const User &viewer)
{
    // Administrators see every task; anyone else sees only tasks whose creator has the same user
    // id.
    return viewer.admin || task.creator.id == viewer.id;
}

} // namespace

// Held by shared_ptr, so the worker and its TaskRun keep a record alive after remove() drops it
// from m_tasks. The flags are read and written only under the store mutex.
struct TaskRecord
{
    TaskInfo info;
    TaskWork work;
    bool claimed = false; ///< a worker runs it now
    bool cancelRequested = false;
    std::function<void()> interrupt;
};

std::optional<TaskKind> taskKindNamed(const QString &name, Profile profile)
{
    if (name == QLatin1String("upload"))
        return TaskKind::Upload;
    if (name == QLatin1String("copy"))
        return TaskKind::Copy;
    // Move tasks exist only on OpenList, so "move" on another profile gives nullopt and the route
    // answers no-route.
    if (name == QLatin1String("move") && profile == Profile::OpenList)
        return TaskKind::Move;
    if (name == QLatin1String("offline_download"))
        return TaskKind::OfflineDownload;
    if (name == QLatin1String("offline_download_transfer"))
        return TaskKind::OfflineDownloadTransfer;
    if (name == QLatin1String("decompress"))
        return TaskKind::Decompress;
    return std::nullopt;
}

bool task_state::isUndone(int state)
{
    // Together with isDone this covers all ten states; kCanceling counts as undone until the
    // worker finishes.
    return state == kPending || state == kRunning || state == kCanceling || state == kErrored || state == kFailing
        || state == kWaitingRetry || state == kBeforeRetry;
}

bool task_state::isDone(int state)
{
    return state == kSucceeded || state == kCanceled || state == kFailed;
}

QJsonObject taskInfoJson(Profile profile, const TaskInfo &task)
{
    return QJsonObject{{"id", task.id},
                       {"name", task.name},
                       {"creator", task.creator.name},
                       {"creator_role", roleJson(profile, task.creator)},
                       {"state", task.state},
                       {"status", task.status},
                       {"progress", task.progress},
                       {"start_time", timeJson(task.startMs)},
                       {"end_time", timeJson(task.endMs)},
                       {"total_bytes", task.totalBytes},
                       {"error", task.error}};
}

TaskRun::TaskRun(TaskStore &store, std::shared_ptr<TaskRecord> task, QString failure)
    : m_store(store)
    , m_task(std::move(task))
    , m_failure(std::move(failure))
{ }

void TaskRun::setStatus(const QString &status)
{
    const std::lock_guard lock(m_store.m_mutex);
    m_task->info.status = status;
}

void TaskRun::setTotal(qint64 bytes)
{
    const std::lock_guard lock(m_store.m_mutex);
    m_task->info.totalBytes = bytes;
}

bool TaskRun::advance(qint64 bytes)
{
    using namespace std::chrono;
    // Each call moves the due time bytes/rate seconds past the later of the previous due time and
    // now, so idle gaps build up no credit. For example, at 1000 B/s advance(500) waits 0.5 s. The
    // wait ends early with false on cancel or stop.
    if (const qint64 rate = m_store.rate(); rate > 0 && bytes > 0) {
        m_due = std::max(m_due, steady_clock::now())
              + duration_cast<steady_clock::duration>(duration<double>(double(bytes) / double(rate)));
        if (!m_store.waitUntil(*m_task, m_due))
            return false;
    }
    // waitUntil released the mutex, so the end check is repeated here before any bytes are
    // counted.
    const std::lock_guard lock(m_store.m_mutex);
    if (m_store.mustEndLocked(*m_task))
        return false;
    m_done += bytes;
    TaskInfo &info = m_task->info;
    // This is the percentage of the total, capped at 100, and 0 while no total is set; 300 of 1200
    // bytes gives 25.
    info.progress = info.totalBytes > 0 ? std::min(100.0, double(m_done) * 100.0 / double(info.totalBytes)) : 0.0;
    // With a total of 1000, the call that brings m_done to 500 fails. With a total of 0 the first
    // call fails, advance(0) included.
    if (!m_failure.isEmpty() && m_done * 2 >= info.totalBytes) {
        m_failed = true;
        return false;
    }
    return true;
}

qint64 TaskRun::pieceSize() const
{
    const qint64 rate = m_store.rate();
    // At 1048576 B/s this gives 104857; at 10000 B/s a tenth is 1000, clamped up to 4096; at 10
    // MiB/s it is clamped down to 262144.
    return rate > 0 ? std::clamp(rate / 10, kSmallestPiece, kLargestPiece) : kLargestPiece;
}

bool TaskRun::stopped() const
{
    const std::lock_guard lock(m_store.m_mutex);
    return m_store.mustEndLocked(*m_task);
}

void TaskRun::setInterrupt(std::function<void()> interrupt)
{
    const std::lock_guard lock(m_store.m_mutex);
    m_task->interrupt = std::move(interrupt);
}

TaskStore::TaskStore() = default;

TaskStore::~TaskStore()
{
    // Every worker is stopped and joined here, so no thread outlives the store whose members it
    // uses.
    stop();
}

std::shared_ptr<TaskRecord> TaskStore::insertLocked(TaskKind kind, const QString &name, const User &creator)
{
    auto task = std::make_shared<TaskRecord>();
    task->info.kind = kind;
    task->info.name = name;
    task->info.creator = creator;
    do {
        // Ids are random decimals below 10^11, drawn again until no stored task has one; the id of
        // a removed task can come back.
        task->info.id = QString::number(QRandomGenerator::global()->generate64() % 100000000000);
    } while (std::any_of(m_tasks.cbegin(), m_tasks.cend(), [&](const auto &t) { return t->info.id == task->info.id; }));
    m_tasks.append(task);
    return task;
}

TaskInfo TaskStore::add(TaskKind kind, const QString &name, const User &creator, TaskWork work)
{
    // Ended threads are joined before the lock is taken, since reapFinished takes the mutex
    // itself.
    reapFinished();
    const std::lock_guard lock(m_mutex);
    const auto task = insertLocked(kind, name, creator);
    task->work = std::move(work);
    // The copy is made under the lock, because a worker started by scheduleLocked may change the
    // record once the lock is released.
    const TaskInfo created = task->info;
    scheduleLocked(kind);
    return created;
}

TaskInfo TaskStore::addFinished(TaskKind kind, const QString &name, const User &creator, qint64 totalBytes)
{
    const std::lock_guard lock(m_mutex);
    // Without work: no worker ever picks it up, and a retry leaves it alone.
    TaskInfo &info = insertLocked(kind, name, creator)->info;
    info.state = task_state::kSucceeded;
    info.progress = 100;
    info.totalBytes = totalBytes;
    info.startMs = info.endMs = nowMs();
    return info;
}

QList<TaskInfo> TaskStore::list(TaskKind kind, const User &viewer, const std::function<bool(int)> &state) const
{
    const std::lock_guard lock(m_mutex);
    QList<TaskInfo> found;
    for (const auto &task : m_tasks) {
        if (task->info.kind == kind && visibleTo(task->info, viewer) && state(task->info.state))
            found.append(task->info);
    }
    return found;
}

std::shared_ptr<TaskRecord> TaskStore::findLocked(TaskKind kind, const QString &id, const User &viewer) const
{
    for (const auto &task : m_tasks) {
        // The first match on kind and id decides, so another user's task gives nullptr exactly as
        // an unknown id does.
        if (task->info.kind == kind && task->info.id == id)
            return visibleTo(task->info, viewer) ? task : nullptr;
    }
    return nullptr;
}

std::optional<TaskInfo> TaskStore::find(TaskKind kind, const QString &id, const User &viewer) const
{
    const std::lock_guard lock(m_mutex);
    if (const auto task = findLocked(kind, id, viewer))
        return task->info;
    return std::nullopt;
}

void TaskStore::cancelLocked(const std::shared_ptr<TaskRecord> &task)
{
    TaskInfo &info = task->info;
    // A pending task is canceled on the spot. A running one becomes canceling, with waiters woken
    // so a paced advance() returns false; finishLocked later turns it canceled. Any other state is
    // left as it is.
    if (info.state == task_state::kPending && !task->claimed) {
        info.state = task_state::kCanceled;
        info.endMs = nowMs();
        return;
    }
    if (info.state != task_state::kRunning)
        return;
    info.state = task_state::kCanceling;
    task->cancelRequested = true;
    m_wake.notify_all();
}

bool TaskStore::cancel(TaskKind kind, const QString &id, const User &viewer)
{
    return stop(kind, id, viewer, false);
}

bool TaskStore::remove(TaskKind kind, const QString &id, const User &viewer)
{
    return stop(kind, id, viewer, true);
}

bool TaskStore::stop(TaskKind kind, const QString &id, const User &viewer, bool forget)
{
    std::function<void()> interrupt;
    {
        const std::lock_guard lock(m_mutex);
        const auto task = findLocked(kind, id, viewer);
        if (!task)
            return false;
        cancelLocked(task);
        // Only a task that was just asked to cancel, that is one that was running, gets its
        // interrupt fired; it is copied so it can run after the lock drops.
        if (task->cancelRequested)
            interrupt = task->interrupt;
        if (forget)
            m_tasks.removeOne(task); // a running worker keeps its own reference
    }
    // Outside the lock: the interrupt may wait on a worker that takes it.
    if (interrupt)
        interrupt();
    // This is true whenever the task was found, even when it was already done and nothing changed.
    return true;
}

bool TaskStore::retryLocked(const std::shared_ptr<TaskRecord> &task)
{
    TaskInfo &info = task->info;
    // Only failed or canceled tasks that no worker holds and that have work qualify, so
    // addFinished tasks are never rerun.
    if ((info.state != task_state::kFailed && info.state != task_state::kCanceled) || task->claimed || !task->work)
        return false;
    info.state = task_state::kPending;
    info.status.clear();
    info.error.clear();
    info.progress = 0;
    // -1 makes both times report as null again, as for a task that has never run.
    info.startMs = info.endMs = -1;
    task->cancelRequested = false;
    return true;
}

bool TaskStore::retry(TaskKind kind, const QString &id, const User &viewer)
{
    reapFinished();
    const std::lock_guard lock(m_mutex);
    const auto task = findLocked(kind, id, viewer);
    if (!task)
        return false;
    if (retryLocked(task))
        scheduleLocked(kind);
    // A found task counts as success even when retryLocked left it unchanged.
    return true;
}

void TaskStore::removeWhere(TaskKind kind, const User &viewer, const std::function<bool(int)> &state)
{
    const std::lock_guard lock(m_mutex);
    m_tasks.removeIf([&](const std::shared_ptr<TaskRecord> &task) {
        // Tasks a worker still holds are kept whatever the predicate says.
        return task->info.kind == kind && visibleTo(task->info, viewer) && state(task->info.state) && !task->claimed;
    });
}

void TaskStore::retryWhere(TaskKind kind, const User &viewer, const std::function<bool(int)> &state)
{
    reapFinished();
    const std::lock_guard lock(m_mutex);
    for (const auto &task : std::as_const(m_tasks)) {
        if (task->info.kind == kind && visibleTo(task->info, viewer) && state(task->info.state))
            retryLocked(task);
    }
    // Scheduled once after the whole pass, even when no task qualified.
    scheduleLocked(kind);
}

void TaskStore::setRate(qint64 bytesPerSecond)
{
    // A negative rate counts as 0, meaning no cap. The value is atomic because TaskRun reads it
    // without the mutex.
    m_rate = std::max<qint64>(0, bytesPerSecond);
}

void TaskStore::failNext(const QString &nameContains, const QString &error, int times)
{
    const std::lock_guard lock(m_mutex);
    // Rules are tried in the order added; a rule whose count reaches 0 stays in the list but never
    // matches again.
    m_failures.append({nameContains, error, times});
}

QString TaskStore::takeFailureLocked(const QString &name)
{
    for (Failure &failure : m_failures) {
        if (failure.remaining > 0 && name.contains(failure.text)) {
            --failure.remaining;
            return failure.error;
        }
    }
    return {};
}

void TaskStore::scheduleLocked(TaskKind kind)
{
    // No workers start while stopping; start() schedules every kind again.
    if (m_stopping)
        return;
    int &busy = m_busy[int(kind)];
    // With 3 waiting tasks and 4 busy workers, one worker is added; the rest wait for busy
    // workers, which loop for more.
    const auto waiting = std::count_if(m_tasks.cbegin(), m_tasks.cend(), [&](const auto &task) {
        return task->info.kind == kind && task->info.state == task_state::kPending && !task->claimed && task->work;
    });
    // Busy workers pick up more when they finish; new ones only for what they can't take yet.
    for (qsizetype i = 0; i < waiting && busy < kWorkersPerKind; ++i) {
        ++busy;
        // std::list keeps each Worker at a fixed address, so the thread can keep &worker and set
        // done when it leaves. The new thread blocks on the mutex until the caller releases it.
        Worker &worker = m_workers.emplace_back();
        worker.thread = std::thread([this, kind, &worker] { workerLoop(kind, &worker); });
    }
}

void TaskStore::workerLoop(TaskKind kind, Worker *self)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        std::shared_ptr<TaskRecord> task;
        if (!m_stopping) {
            // The oldest unclaimed pending task of the kind that has work is taken. When none is
            // left, or the store is stopping, the worker ends.
            for (const auto &candidate : std::as_const(m_tasks)) {
                if (candidate->info.kind == kind && candidate->info.state == task_state::kPending && !candidate->claimed
                    && candidate->work) {
                    task = candidate;
                    break;
                }
            }
        }
        if (!task)
            break;
        task->claimed = true;
        // m_running keeps the task reachable for stop()'s interrupts even after remove() dropped
        // it from m_tasks.
        m_running.append(task);
        TaskInfo &info = task->info;
        info.state = task_state::kRunning;
        info.startMs = nowMs();
        info.endMs = -1;
        info.progress = 0;
        info.error.clear();
        // The injected failure is taken when the task is claimed, so each run, retries included,
        // uses up one count.
        TaskRun run(*this, task, takeFailureLocked(info.name));
        // The lock is released while the work runs, so its TaskRun calls and other requests can
        // take the mutex.
        lock.unlock();
        const QString error = task->work(run);
        lock.lock();
        finishLocked(*task, run, error);
        m_running.removeOne(task);
    }
    // The busy count drops and done is set under the same lock, so scheduleLocked never counts a
    // worker that has left its loop.
    --m_busy[int(kind)];
    self->done = true;
    m_wake.notify_all();
}

void TaskStore::finishLocked(TaskRecord &task, const TaskRun &run, const QString &error)
{
    TaskInfo &info = task.info;
    task.claimed = false;
    task.interrupt = nullptr;
    info.endMs = nowMs();
    // The order decides the outcome: a cancel wins over stop, stop over an injected failure, and
    // the work's own error comes last. An injected failure also applies when the work returned no
    // error without reaching half its bytes.
    if (task.cancelRequested) {
        info.state = task_state::kCanceled;
        info.error = QString::fromLatin1(kCanceledByContext);
    } else if (m_stopping) {
        info.state = task_state::kFailed;
        info.error = QString::fromLatin1(kCanceledByContext);
    } else if (run.failed() || (!run.failure().isEmpty() && error.isEmpty())) {
        info.state = task_state::kFailed;
        info.error = run.failure();
    } else if (!error.isEmpty()) {
        info.state = task_state::kFailed;
        info.error = error;
    } else {
        info.state = task_state::kSucceeded;
        // On success progress is forced to 100, however far advance() counted.
        info.progress = 100;
    }
    task.cancelRequested = false;
}

bool TaskStore::mustEndLocked(const TaskRecord &task) const
{
    return m_stopping || task.cancelRequested;
}

bool TaskStore::waitUntil(const TaskRecord &task, std::chrono::steady_clock::time_point due)
{
    std::unique_lock lock(m_mutex);
    // wait_until returns the predicate's value, so true means the task must end; the result is
    // negated to report that due passed first.
    return !m_wake.wait_until(lock, due, [&] { return mustEndLocked(task); });
}

QList<std::function<void()>> TaskStore::interruptsLocked() const
{
    QList<std::function<void()>> interrupts;
    for (const auto &task : m_running) {
        if (task->interrupt && (m_stopping || task->cancelRequested))
            interrupts.append(task->interrupt);
    }
    return interrupts;
}

void TaskStore::reapFinished()
{
    std::list<Worker> finished;
    {
        const std::lock_guard lock(m_mutex);
        // Ended workers are moved out under the lock and joined after it is released, so waiting
        // for a thread to exit never holds up other callers.
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            const auto next = std::next(it);
            if (it->done)
                finished.splice(finished.end(), m_workers, it);
            it = next;
        }
    }
    for (Worker &worker : finished)
        worker.thread.join();
}

void TaskStore::start()
{
    const std::lock_guard lock(m_mutex);
    m_stopping = false;
    // This relies on TaskKind values running from 0 to kTaskKinds-1.
    for (int kind = 0; kind < kTaskKinds; ++kind)
        scheduleLocked(TaskKind(kind));
}

void TaskStore::stop()
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    // This wakes paced waits, so their advance() calls return false.
    m_wake.notify_all();
    // A blocked call may start just after its interrupt ran: interrupt again until every worker
    // has ended.
    while (std::any_of(m_workers.cbegin(), m_workers.cend(), [](const Worker &w) { return !w.done; })) {
        const QList<std::function<void()>> interrupts = interruptsLocked();
        lock.unlock();
        for (const auto &interrupt : interrupts)
            interrupt();
        lock.lock();
        // Waits at most 20 ms between rounds of interrupts, or less when a worker ends and
        // notifies.
        m_wake.wait_for(lock, std::chrono::milliseconds(20));
    }
    lock.unlock();
    // Every worker is done by now, so all of them are joined here.
    reapFinished();
}

} // namespace qovtest::detail
