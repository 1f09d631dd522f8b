// The working half of TransferManager: one run of a task, its progress tick, the throttled
// notification, the automatic retry and disposal.

#include "transfers/transfer_manager.h"
#include "net/partial_file.h"

#include "models/errors.h"
#include "net/transfer_refusal.h"
#include "logging/crash_log.h"
#include "utils/fire_and_forget.h"

#include <QFileInfo>
#include <QPointer>

#include <utility>

namespace {

constexpr char kTrace[] = "TRACE";

// The remote file is the one the last run sent: its size, and the time the upload gave it (a
// file from before has another time; a drive that ignores the time only costs a second upload).
bool isThisUpload(const FileItem &stored, const QString &localPath, qint64 size)
{
    const QDateTime remote = QDateTime::fromString(stored.modified(), Qt::ISODateWithMs);
    const QDateTime local = QFileInfo(localPath).lastModified();
    return !stored.isDir() && stored.size() == size && remote.isValid()
        && remote.toMSecsSinceEpoch() == local.toMSecsSinceEpoch();
}

} // namespace

struct TransferManager::RunClock
{
    QElapsedTimer clock;
    qint64 lastSampleMs = 0;
    qint64 lastSampleBytes = 0;
    qint64 lastNotifyMs = 0;
    qint64 lastLogMs = 0;
};

