#pragma once

#include "build_config.h"
#include "net/alist_api.h"
#include "net/network_session.h"
#include "transfers/folder_walk.h"
#include "transfers/local_targets.h"
#include "transfers/queue_figures.h"
#include "transfers/transfer_task.h"
#include "utils/name_conflicts.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

/// The durations of the queue; tests shorten the retry delays.
struct TransferTimings
{
    std::chrono::milliseconds retryDelays[3]{std::chrono::seconds(2), std::chrono::seconds(5),
                                             std::chrono::seconds(10)};
    std::chrono::milliseconds notifyEvery{250};
    std::chrono::milliseconds speedSample{300};
    std::chrono::milliseconds progressLog{5000};
};

/// The session's queue of uploads and downloads: starts tasks in insertion order up to
/// `maxConcurrent`, runs them through the transfer primitives, retries failures, and offers the
/// counters and texts the screens show. Observable through changed().
class TransferManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransferManager)

public:
    using TaskPtr = std::shared_ptr<TransferTask>;
    static constexpr int kMaxAutoRetries = 3;

    struct DownloadRecord
    {
        DownloadRecord(QString name, qint64 size, QString modified = {})
            : name(std::move(name))
            , size(size)
            , modified(std::move(modified))
        { }

        QString name;
        qint64 size = 0;
        QString modified; ///< as listed; "" when unknown
        QString thumb; ///< the listing's thumbnail address, for a question about the name
        /// The user chose to replace the local file of that name (it is not numbered then).
        bool replace = false;
    };

    explicit TransferManager(std::shared_ptr<AlistApi> api, QObject *parent = nullptr);
    ~TransferManager() override;

    TransferTimings timings;
    DownloadWalkLimits walkLimits;
    /// The local name rules of Windows (tests turn them on anywhere).
    bool windowsNames = kWindowsBuild;
    /// Opens a finished download; the system shell unless a test replaces it.
    std::function<void(const QString &)> openFile;

    int maxConcurrent() const { return m_maxConcurrent; }
    void setMaxConcurrent(int count) { m_maxConcurrent = count; }
    int running() const { return m_running; }
    const QList<TaskPtr> &tasks() const { return m_tasks; }

    /// One task per file, each under a local name of its own: a name taken by another task or
    /// by an existing file becomes "name (1).ext" (an existing file is replaced only when its
    /// record says so). A file already queued for that folder is not
    /// queued again: a failed or canceled task is retried instead, a finished one is left alone
    /// while its file is still there.
    void enqueueDownload(const QList<DownloadRecord> &records, const QString &remoteDir, const QString &localDir);
    QCoro::Task<> enqueueUpload(QStringList localPaths, QString remoteDir);
    /// Queues uploads whose names (and whether they replace) are decided already.
    void enqueueUploads(const QList<PendingUpload> &uploads);
    /// Walks the folder and queues its files; the number queued. Folders that cannot be listed
    /// become folder tasks of their own (retried like transfers, then failed naming the folder);
    /// names left out fail the folder's task with the count.
    QCoro::Task<int> enqueueDownloadFolder(QString remoteFolder, QString localParent);
    QCoro::Task<int> enqueueUploadFolder(QString localFolder, QString remoteParent);
    void enqueueDownloadAndOpen(const QString &name, const QString &remoteDir, const QString &localDir, qint64 size);

    /// Tasks of an earlier session (QueueJournal): unfinished ones come back paused, each under
    /// a new id and holding its local name again; the number of those.
    int restore(const QList<TaskPtr> &tasks);
    /// Unfinished tasks restore() brought back and nobody has touched since ("上次有 N 个任务未完成").
    int restoredWaiting() const;
    /// The user's answer to that line: resume them all, or remove them all (their partial files
    /// with them).
    void resumeRestored();
    void clearRestored();

    void pause(const QString &id);
    void pauseAll();
    void resume(const QString &id);
    void resumeAll();
    void cancel(const QString &id);
    void cancelAll();
    void retry(const QString &id);
    /// The user's answer for an upload whose name was taken after the check (nameTaken()):
    /// replace (safely), skip, or keep both under the next free name of the folder.
    void settleConflict(const QString &id, ConflictChoice choice);
    void retryAllFailed();
    void remove(const QString &id);
    void clearFinished();
    void clearAll();
    void refresh();
    TaskPtr byId(const QString &id) const;
    void dispose();

    /// The speed limits in force, bytes per second; 0 for none.
    qint64 downloadLimit() const;
    qint64 uploadLimit() const;

    // What the screens count (QueueFigures over the tasks).
    bool hasActive() const { return QueueFigures::hasActive(m_tasks); }
    QList<TaskPtr> active() const { return QueueFigures::active(m_tasks); }
    QList<TaskPtr> paused() const { return QueueFigures::paused(m_tasks); }
    QList<TaskPtr> finished() const { return QueueFigures::finished(m_tasks); }
    QList<TaskPtr> done() const { return QueueFigures::done(m_tasks); }
    int finishedCount() const { return int(done().size()); }
    int failedCount() const { return QueueFigures::failedCount(m_tasks); }
    bool isEmpty() const { return m_tasks.isEmpty(); }
    qint64 transferredBytes() const { return QueueFigures::transferredBytes(m_tasks); }
    double downloadSpeed() const { return QueueFigures::speed(m_tasks, TransferKind::Download); }
    double uploadSpeed() const { return QueueFigures::speed(m_tasks, TransferKind::Upload); }
    double totalSpeed() const { return QueueFigures::speed(m_tasks); }
    int downloadingCount() const { return QueueFigures::unfinishedCount(m_tasks, TransferKind::Download); }
    int uploadingCount() const { return QueueFigures::unfinishedCount(m_tasks, TransferKind::Upload); }
    QList<TaskPtr> sorted() const { return QueueFigures::sorted(m_tasks); }

    QCoro::Task<> prefetchUploadSizes();

