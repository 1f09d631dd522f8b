/*
 * Collects dropped paths under one mutex and hands them out as raw UTF-16 pointers. take copies
 * the queued strings into heap strings kept in m_handedOut, then empties the queue, so the
 * pointers stay valid until the next take or freeHandedOut.
 */
#include "drop_queue.h"

#include <algorithm>

namespace qov {

void DropQueue::push(std::vector<std::u16string> paths, std::optional<DropPoint> at)
{
    // An empty drop changes neither the queue nor the last point.
    if (paths.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_lastPoint = at;
    for (auto &path : paths)
        m_queue.push_back(std::move(path));
}

std::optional<DropPoint> DropQueue::lastPoint()
{
    std::lock_guard lock(m_mutex);
    return m_lastPoint;
}

std::int32_t DropQueue::count()
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::int32_t>(m_queue.size());
}

std::int32_t DropQueue::take(const char16_t **out, std::int32_t max)
{
    // The previous batch is released before the lock is taken; m_handedOut is not guarded by the
    // mutex.
    freeHandedOut();
    std::lock_guard lock(m_mutex);
    if (!out || max <= 0)
        return 0;
    // With max 2 and five queued paths, k is 2 and the other three are lost at the clear below.
    const auto k = std::min<std::size_t>(static_cast<std::size_t>(max), m_queue.size());
    for (std::size_t i = 0; i < k; ++i) {
        auto copy = std::make_unique<std::u16string>(m_queue[i]);
        out[i] = copy->c_str();
        m_handedOut.push_back(std::move(copy));
    }
    m_queue.clear(); // entries beyond `max` are discarded
    return static_cast<std::int32_t>(k);
}

void DropQueue::freeHandedOut()
{
    m_handedOut.clear();
}

DropQueue &processDropQueue()
{
    // A function-local static, built on first use and shared by every caller in the process.
    static DropQueue queue;
    return queue;
}

} // namespace qov
