#pragma once

// The host's queue of paths dropped on the main window, handed to the application through the
// exports. No Qt and no Win32 here, so it builds and is tested everywhere.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qov {

/// Where in the main window a drop landed, in the window's own (device-independent) pixels.
struct DropPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class DropQueue
{
public:
    /// Appends dropped paths in order (from the window's thread), with the drop's place when known.
    void push(std::vector<std::u16string> paths, std::optional<DropPoint> at = std::nullopt);
    /// The place of the newest drop, when it was known.
    std::optional<DropPoint> lastPoint();
    std::int32_t count();
    /// Hands out up to `max` paths; the rest of the queue is discarded. The strings stay valid
    /// until the next take() or freeHandedOut().
    std::int32_t take(const char16_t **out, std::int32_t max);
    void freeHandedOut();

private:
    std::mutex m_mutex;
    std::vector<std::u16string> m_queue;
    std::optional<DropPoint> m_lastPoint;
    std::vector<std::unique_ptr<std::u16string>> m_handedOut; // touched by take/free only
};

/// The one queue of the process, behind the exports.
DropQueue &processDropQueue();

} // namespace qov
