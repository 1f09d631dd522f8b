// The queue half of TransferManager: tasks, the start rule, the controls and the queries.

#include "transfers/transfer_manager.h"
#include "net/partial_file.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "platform/shell_execute.h"
#include "utils/local_names.h"
#include "utils/local_paths.h"
#include "transfers/folder_walk.h"
#include "utils/remote_paths.h"
#include "utils/fire_and_forget.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

TransferManager::TransferManager(std::shared_ptr<AlistApi> api, QObject *parent)
    : QObject(parent)
    , openFile([](const QString &path) { ShellExecute::open(path); })
    , m_api(std::move(api))
{
    // A zero-interval single shot fires once on the next event-loop pass. scheduleNotify() starts
    // it only while it is idle, so many progress ticks from several runs in one pass end in a
    // single changed().
    m_notifyTimer.setSingleShot(true);
    m_notifyTimer.setInterval(0);
    connect(&m_notifyTimer, &QTimer::timeout, this, &TransferManager::notify);
}

TransferManager::~TransferManager()
{
    // dispose() returns at once when m_disposed is already set, so an explicit dispose() before
    // destruction is not repeated here.
    dispose();
}

void TransferManager::notify()
{
    // After dispose() nothing is emitted, even for runs that are still finishing their
    // cancellation.
    if (!m_disposed)
        emit changed();
}

// Ids come from one counter that only grows ("t1", "t2", ...), and restore() draws from it too, so
// no two tasks of a session share an id. Appending keeps insertion order, which is the order
// pump() starts tasks in.
TransferManager::TaskPtr TransferManager::newTask(TransferKind kind, const QString &name, const QString &sourcePath,
                                                  const QString &targetDir, qint64 size)
{
    auto task = std::make_shared<TransferTask>();
    task->id = QStringLiteral("t%1").arg(++m_seq);
    task->name = name;
    task->sourcePath = sourcePath;
    task->targetDir = targetDir;
    task->kind = kind;
    task->size = size;
    m_tasks.append(task);
    return task;
}

TransferManager::TaskPtr TransferManager::newDownload(const QString &name, const QString &remotePath,
                                                      const QString &localDir, qint64 size, bool isFolder, bool replace)
{
    // Only a task still in m_tasks counts as queued for this remote path and local folder.
    if (const TaskPtr queued = m_targets.queuedFor(remotePath, localDir); queued && m_tasks.contains(queued)) {
        // Done, and its file is still there: a second copy is not what a second click means.
        // Done but the file deleted since: downloaded again.
        const bool fetchAgain =
            queued->state == TransferState::Success && !queued->isFolder && !QFileInfo::exists(queued->savedPath());
        if (!fetchAgain) {
            if (queued->state == TransferState::Failed || queued->state == TransferState::Canceled)
                retry(queued->id);
            // A null result tells callers nothing new was queued, so they skip noteListing() and
            // do not count it.
            return nullptr;
        }
        m_targets.release(queued); // its name is free again, for the new task
    }
    const std::optional<QString> safe =
        isFolder ? std::optional<QString>(name) : LocalNames::sanitize(name, windowsNames);
    TaskPtr task = newTask(TransferKind::Download, safe.value_or(name), remotePath, localDir, size);
    task->isFolder = isFolder;
    // Noted even when the name was unusable, so a second click finds this task rather than making
    // another.
    m_targets.noteQueued(remotePath, localDir, task);
    if (!safe) {
        CrashLog::write(QStringLiteral("DOWN"), QStringLiteral("跳过无法在本地使用的名称 ") + remotePath);
        task->state = TransferState::Failed;
        task->error = tr("文件名无法在本地使用：%1").arg(name);
        task->attempts = kMaxAutoRetries; // the same name fails again
        task->finishedAt = QDateTime::currentDateTimeUtc();
    } else if (!isFolder) {
        // reserve() may leave the task under a numbered name other than *safe. Replacing is then
        // dropped: with replace set and "a.txt" taken by another task, the task becomes "a
        // (1).txt" and replaceExisting stays false.
        m_targets.reserve(*task, *safe, replace);
        // The file the user chose to replace is this task's to write over.
        task->replaceExisting = replace && task->name == *safe;
        task->ownsTarget = task->replaceExisting;
    }
    return task;
}

