#pragma once

#include "transfers/transfer_task.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

/// The queue of one server and account on disk: every task that is not finished and the last
/// finished ones, so that a new session (after a logout, a quit, a crash or a reboot) finds them.
namespace QueueJournal {

using Tasks = QList<std::shared_ptr<TransferTask>>;

/// Finished tasks kept, the most recent first.
constexpr int kFinishedKept = 500;

/// The journal of `baseUrl` and `user` in the application's folder.
QString fileFor(const QString &baseUrl, const QString &user);

/// The tasks as the journal holds them: the unfinished ones and the last kFinishedKept finished.
QByteArray encode(const Tasks &tasks, const QString &baseUrl, const QString &user);

struct Read
{
    Tasks tasks;
    bool damaged = false; ///< not a journal, or another server's or account's
};
/// The tasks of a journal written for `baseUrl` and `user`: unfinished ones as they were (the
/// queue takes them back paused), ids as written.
Read decode(const QByteArray &bytes, const QString &baseUrl, const QString &user);

/// Replaces the journal at `path` in one step; false when it could not be written.
bool save(const QString &path, const Tasks &tasks, const QString &baseUrl, const QString &user);
/// The journal at `path`; none there is an empty queue. One that cannot be read is set aside as
/// "<path>.damaged" (replacing an older one) and never stops the start.
Read load(const QString &path, const QString &baseUrl, const QString &user);

} // namespace QueueJournal
