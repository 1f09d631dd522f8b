#pragma once

#include "transfers/transfer_task.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

/// The local names the queue's downloads write to: each task reserves its own, so two tasks
/// never write one file and no task writes over a file the queue did not make; and which task
/// a remote file is queued under for a folder, so a second click does not queue it twice.
class LocalTargets final
{
public:
    /// `windowsNames` is read at each call (the manager's setting, which tests change).
    explicit LocalTargets(const bool &windowsNames)
        : m_windowsNames(windowsNames)
    { }

    /// The first free local name for `name` in the task's folder becomes the task's: neither
    /// another task's target nor an existing file (unless `replace` allows the file of that
    /// very name).
    void reserve(TransferTask &task, const QString &name, bool replace = false);
    /// The task's file ended under `name` (its own was taken meanwhile): that is its target now.
    void adopt(TransferTask &task, const QString &name);
    /// The task's name is free again, and it is no longer the one queued for its remote file.
    void release(const std::shared_ptr<TransferTask> &task);

    /// The task queued for downloading `remotePath` into `localDir`, if it is still alive.
    std::shared_ptr<TransferTask> queuedFor(const QString &remotePath, const QString &localDir) const;
    void noteQueued(const QString &remotePath, const QString &localDir, const std::shared_ptr<TransferTask> &task);

private:
    QString sourceKey(const QString &remotePath, const QString &localDir) const;
    QString targetKey(const QString &path) const;

    const bool &m_windowsNames;
    QSet<QString> m_reserved;
    QHash<QString, std::weak_ptr<TransferTask>> m_bySource;
};
