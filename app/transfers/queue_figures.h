#pragma once

#include "transfers/transfer_task.h"

#include <QList>

#include <memory>
#include <optional>

/// What the screens count and show of a queue's tasks: the lists by state, the counters, the
/// speeds, and the order of the transfer list. Pure functions of the tasks.
namespace QueueFigures {

using Tasks = QList<std::shared_ptr<TransferTask>>;

bool hasActive(const Tasks &tasks);
/// Running or waiting.
Tasks active(const Tasks &tasks);
Tasks paused(const Tasks &tasks);
/// Ended in any way (done, failed, canceled).
Tasks finished(const Tasks &tasks);
/// Done.
Tasks done(const Tasks &tasks);
int failedCount(const Tasks &tasks);
/// Bytes of the tasks done.
qint64 transferredBytes(const Tasks &tasks);
/// The running tasks' speeds added up (of one kind, or all).
double speed(const Tasks &tasks, std::optional<TransferKind> kind = std::nullopt);
/// Unfinished tasks of one kind.
int unfinishedCount(const Tasks &tasks, TransferKind kind);
/// Running first, then waiting, paused, failed, canceled and done; newest first within each.
Tasks sorted(Tasks tasks);

} // namespace QueueFigures
