/*
 * Builds transfer queues for screen tests without moving any data. fillQueue enqueues one download
 * or upload per TaskLook on a TransferManager whose concurrency limit is zero, then overwrites
 * each new task's size, progress, state, speed and error with the look's values. TaskLook only
 * carries those values.
 */
#pragma once

#include "transfers/transfer_manager.h"

#include <QDateTime>

namespace qovtest {

/// A task's shown state, set directly on a queued task: the screens read nothing else.
struct TaskLook
{
    TaskLook(TransferKind kind, TransferState state, qint64 size = 0, qint64 transferred = 0, double speed = 0,
             const QString &error = {})
        : kind(kind)
        , state(state)
        , size(size)
        , transferred(transferred)
        , speed(speed)
        , error(error)
    { }

    TransferKind kind = TransferKind::Download;
    TransferState state = TransferState::Waiting;
    qint64 size = 0;
    qint64 transferred = 0;
    double speed = 0;
    QString error;
};

/// Queues one task per look on a manager that starts nothing (limit 0) and gives each the look.
inline void fillQueue(TransferManager &manager, const QList<TaskLook> &looks,
                      const QString &localDir = QStringLiteral("/home/ann/Downloads"))
{
    // With a limit of 0 no task starts, so nothing the manager does afterwards overwrites the
    // looks set below.
    manager.setMaxConcurrent(0);
    const QDateTime now = QDateTime::currentDateTime();
    int i = 0;
    for (const TaskLook &look : looks) {
        // The counter is bumped in either branch, so names are numbered by position across both
        // kinds: the third look is "-3" whether it is a download or an upload.
        const QString name = look.kind == TransferKind::Download ? QStringLiteral("报告-%1.pdf").arg(++i)
                                                                 : QStringLiteral("照片-%1.jpg").arg(++i);
        if (look.kind == TransferKind::Download)
            manager.enqueueDownload({{name, look.size}}, QStringLiteral("/files/docs"), localDir);
        else
            QCoro::waitFor(manager.enqueueUpload({localDir + u'/' + name}, QStringLiteral("/files/photos")));
        // The task just enqueued is taken as the last entry of tasks().
        TransferTask &task = *manager.tasks().last();
        task.size = look.size;
        task.transferred = look.transferred;
        task.state = look.state;
        task.speed = look.speed;
        if (!look.error.isEmpty())
            task.error = look.error;
        // Finished and paused tasks all get the same finishedAt, taken once before the loop.
        if (task.isFinished() || task.state == TransferState::Paused)
            task.finishedAt = now;
    }
    // A single refresh, after every task has been changed, makes the new values show.
    manager.refresh();
}

} // namespace qovtest