QCoro::Task<> TransferManager::run(TaskPtr task)
{
    const QString tag = task->kind == TransferKind::Download ? QStringLiteral("DOWN") : QStringLiteral("UP");
    CrashLog::write(kTrace, QStringLiteral("_run 进入 id=%1 kind=%2").arg(task->id, kindName(task->kind)));
    task->state = TransferState::Transferring;
    const QString failedBefore = std::exchange(task->failedBefore, QString());
    task->error.reset();
    task->errorDetail.clear();
    task->retryNoSooner = std::chrono::seconds(0);
    task->pauseRequested = false;
    const auto token = std::make_shared<CancelToken>(m_network.acquire());
    task->cancelToken = token;
    CrashLog::write(kTrace, QStringLiteral("notify 前 id=") + task->id);
    notify();
    CrashLog::write(kTrace, QStringLiteral("notify 完成 id=") + task->id);
    // One arg() for all: a "%1" in a name must stay text, not become the next placeholder.
    CrashLog::write(tag, QStringLiteral("开始 %1  %2 B  %3")
                             .arg(task->name, QString::number(task->size),
                                  task->kind == TransferKind::Download ? QStringLiteral("<- ") + task->sourcePath
                                                                       : QStringLiteral("-> ") + task->targetDir));
    CrashLog::write(kTrace, QStringLiteral("日志写完 id=") + task->id);
    auto clock = std::make_shared<RunClock>();
    clock->clock.start();
    CrashLog::write(kTrace, QStringLiteral("即将调用 API id=") + task->id);

    const std::shared_ptr<AlistApi> api = m_api;
    const QPointer<TransferManager> self(this);
    try {
        if (task->kind == TransferKind::Upload && task->size == 0) {
            const QFileInfo info(task->sourcePath);
            if (info.isFile())
                task->size = info.size();
        }
        const ProgressFn onProgress = [self, task, clock](qint64 received, qint64 total) {
            if (task->kind == TransferKind::Upload && total > 0 && received >= total)
                task->bodySent = true;
            if (self)
                self->tick(*task, *clock, received, total);
        };
        bool ok = false;
        if (task->isFolder) {
            const QString remoteFolder = task->sourcePath;
            const QString localParent = task->targetDir;
            co_await walkDownload(remoteFolder, localParent, task);
            ok = !task->error;
        } else if (task->kind == TransferKind::Upload) {
            const QString localPath = task->sourcePath;
            const QString remoteDir = task->targetDir;
            const QString name = task->name;
            const QString remotePath = task->remotePath();
            // The last run sent the whole body and then lost the answer: the server may have
            // stored the file meanwhile, and a second upload of a big file is not free.
            std::optional<FileItem> stored;
            if (task->bodySent && task->attempts > 0)
                stored = co_await api->stat(remotePath);
            task->bodySent = false;
            if (stored && isThisUpload(*stored, localPath, task->size)) {
                CrashLog::write(tag, QStringLiteral("已在服务器上 ") + remotePath);
                ok = true;
            } else {
                ok = co_await api->uploadFile(localPath, remoteDir, name, onProgress, token.get(),
                                              task->replaceExisting);
            }
        } else {
            // A file that appeared under the reserved name since is not the task's to replace.
            if (!task->ownsTarget && self && QFileInfo::exists(task->savedPath()))
                self->m_targets.reserve(*task, task->name);
            const QString remotePath = task->sourcePath;
            const QString localDir = task->targetDir;
            const QString name = task->name;
            std::optional<FileItem> listed;
            if (!task->listedModified.isEmpty()) {
                listed = FileItem(remotePath, task->listedSize, false, task->listedModified, {}, {}, {});
            }
            // A file that took the name while this ran keeps it; the task shows where its own went.
            const auto savedAs = [self, task](const QString &saved) {
                if (self)
                    self->m_targets.adopt(*task, saved);
            };
            ok = co_await api->downloadFile(remotePath, localDir, name, onProgress, token.get(), listed, savedAs,
                                            task->replaceExisting);
            if (ok)
                task->ownsTarget = true;
        }
        CrashLog::write(kTrace, QStringLiteral("API 返回 id=%1 ok=%2")
                                    .arg(task->id, ok ? QStringLiteral("true") : QStringLiteral("false")));
        if (task->pauseRequested) {
            task->state = TransferState::Paused;
        } else if (token->cancelled()) {
            task->state = TransferState::Canceled;
        } else if (!ok) {
            task->state = TransferState::Failed;
            const QString failed = task->kind == TransferKind::Upload ? tr("上传失败") : tr("下载失败");
            task->error = task->error.value_or(failed);
        } else {
            task->transferred = task->size;
            task->state = TransferState::Success;
            if (task->openWhenDone && self) {
                CrashLog::write(kTrace, QStringLiteral("ShellExecute 前 path=") + task->savedPath());
                if (self->openFile)
                    self->openFile(task->savedPath());
                CrashLog::write(kTrace, QStringLiteral("ShellExecute 后"));
            }
        }
    } catch (const RefusedTransfer &refused) {
        const RefusalVerdict &verdict = refused.verdict();
        task->state = token->cancelled() ? TransferState::Canceled : TransferState::Failed;
        task->error = verdict.text;
        task->errorDetail = verdict.detail;
        if (!verdict.retry)
            task->attempts = kMaxAutoRetries; // the same request would be refused the same way
        task->retryNoSooner = verdict.wait;
    } catch (const NameTakenError &error) {
        // The same request would be refused the same way: no automatic retry; the user decides.
        task->state = TransferState::Failed;
        task->error = errorText(error);
        task->attempts = kMaxAutoRetries;
        task->takenBy = FileItem(task->name, -1, false, {}, {}, {}, {});
    } catch (const std::exception &error) {
        if (task->pauseRequested) {
            task->state = TransferState::Paused;
        } else if (token->cancelled()) {
            task->state = TransferState::Canceled;
            //: A transfer's state in its row
            task->error = tr("已取消");
        } else {
            task->state = TransferState::Failed;
            task->error = errorText(error);
            if (const auto *transport = dynamic_cast<const TransportError *>(&error))
                task->errorDetail = transport->detail();
            // A refusal of our own that came back the same as last time is not going to change.
            if (dynamic_cast<const AlistApiException *>(&error) && !failedBefore.isEmpty()
                && failedBefore.startsWith(*task->error))
                task->attempts = kMaxAutoRetries;
        }
    }

    const double seconds = clock->clock.elapsed() / 1000.0;
    task->finishedAt = QDateTime::currentDateTimeUtc();
    task->speed = 0;
    task->cancelToken.reset();
    QString end = QStringLiteral("结束 %1 state=%2 %3/%4 B %5s")
                      .arg(task->name, stateName(task->state), QString::number(task->transferred),
                           QString::number(task->size), QString::number(seconds, 'f', 1));
    if (task->error)
        end += QStringLiteral(" err=") + *task->error;
    if (!task->errorDetail.isEmpty())
        end += QStringLiteral(" detail=") + task->errorDetail;
    if (!self)
        co_return; // the manager is gone; the task ended all the same
    if (task->state == TransferState::Canceled && task->kind == TransferKind::Download && !task->isFolder
        && !m_disposed) {
        PartialFile::discard(task->savedPath()); // canceled, not paused: nothing stays
    }
    --m_running;
    CrashLog::write(tag, end);
    if (task->state == TransferState::Failed && !task->pauseRequested && task->attempts < kMaxAutoRetries)
        scheduleAutoRetry(task);
    notify();
    pump();
    if (task->takenBy && task->state == TransferState::Failed)
        co_await lookAtTakenName(task);
}

QCoro::Task<> TransferManager::lookAtTakenName(TaskPtr task)
{
    const std::shared_ptr<AlistApi> api = m_api;
    const QPointer<TransferManager> self(this);
    std::optional<FileItem> there;
    try {
        there = co_await api->stat(task->remotePath());
    } catch (const std::exception &) {
        // The question is asked all the same, with the other side unknown.
    }
    if (!self || m_disposed || !task->takenBy || task->state != TransferState::Failed)
        co_return;
    if (there)
        task->takenBy = *there;
    emit nameTaken(task->id);
}

