/*
 * Tracks the local file names that queued downloads will write to, and which task each remote file
 * is queued under for a given folder. Reservations sit in m_reserved as cleaned target keys, with
 * each task's own key kept in its reservedKey, so reserve, adopt and release stay paired through
 * that field. The source index holds weak pointers, so a task that has gone is simply not found.
 */
#include "transfers/local_targets.h"

#include "utils/local_names.h"
#include "utils/local_paths.h"

#include <QDir>
#include <QFileInfo>

QString LocalTargets::sourceKey(const QString &remotePath, const QString &localDir) const
{
    // The folder is cleaned and keyed the same way as reserved targets, so spellings of one folder
    // that clean to the same path give one source key.
    return remotePath + u'\n' + LocalNames::targetKey(QDir::cleanPath(localDir), m_windowsNames);
}

QString LocalTargets::targetKey(const QString &path) const
{
    return LocalNames::targetKey(QDir::cleanPath(path), m_windowsNames);
}

void LocalTargets::reserve(TransferTask &task, const QString &name, bool replace)
{
    // The task's previous reservation is dropped first, so choosing again never leaves a stale key
    // behind and the task can get its own old name back.
    if (!task.reservedKey.isEmpty())
        m_reserved.remove(task.reservedKey);
    // Tries the name itself first, then numbered forms for n = 1, 2, 3 and so on, until one is
    // neither reserved nor on disk.
    for (int n = 0;; ++n) {
        const QString candidate = n == 0 ? name : LocalNames::numbered(name, n, m_windowsNames);
        const QString path = LocalPaths::join(task.targetDir, candidate);
        const QString key = targetKey(path);
        // Another task's target, or a file the queue did not make: never written over.
        if (m_reserved.contains(key) || (QFileInfo::exists(path) && !(replace && n == 0)))
            continue;
        task.name = candidate;
        task.reservedKey = key;
        m_reserved.insert(key);
        return;
    }
}

void LocalTargets::adopt(TransferTask &task, const QString &name)
{
    if (!task.reservedKey.isEmpty())
        m_reserved.remove(task.reservedKey);
    task.name = name;
    task.reservedKey = targetKey(task.savedPath());
    m_reserved.insert(task.reservedKey);
}

void LocalTargets::release(const std::shared_ptr<TransferTask> &task)
{
    if (!task->reservedKey.isEmpty())
        m_reserved.remove(task->reservedKey);
    task->reservedKey.clear();
    if (task->kind == TransferKind::Download) {
        const QString key = sourceKey(task->sourcePath, task->targetDir);
        // The entry is removed only while it still points at this very task; a newer task queued
        // later for the same source keeps its entry.
        if (m_bySource.value(key).lock() == task)
            m_bySource.remove(key);
    }
}

std::shared_ptr<TransferTask> LocalTargets::queuedFor(const QString &remotePath, const QString &localDir) const
{
    return m_bySource.value(sourceKey(remotePath, localDir)).lock();
}

void LocalTargets::noteQueued(const QString &remotePath, const QString &localDir,
                              const std::shared_ptr<TransferTask> &task)
{
    m_bySource.insert(sourceKey(remotePath, localDir), task);
}