void TransferManager::noteListing(TransferTask &task, qint64 size, const QString &modified)
{
    // With no modification time the listing is treated as unknown and the size is not recorded
    // either. run() then passes no listed item to downloadFile().
    if (modified.isEmpty())
        return;
    task.listedSize = size;
    task.listedModified = modified;
}

void TransferManager::enqueueDownload(const QList<DownloadRecord> &records, const QString &remoteDir,
                                      const QString &localDir)
{
    for (const DownloadRecord &record : records) {
        const TaskPtr task = newDownload(record.name, RemotePaths::child(remoteDir, record.name), localDir, record.size,
                                         false, record.replace);
        if (task)
            noteListing(*task, record.size, record.modified);
    }
    // One notification and one pump for the whole batch, not one per record.
    notify();
    pump();
}

void TransferManager::enqueueDownloadAndOpen(const QString &name, const QString &remoteDir, const QString &localDir,
                                             qint64 size)
{
    // Only a newly created task is marked to open. A click on a file that is already queued opens
    // nothing.
    if (const TaskPtr task = newDownload(name, RemotePaths::child(remoteDir, name), localDir, size))
        task->openWhenDone = true;
    notify();
    pump();
}

QCoro::Task<> TransferManager::enqueueUpload(QStringList localPaths, QString remoteDir)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    for (const QString &path : localPaths)
        newTask(TransferKind::Upload, path.split(separators).last(), path, remoteDir, 0);
    notify();
    const QPointer<TransferManager> self(this);
    co_await prefetchUploadSizes();
    // The manager may have been destroyed while the coroutine was suspended. The QPointer turns
    // that into an early return instead of touching freed members.
    if (!self)
        co_return;
    notify();
    pump();
}

void TransferManager::enqueueUploads(const QList<PendingUpload> &uploads)
{
    for (const PendingUpload &upload : uploads) {
        const TaskPtr task =
            newTask(TransferKind::Upload, upload.name, upload.localPath, upload.remoteDir, upload.size);
        task->replaceExisting = upload.replace;
    }
    notify();
    pump();
}

QCoro::Task<int> TransferManager::enqueueDownloadFolder(QString remoteFolder, QString localParent)
{
    const TaskPtr none;
    // A null folder task makes an unreadable root become a queued folder task instead of an
    // exception.
    co_return co_await walkDownload(remoteFolder, localParent, none);
}

