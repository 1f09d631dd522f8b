#pragma once

#include "alist_test_server.h"
#include "users.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Background tasks as the real server's task managers keep them: copies and moves between
// storages, offline downloads, uploads sent "As-Task". Each kind runs a few at a time on worker
// threads of its own; the rest wait as pending.
namespace qovtest::detail {

enum class TaskKind { Upload, Copy, Move, OfflineDownload, OfflineDownloadTransfer, Decompress };
inline constexpr int kTaskKinds = 6;

/// The kind served under /api/task/<name>/ on this profile; nullopt when the profile has none
/// (AList has no move tasks).
std::optional<TaskKind> taskKindNamed(const QString &name, Profile profile);

namespace task_state {
inline constexpr int kPending = 0;
inline constexpr int kRunning = 1;
inline constexpr int kSucceeded = 2;
inline constexpr int kCanceling = 3;
inline constexpr int kCanceled = 4;
inline constexpr int kErrored = 5;
inline constexpr int kFailing = 6;
inline constexpr int kFailed = 7;
inline constexpr int kWaitingRetry = 8;
inline constexpr int kBeforeRetry = 9;
/// What /undone lists; /done lists the rest (succeeded, canceled, failed).
bool isUndone(int state);
bool isDone(int state);
} // namespace task_state

/// A task as the task routes report it.
struct TaskInfo
{
    QString id;
    TaskKind kind = TaskKind::Copy;
    QString name;
    User creator;
    int state = task_state::kPending;
    QString status;
    double progress = 0;
    qint64 startMs = -1; ///< -1: not started
    qint64 endMs = -1; ///< -1: not ended
    qint64 totalBytes = 0;
    QString error;
};

/// The TaskInfo JSON of the profile: creator_role an int, or an array on AList ≥ v3.46.
QJsonObject taskInfoJson(Profile profile, const TaskInfo &task);

class TaskStore;
struct TaskRecord;

/// What a task's work is handed while it runs: progress, the pace, and whether to give up.
class TaskRun
{
public:
    TaskRun(TaskStore &store, std::shared_ptr<TaskRecord> task, QString failure);

    void setStatus(const QString &status);
    void setTotal(qint64 bytes);
    /// Counts `bytes` more as done once the task rate lets them go. False when the work must end
    /// now: the task was canceled, the server stops, or an injected failure strikes (at half
    /// the bytes; call advance(0) after setTotal so an empty task fails too).
    bool advance(qint64 bytes);
    /// How much to move at a time: small enough under a low task rate for progress to show.
    qint64 pieceSize() const;
    /// Canceled or the server stops.
    bool stopped() const;
    /// Called (from another thread) when the task is canceled or the server stops, to break a
    /// blocking call; nullptr removes it. It must stay safe to call after the work moved on.
    void setInterrupt(std::function<void()> interrupt);
    bool failed() const { return m_failed; }
    const QString &failure() const { return m_failure; }

private:
    TaskStore &m_store;
    std::shared_ptr<TaskRecord> m_task;
    QString m_failure; ///< the error an injected failure ends the run with, "" for none
    bool m_failed = false;
    qint64 m_done = 0;
    std::chrono::steady_clock::time_point m_due = std::chrono::steady_clock::now();
};

/// The work of a task: "" when it succeeded, else the error it failed with. When
/// TaskRun::advance() says to end, the result is ignored.
using TaskWork = std::function<QString(TaskRun &)>;

class TaskStore
{
public:
    TaskStore();
    ~TaskStore();
    TaskStore(const TaskStore &) = delete;
    TaskStore &operator=(const TaskStore &) = delete;

    /// Queues the work as a new pending task and returns it as created.
    TaskInfo add(TaskKind kind, const QString &name, const User &creator, TaskWork work);
    /// A task whose work was done before it was reported (an upload stored before the reply).
    TaskInfo addFinished(TaskKind kind, const QString &name, const User &creator, qint64 totalBytes);

    /// The viewer's tasks of the kind (every user's for an administrator) whose state passes.
    QList<TaskInfo> list(TaskKind kind, const User &viewer, const std::function<bool(int)> &state) const;
    /// nullopt for an unknown id and for another user's task, alike.
    std::optional<TaskInfo> find(TaskKind kind, const QString &id, const User &viewer) const;
    // Each false when the task is unknown or not the viewer's.
    /// Pending: canceled at once; running: canceling until its work notices; done: unchanged.
    bool cancel(TaskKind kind, const QString &id, const User &viewer);
    /// Gone from the store; a running one is canceled first.
    bool remove(TaskKind kind, const QString &id, const User &viewer);
    /// A failed or canceled task runs again from the start; others are left as they are.
    bool retry(TaskKind kind, const QString &id, const User &viewer);
    void removeWhere(TaskKind kind, const User &viewer, const std::function<bool(int)> &state);
    void retryWhere(TaskKind kind, const User &viewer, const std::function<bool(int)> &state);

    /// Bytes per second each task moves at most; 0 for no cap.
    void setRate(qint64 bytesPerSecond);
    qint64 rate() const { return m_rate.load(); }
    /// The next `times` runs of tasks whose name contains the text fail at half their bytes.
    void failNext(const QString &nameContains, const QString &error, int times);

    /// Lets pending tasks run (again, after stop()).
    void start();
    /// Running tasks end as failed with "context canceled"; every worker is joined. Pending
    /// tasks wait for start().
    void stop();

private:
    friend class TaskRun;
    struct Worker
    {
        std::thread thread;
        bool done = false;
    };
    struct Failure
    {
        QString text;
        QString error;
        int remaining = 0;
    };

    std::shared_ptr<TaskRecord> insertLocked(TaskKind kind, const QString &name, const User &creator);
    std::shared_ptr<TaskRecord> findLocked(TaskKind kind, const QString &id, const User &viewer) const;
    bool retryLocked(const std::shared_ptr<TaskRecord> &task);
    void cancelLocked(const std::shared_ptr<TaskRecord> &task);
    /// Cancels the task, and (`forget`) takes it out of the store.
    bool stop(TaskKind kind, const QString &id, const User &viewer, bool forget);
    /// Starts workers for the kind's pending tasks, up to the kind's limit.
    void scheduleLocked(TaskKind kind);
    void workerLoop(TaskKind kind, Worker *self);
    void finishLocked(TaskRecord &task, const TaskRun &run, const QString &error);
    QString takeFailureLocked(const QString &name);
    /// Joins the workers that ended; never called from a worker.
    void reapFinished();
    /// Interrupts of running tasks that must end (canceled, or all when stopping).
    QList<std::function<void()>> interruptsLocked() const;
    /// Waits until `due`; false when the task must end first.
    bool waitUntil(const TaskRecord &task, std::chrono::steady_clock::time_point due);
    bool mustEndLocked(const TaskRecord &task) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QList<std::shared_ptr<TaskRecord>> m_tasks; ///< in order of creation
    QList<std::shared_ptr<TaskRecord>> m_running; ///< claimed by a worker, deleted ones too
    std::list<Worker> m_workers;
    int m_busy[kTaskKinds] = {}; ///< workers per kind
    QList<Failure> m_failures;
    std::atomic<qint64> m_rate = 0;
    bool m_stopping = false;
};

} // namespace qovtest::detail