void TransferManager::settleConflict(const QString &id, ConflictChoice choice)
{
    const TaskPtr task = byId(id);
    if (!task || !task->takenBy || task->state != TransferState::Failed)
        return;
    task->takenBy.reset();
    switch (choice) {
    case ConflictChoice::Skip:
        task->state = TransferState::Canceled;
        task->error = tr("已跳过：“%1” 已存在").arg(task->name);
        notify();
        return;
    case ConflictChoice::Replace:
        task->replaceExisting = true;
        retry(id);
        return;
    case ConflictChoice::KeepBoth:
        fireAndForget(keepBoth(task));
        return;
    }
}

QCoro::Task<> TransferManager::keepBoth(TaskPtr task)
{
    const std::shared_ptr<AlistApi> api = m_api;
    const QPointer<TransferManager> self(this);
    QSet<QString> taken{task->name};
    try {
        const FileListResult listing = co_await api->list(task->targetDir);
        const QHash<QString, FileItem> items = listing.itemsByName();
        taken.unite(QSet<QString>(items.keyBegin(), items.keyEnd()));
    } catch (const std::exception &) {
        // Unlisted: the next number is tried, and a name taken again is asked about again.
    }
    if (!self || m_disposed)
        co_return;
    for (const TaskPtr &other : std::as_const(m_tasks)) {
        if (other != task && other->kind == TransferKind::Upload && other->targetDir == task->targetDir
            && other->isUnfinished())
            taken.insert(other->name); // another upload of this queue is about to take it
    }
    task->name = NameConflicts::freeName(task->name, false, taken);
    retry(task->id);
}

void TransferManager::tick(TransferTask &task, RunClock &clock, qint64 received, qint64 total)
{
    if (total > 0)
        task.size = total;
    task.transferred = received;
    const qint64 t = clock.clock.elapsed();
    if (t - clock.lastLogMs > timings.progressLog.count()) {
        clock.lastLogMs = t;
        CrashLog::write(kTrace, QStringLiteral("传输中 id=%1 %2MB RSS未知 notify=%3ms")
                                    .arg(task.id, QString::number(received / 1048576.0, 'f', 1))
                                    .arg(clock.lastNotifyMs));
    }
    if (t - clock.lastSampleMs > timings.speedSample.count()) {
        task.speed = double(received - clock.lastSampleBytes) / (double(t - clock.lastSampleMs) / 1000.0);
        clock.lastSampleMs = t;
        clock.lastSampleBytes = received;
    }
    if (t - clock.lastNotifyMs >= timings.notifyEvery.count()) {
        clock.lastNotifyMs = t;
        scheduleNotify();
    }
}

void TransferManager::scheduleNotify()
{
    if (!m_disposed && !m_notifyTimer.isActive())
        m_notifyTimer.start();
}

void TransferManager::scheduleAutoRetry(const TaskPtr &task)
{
    const int n = task->attempts + 1;
    // The server's own Retry-After wins over a shorter pause of ours.
    const std::chrono::milliseconds delay =
        std::max<std::chrono::milliseconds>(timings.retryDelays[qMin(n, 3) - 1], task->retryNoSooner);
    const qint64 shownSeconds = (delay.count() + 999) / 1000;
    // The reason stays at the start: the next run compares it with what it ran into.
    task->error = task->error.value_or(tr("传输失败"))
                //: Appended to the reason a transfer failed; %n: seconds until the next try; %1/%2: try
                //: number out of the most tries
                + tr("（%n 秒后自动重试 %1/%2）", nullptr, int(shownSeconds)).arg(n).arg(kMaxAutoRetries);
    notify();
    // The timer belongs to the manager: once it is gone or disposed, a late expiry does nothing.
    QTimer::singleShot(delay, this, [this, task, n] {
        if (m_disposed || task->state != TransferState::Failed)
            return;
        task->attempts = n;
        task->transferred = 0;
        task->failedBefore = task->error.value_or(QString());
        task->error.reset();
        task->pauseRequested = false;
        task->finishedAt.reset();
        task->state = TransferState::Waiting;
        notify();
        pump();
    });
}

void TransferManager::dispose()
{
    if (m_disposed)
        return;
    // First: runs that end inside the cancellations below must not start new ones.
    m_disposed = true;
    m_notifyTimer.stop();
    const QList<TaskPtr> copy = m_tasks;
    for (const TaskPtr &task : copy) {
        if (const auto token = task->cancelToken; token && task->isUnfinished())
            token->cancel();
        task->cancelToken.reset();
    }
    disconnect(this, &TransferManager::changed, nullptr, nullptr);
}