QCoro::Task<int> TransferManager::walkDownload(QString remoteFolder, QString localParent, TaskPtr folderTask)
{
    // Copied before the first suspension, so the walk uses the API, limits and name rules that
    // were in force when it started, even if the members change meanwhile.
    const std::shared_ptr<AlistApi> api = m_api;
    const QPointer<TransferManager> self(this);
    const DownloadWalkLimits limits = walkLimits;
    const bool windows = windowsNames;
    const DownloadPlan plan = co_await FolderWalk::planDownload(remoteFolder, localParent, api, limits, windows);
    if (!self || m_disposed)
        co_return 0; // the session ended during the walk
    const QString folderName = RemotePaths::lastElement(remoteFolder);
    if (plan.rootError) {
        const QString failure = tr("无法读取文件夹“%1”：%2").arg(remoteFolder, *plan.rootError);
        if (folderTask)
            throw AlistApiException(failure);
        // Retried by the queue like a transfer, and shown there when it keeps failing.
        newDownload(folderName, remoteFolder, localParent, 0, true);
    }
    int queued = 0;
    for (const PendingDownload &file : plan.files) {
        if (const TaskPtr task = newDownload(file.name, file.remotePath, file.localDir, file.size)) {
            noteListing(*task, file.size, file.modified);
            ++queued;
        }
    }
    for (const FailedFolder &failed : plan.failed) {
        CrashLog::write(QStringLiteral("DOWN"),
                        QStringLiteral("无法读取文件夹 %1：%2").arg(failed.remotePath, failed.error));
        // Each subfolder that could not be listed becomes a folder task of its own, under the
        // local parent the walk planned for it.
        newDownload(RemotePaths::lastElement(failed.remotePath), failed.remotePath, failed.localParent, 0, true);
    }
    const QString leftOut = plan.leftOutText();
    if (!leftOut.isEmpty()) {
        // The report goes on the folder task being run, or otherwise on a new folder task made
        // Failed at once. If newDownload() finds that folder already queued it returns null, and
        // nothing is reported.
        TaskPtr report = folderTask;
        if (!report) {
            report = newDownload(folderName, remoteFolder, localParent, 0, true);
            if (report) {
                report->state = TransferState::Failed;
                report->finishedAt = QDateTime::currentDateTimeUtc();
            }
        }
        if (report) {
            //: %2: what was left out and why
            report->error = tr("文件夹“%1”未完整下载：%2").arg(folderName, leftOut);
            report->attempts = kMaxAutoRetries; // a new walk leaves out the same
        }
    }
    notify();
    pump();
    co_return queued;
}

QCoro::Task<int> TransferManager::enqueueUploadFolder(QString localFolder, QString remoteParent)
{
    const std::shared_ptr<AlistApi> api = m_api;
    const QPointer<TransferManager> self(this);
    const QList<PendingUpload> plan = co_await FolderWalk::planUpload(localFolder, remoteParent, api);
    if (!self || m_disposed)
        co_return 0;
    for (const PendingUpload &file : plan)
        newTask(TransferKind::Upload, file.name, file.localPath, file.remoteDir, file.size);
    notify();
    pump();
    co_return int(plan.size());
}

QCoro::Task<> TransferManager::prefetchUploadSizes()
{
    // Local file lengths come from the file system at once; nothing here waits.
    for (const TaskPtr &task : m_tasks) {
        if (task->kind != TransferKind::Upload || task->size != 0)
            continue;
        const QFileInfo info(task->sourcePath);
        if (info.isFile())
            task->size = info.size();
    }
    co_return;
}

void TransferManager::pump()
{
    if (m_disposed)
        return;
    // m_running goes up here and down at the end of run(), so it counts started runs until each
    // one finishes. The loop stops at the limit or when no task is Waiting. Each look takes the
    // first Waiting task in insertion order.
    while (m_running < m_maxConcurrent) {
        const auto next = std::find_if(m_tasks.cbegin(), m_tasks.cend(),
                                       [](const TaskPtr &task) { return task->state == TransferState::Waiting; });
        if (next == m_tasks.cend())
            return;
        ++m_running;
        // The run marks its task transferring before its first wait, so the next look skips it.
        fireAndForget(run(*next));
    }
}

void TransferManager::pause(const QString &id)
{
    const TaskPtr task = byId(id);
    if (!task)
        return;
    // A Waiting task only changes state. Paused and finished tasks are left alone.
    if (task->state == TransferState::Waiting) {
        task->state = TransferState::Paused;
        notify();
    } else if (task->state == TransferState::Transferring) {
        // Both pause and cancel cancel the token. This flag makes the run end as Paused rather
        // than Canceled, which keeps the partial file.
        task->pauseRequested = true;
        // Held here: the run may end, and drop its token, inside cancel().
        if (const auto token = task->cancelToken)
            token->cancel();
    }
}

