#include "transfers/queue_figures.h"

#include <algorithm>
#include <vector>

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

/// A number ordered like the id's text ("t9" > "t10" > "t1"): the digits after "t" as base-11
/// places (digit + 1, so a shorter id sorts before its extensions); 0 when the id is not of
/// that form and must be compared as text.
quint64 idTextKey(const QString &id)
{
    constexpr int kPlaces = 15;
    if (id.size() < 2 || id.size() > kPlaces + 1 || id.front() != u't')
        return 0;
    quint64 key = 0;
    for (int i = 1; i <= kPlaces; ++i) {
        int place = 0;
        if (i < id.size()) {
            const char16_t c = id.at(i).unicode();
            if (c < u'0' || c > u'9')
                return 0;
            place = c - u'0' + 1;
        }
        key = key * 11 + quint64(place);
    }
    return key;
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
    // State rank, then the id as text, greater first ("t9" before "t10" before "t1"), computed
    // on integer keys: on a long queue, comparing ids as strings was the costliest part of a
    // redraw of the transfer list.
    struct Entry
    {
        int rank;
        quint64 key;
        const std::shared_ptr<TransferTask> *task;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(tasks.size()));
    for (const auto &task : tasks)
        entries.push_back({stateRank(task->state), idTextKey(task->id), &task});
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.key && b.key)
            return a.key > b.key;
        return (*a.task)->id > (*b.task)->id;
    });
    Tasks result;
    result.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries)
        result.append(*entry.task);
    return result;
}

} // namespace QueueFigures
