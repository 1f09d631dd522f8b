// The queue half of TransferManager: tasks, the start rule, the controls and the queries.

#include "transfers/transfer_manager.h"

#include "platform/shell_execute.h"
#include "transfers/folder_walk.h"
#include "utils/remote_paths.h"
#include "logging/fire_and_forget.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

TransferManager::TransferManager(std::shared_ptr<AlistApi> api, QObject *parent)
    : QObject(parent)
    , openFile([](const QString &path) { ShellExecute::open(path); })
    , m_api(std::move(api))
{
    m_notifyTimer.setSingleShot(true);
    m_notifyTimer.setInterval(0);
    connect(&m_notifyTimer, &QTimer::timeout, this, &TransferManager::notify);
}

TransferManager::~TransferManager()
{
    dispose();
}

void TransferManager::notify()
{
    if (!m_disposed)
        emit changed();
}

TransferManager::TaskPtr TransferManager::newTask(TransferKind kind, const QString &name,
                                                  const QString &sourcePath,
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

void TransferManager::enqueueDownload(const QList<DownloadRecord> &records,
                                      const QString &remoteDir, const QString &localDir)
{
    for (const DownloadRecord &record : records) {
        newTask(TransferKind::Download, record.name, RemotePaths::child(remoteDir, record.name),
                localDir, record.size);
    }
    notify();
    pump();
}

void TransferManager::enqueueDownloadAndOpen(const QString &name, const QString &remoteDir,
                                             const QString &localDir, qint64 size)
{
    newTask(TransferKind::Download, name, RemotePaths::child(remoteDir, name), localDir, size)
        ->openWhenDone = true;
    notify();
    pump();
}

QCoro::Task<> TransferManager::enqueueUpload(QStringList localPaths, QString remoteDir)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    for (const QString &path : localPaths)
        newTask(TransferKind::Upload, path.split(separators).last(), path, remoteDir, 0);
    notify();
    co_await prefetchUploadSizes();
    notify();
    pump();
}

QCoro::Task<int> TransferManager::enqueueDownloadFolder(QString remoteFolder, QString localParent)
{
    const std::shared_ptr<AlistApi> api = m_api;
    const QList<PendingDownload> plan = co_await FolderWalk::planDownload(remoteFolder, localParent, api);
    for (const PendingDownload &file : plan)
        newTask(TransferKind::Download, file.name, file.remotePath, file.localDir, file.size);
    notify();
    pump();
    co_return int(plan.size());
}

QCoro::Task<int> TransferManager::enqueueUploadFolder(QString localFolder, QString remoteParent)
{
    const std::shared_ptr<AlistApi> api = m_api;
    const QList<PendingUpload> plan = co_await FolderWalk::planUpload(localFolder, remoteParent, api);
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
    while (m_running < m_maxConcurrent) {
        const auto next = std::find_if(m_tasks.cbegin(), m_tasks.cend(), [](const TaskPtr &task) {
            return task->state == TransferState::Waiting;
        });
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
    if (task->state == TransferState::Waiting) {
        task->state = TransferState::Paused;
        notify();
    } else if (task->state == TransferState::Transferring) {
        task->pauseRequested = true;
        // Held here: the run may end, and drop its token, inside cancel().
        if (const auto token = task->cancelToken)
            token->cancel();
    }
}

void TransferManager::pauseAll()
{
    const QList<TaskPtr> copy = m_tasks;
    for (const TaskPtr &task : copy) {
        if (task->state == TransferState::Transferring || task->state == TransferState::Waiting)
            pause(task->id);
    }
}

void TransferManager::resume(const QString &id)
{
    const TaskPtr task = byId(id);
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
        task->finishedAt = QDateTime::currentDateTime();
        notify();
    } else if (task->state == TransferState::Transferring) {
        if (const auto token = task->cancelToken)
            token->cancel();
    }
}

void TransferManager::cancelAll()
{
    const QList<TaskPtr> copy = m_tasks;
    for (const TaskPtr &task : copy)
        cancel(task->id);
}