void TransferManager::stopWaiting(TransferState to)
{
    // Before any running task is stopped: each run that ends starts the next waiting task.
    bool changedAny = false;
    for (const TaskPtr &task : std::as_const(m_tasks)) {
        const bool paused = task->state == TransferState::Paused;
        // Paused tasks move only when canceling. Pausing all leaves them as they are.
        const bool stop = task->state == TransferState::Waiting || (to == TransferState::Canceled && paused);
        if (!stop)
            continue;
        task->state = to;
        if (to == TransferState::Canceled) {
            task->finishedAt = QDateTime::currentDateTimeUtc();
            // Folder tasks have no partial file of their own.
            if (task->kind == TransferKind::Download && !task->isFolder)
                PartialFile::discard(task->savedPath());
        }
        changedAny = true;
    }
    if (changedAny)
        notify();
}

void TransferManager::pauseAll()
{
    // Waiting tasks are stopped first, so runs that end during the loop below find nothing Waiting
    // to start.
    stopWaiting(TransferState::Paused);
    const QList<TaskPtr> copy = m_tasks;
    for (const TaskPtr &task : copy) {
        if (task->state == TransferState::Transferring)
            pause(task->id);
    }
}

void TransferManager::resume(const QString &id)
{
    const TaskPtr task = byId(id);
    // Only a Paused task resumes. The run it gets creates a fresh cancel token.
    if (!task || task->state != TransferState::Paused)
        return;
    task->state = TransferState::Waiting;
    task->pauseRequested = false;
    task->error.reset();
    task->finishedAt.reset();
    task->cancelToken.reset();
    if (task->kind == TransferKind::Download)
        task->transferred = 0;
    notify();
    pump();
}

void TransferManager::resumeAll()
{
    const QList<TaskPtr> copy = m_tasks;
    for (const TaskPtr &task : copy) {
        if (task->state == TransferState::Paused)
            resume(task->id);
    }
}

void TransferManager::cancel(const QString &id)
{
    const TaskPtr task = byId(id);
    if (!task)
        return;
    if (task->state == TransferState::Waiting || task->state == TransferState::Paused) {
        task->state = TransferState::Canceled;
        task->finishedAt = QDateTime::currentDateTimeUtc();
        // A canceled download leaves nothing behind; a paused one keeps its partial file.
        if (task->kind == TransferKind::Download && !task->isFolder)
            PartialFile::discard(task->savedPath());
        notify();
    } else if (task->state == TransferState::Transferring) {
        // A running task only has its token canceled. Its state becomes Canceled, and its partial
        // file is discarded, when its run ends. Finished tasks are ignored.
        if (const auto token = task->cancelToken)
            token->cancel();
    }
}

void TransferManager::cancelAll()
{
    // After stopWaiting() no task is Waiting or Paused, so the loop below acts only on running
    // tasks.
    stopWaiting(TransferState::Canceled);
    const QList<TaskPtr> copy = m_tasks;
    for (const TaskPtr &task : copy)
        cancel(task->id);
}

void TransferManager::retry(const QString &id)
{
    const TaskPtr task = byId(id);
    // Only Failed or Canceled tasks are retried.
    if (!task || (task->state != TransferState::Failed && task->state != TransferState::Canceled))
        return;
    task->state = TransferState::Waiting;
    task->transferred = 0;
    task->speed = 0;
    task->error.reset();
    task->pauseRequested = false;
    task->finishedAt.reset();
    task->cancelToken.reset();
    task->takenBy.reset(); // asked again if the name is still taken
    // A manual retry counts as an attempt too. For example, with attempts at 3 a retry makes it 4,
    // and if that run fails no automatic retry follows, since run() requires attempts <
    // kMaxAutoRetries.
    ++task->attempts;
    notify();
    pump();
}

void TransferManager::retryAllFailed()
{
    const QList<TaskPtr> copy = m_tasks;
    for (const TaskPtr &task : copy) {
        if (task->state == TransferState::Failed || task->state == TransferState::Canceled)
            retry(task->id);
    }
}

