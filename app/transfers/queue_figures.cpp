#include "transfers/queue_figures.h"

#include <algorithm>

namespace QueueFigures {

namespace {

template<typename Pred> Tasks where(const Tasks &tasks, Pred pred)
{
    Tasks found;
    for (const auto &task : tasks) {
        if (pred(*task))
            found.append(task);
    }
    return found;
}

int stateRank(TransferState state)
{
    switch (state) {
    case TransferState::Transferring:
        return 0;
    case TransferState::Waiting:
        return 1;
    case TransferState::Paused:
        return 2;
    case TransferState::Failed:
        return 3;
    case TransferState::Canceled:
        return 4;
    case TransferState::Success:
        return 5;
    }
    return 6;
}

} // namespace

bool hasActive(const Tasks &tasks)
{
    return std::any_of(tasks.cbegin(), tasks.cend(), [](const auto &t) { return t->isUnfinished(); });
}

Tasks active(const Tasks &tasks)
{
    return where(tasks, [](const TransferTask &t) {
        return t.state == TransferState::Transferring || t.state == TransferState::Waiting;
    });
}

Tasks paused(const Tasks &tasks)
{
    return where(tasks, [](const TransferTask &t) { return t.state == TransferState::Paused; });
}

Tasks finished(const Tasks &tasks)
{
    return where(tasks, [](const TransferTask &t) { return t.isFinished(); });
}

Tasks done(const Tasks &tasks)
{
    return where(tasks, [](const TransferTask &t) { return t.state == TransferState::Success; });
}

int failedCount(const Tasks &tasks)
{
    return int(
        std::count_if(tasks.cbegin(), tasks.cend(), [](const auto &t) { return t->state == TransferState::Failed; }));
}

qint64 transferredBytes(const Tasks &tasks)
{
    qint64 sum = 0;
    for (const auto &task : tasks) {
        if (task->state == TransferState::Success)
            sum += task->size;
    }
    return sum;
}

double speed(const Tasks &tasks, std::optional<TransferKind> kind)
{
    double sum = 0;
    for (const auto &task : tasks) {
        if (task->state == TransferState::Transferring && (!kind || task->kind == *kind))
            sum += task->speed;
    }
    return sum;
}

int unfinishedCount(const Tasks &tasks, TransferKind kind)
{
    return int(std::count_if(tasks.cbegin(), tasks.cend(),
                             [kind](const auto &t) { return t->kind == kind && t->isUnfinished(); }));
}

Tasks sorted(Tasks tasks)
{
    std::sort(tasks.begin(), tasks.end(), [](const auto &a, const auto &b) {
        const int ra = stateRank(a->state);
        const int rb = stateRank(b->state);
        if (ra != rb)
            return ra < rb;
        return a->id > b->id; // as text: t9 before t10, t10 before t1
    });
    return tasks;
}

} // namespace QueueFigures