void TransferManager::retry(const QString &id)
{
    const TaskPtr task = byId(id);
    if (!task || (task->state != TransferState::Failed && task->state != TransferState::Canceled))
        return;
    task->state = TransferState::Waiting;
    task->transferred = 0;
    task->speed = 0;
    task->error.reset();
    task->pauseRequested = false;
    task->finishedAt.reset();
    task->cancelToken.reset();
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
    if (task->state == TransferState::Transferring) {
        cancel(id);
        return;
    }
    m_tasks.removeOne(task);
    notify();
}

void TransferManager::clearFinished()
{
    m_tasks.removeIf([](const TaskPtr &task) { return task->isFinished(); });
    notify();
}

void TransferManager::clearAll()
{
    cancelAll();
    m_tasks.clear();
    notify();
}

void TransferManager::refresh()
{
    notify();
    pump();
}

TransferManager::TaskPtr TransferManager::byId(const QString &id) const
{
    for (const TaskPtr &task : m_tasks) {
        if (task->id == id)
            return task;
    }
    return nullptr;
}

template<typename Pred>
QList<TransferManager::TaskPtr> TransferManager::where(Pred pred) const
{
    QList<TaskPtr> found;
    for (const TaskPtr &task : m_tasks) {
        if (pred(*task))
            found.append(task);
    }
    return found;
}

bool TransferManager::hasActive() const
{
    return std::any_of(m_tasks.cbegin(), m_tasks.cend(), [](const TaskPtr &t) { return t->isUnfinished(); });
}

QList<TransferManager::TaskPtr> TransferManager::active() const
{
    return where([](const TransferTask &t) {
        return t.state == TransferState::Transferring || t.state == TransferState::Waiting;
    });
}

QList<TransferManager::TaskPtr> TransferManager::paused() const
{
    return where([](const TransferTask &t) { return t.state == TransferState::Paused; });
}

QList<TransferManager::TaskPtr> TransferManager::finished() const
{
    return where([](const TransferTask &t) { return t.isFinished(); });
}

QList<TransferManager::TaskPtr> TransferManager::done() const
{
    return where([](const TransferTask &t) { return t.state == TransferState::Success; });
}

int TransferManager::finishedCount() const
{
    return int(done().size());
}

int TransferManager::failedCount() const
{
    return int(std::count_if(m_tasks.cbegin(), m_tasks.cend(),
                             [](const TaskPtr &t) { return t->state == TransferState::Failed; }));
}

qint64 TransferManager::transferredBytes() const
{
    qint64 sum = 0;
    for (const TaskPtr &task : m_tasks) {
        if (task->state == TransferState::Success)
            sum += task->size;
    }
    return sum;
}

namespace {

double speedOf(const QList<TransferManager::TaskPtr> &tasks, std::optional<TransferKind> kind)
{
    double sum = 0;
    for (const auto &task : tasks) {
        if (task->state == TransferState::Transferring && (!kind || task->kind == *kind))
            sum += task->speed;
    }
    return sum;
}

int stateRank(TransferState state)
{
    switch (state) {
    case TransferState::Transferring: return 0;
    case TransferState::Waiting: return 1;
    case TransferState::Paused: return 2;
    case TransferState::Failed: return 3;
    case TransferState::Canceled: return 4;
    case TransferState::Success: return 5;
    }
    return 6;
}

} // namespace

double TransferManager::downloadSpeed() const
{
    return speedOf(m_tasks, TransferKind::Download);
}

double TransferManager::uploadSpeed() const
{
    return speedOf(m_tasks, TransferKind::Upload);
}

double TransferManager::totalSpeed() const
{
    return speedOf(m_tasks, std::nullopt);
}

int TransferManager::downloadingCount() const
{
    return int(where([](const TransferTask &t) { return t.kind == TransferKind::Download && t.isUnfinished(); }).size());
}

int TransferManager::uploadingCount() const
{
    return int(where([](const TransferTask &t) { return t.kind == TransferKind::Upload && t.isUnfinished(); }).size());
}

QList<TransferManager::TaskPtr> TransferManager::sorted() const
{
    QList<TaskPtr> copy = m_tasks;
    std::sort(copy.begin(), copy.end(), [](const TaskPtr &a, const TaskPtr &b) {
        const int ra = stateRank(a->state);
        const int rb = stateRank(b->state);
        if (ra != rb)
            return ra < rb;
        return a->id > b->id; // as text: t9 before t10, t10 before t1
    });
    return copy;
}