void TransferManager::remove(const QString &id)
{
    const TaskPtr task = byId(id);
    if (!task)
        return;
    // A running task is only canceled here. It stays listed as Canceled, and a second remove()
    // takes it out.
    if (task->state == TransferState::Transferring) {
        cancel(id);
        return;
    }
    // Taken out unfinished, a download is given up like a canceled one.
    if (task->isUnfinished() && task->kind == TransferKind::Download && !task->isFolder)
        PartialFile::discard(task->savedPath());
    // Releasing the task's local name lets a later download use it.
    m_targets.release(task);
    m_tasks.removeOne(task);
    notify();
}

void TransferManager::clearFinished()
{
    // Each finished task gives back its local name before it leaves the list.
    m_tasks.removeIf([this](const TaskPtr &task) {
        if (task->isFinished())
            m_targets.release(task);
        return task->isFinished();
    });
    notify();
}

void TransferManager::clearAll()
{
    // Running tasks are canceled but still end later. Their runs hold their own TaskPtr and still
    // lower m_running.
    cancelAll();
    for (const TaskPtr &task : std::as_const(m_tasks))
        m_targets.release(task);
    m_tasks.clear();
    notify();
}

int TransferManager::restore(const QList<TaskPtr> &tasks)
{
    int unfinished = 0;
    for (const TaskPtr &task : tasks) {
        // Ids from an earlier session are replaced so they cannot clash with this session's
        // counter.
        task->id = QStringLiteral("t%1").arg(++m_seq);
        task->speed = 0;
        if (task->isUnfinished()) {
            // Unfinished tasks never come back running or waiting. They wait for the user's answer
            // (resumeRestored() or clearRestored()) or a single resume.
            task->state = TransferState::Paused;
            ++unfinished;
            m_restored.append(task);
        }
        // Downloads of single files take back their old local name and their queued entry, so a
        // new click for the same file finds this task.
        if (task->kind == TransferKind::Download && task->isUnfinished() && !task->isFolder) {
            // Its name again, where its partial file is: nothing else of the queue takes it.
            m_targets.adopt(*task, task->name);
            m_targets.noteQueued(task->sourcePath, task->targetDir, task);
        }
        m_tasks.append(task);
    }
    if (!tasks.isEmpty())
        notify();
    return unfinished;
}

int TransferManager::restoredWaiting() const
{
    int count = 0;
    for (const auto &weak : m_restored) {
        const TaskPtr task = weak.lock();
        // Only tasks still Paused and still in the queue count. Removed ones expire or fail the
        // contains() check.
        count += task && task->state == TransferState::Paused && m_tasks.contains(task);
    }
    return count;
}

void TransferManager::resumeRestored()
{
    answerRestored(&TransferManager::resume);
}

void TransferManager::clearRestored()
{
    answerRestored(&TransferManager::remove);
}

void TransferManager::answerRestored(void (TransferManager::*answer)(const QString &))
{
    // m_restored is emptied first, so restoredWaiting() drops to 0 and a second answer finds
    // nothing. Tasks resumed or canceled meanwhile are skipped.
    const auto restored = std::exchange(m_restored, {});
    for (const auto &weak : restored) {
        if (const TaskPtr task = weak.lock(); task && task->state == TransferState::Paused)
            (this->*answer)(task->id);
    }
    notify();
}

qint64 TransferManager::downloadLimit() const
{
    // Without an API there is no limit, which reads as 0.
    return m_api ? m_api->pace.download.rate() : 0;
}

qint64 TransferManager::uploadLimit() const
{
    return m_api ? m_api->pace.upload.rate() : 0;
}

void TransferManager::refresh()
{
    notify();
    pump();
}

TransferManager::TaskPtr TransferManager::byId(const QString &id) const
{
    // A linear search. Every control returns silently when the id is not found.
    for (const TaskPtr &task : m_tasks) {
        if (task->id == id)
            return task;
    }
    return nullptr;
}