signals:
    void changed();
    /// An upload found its name taken on the server (after the folder was checked) and waits
    /// for settleConflict(); until then it shows as failed with the reason, and is not retried.
    void nameTaken(const QString &id);

private:
    struct RunClock;

    TaskPtr newTask(TransferKind kind, const QString &name, const QString &sourcePath, const QString &targetDir,
                    qint64 size);
    TaskPtr newDownload(const QString &name, const QString &remotePath, const QString &localDir, qint64 size,
                        bool isFolder = false, bool replace = false);
    static void noteListing(TransferTask &task, qint64 size, const QString &modified);
    QCoro::Task<int> walkDownload(QString remoteFolder, QString localParent, TaskPtr folderTask);
    QCoro::Task<bool> runFolder(TaskPtr task);
    void stopWaiting(TransferState to);
    /// The same answer for every task restore() brought back that still waits.
    void answerRestored(void (TransferManager::*answer)(const QString &));
    void notify();
    void scheduleNotify();
    void pump();
    QCoro::Task<> run(TaskPtr task);
    void tick(TransferTask &task, RunClock &clock, qint64 received, qint64 total);
    void scheduleAutoRetry(const TaskPtr &task);
    /// What holds the name of the upload the server refused as taken, for the question.
    QCoro::Task<> lookAtTakenName(TaskPtr task);
    QCoro::Task<> keepBoth(TaskPtr task);

    std::shared_ptr<AlistApi> m_api;
    /// The runs' connections, kept from one run to the next.
    NetworkSession m_network;
    QList<TaskPtr> m_tasks;
    LocalTargets m_targets{windowsNames};
    QTimer m_notifyTimer;
    int m_maxConcurrent = 2;
    int m_running = 0;
    int m_seq = 0;
    /// What restore() brought back unfinished.
    QList<std::weak_ptr<TransferTask>> m_restored;
    bool m_disposed = false;
};
