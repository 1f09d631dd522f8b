#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <mutex>

namespace qovtest::detail {

class StopSignal;

/// Speed caps on the file bodies the server sends and takes in, as a storage that limits each
/// connection (a cloud drive's links) or a slow line or disk behind the server does: one per
/// body (a connection carries one at a time) and one for all bodies together. Both off unless set.
class BodyPace
{
public:
    using Clock = std::chrono::steady_clock;

    /// Where one answer stands against the per-answer cap.
    struct Answer
    {
        Clock::time_point start = Clock::now();
        qint64 sent = 0;
    };

    /// Bytes per second; 0 for no cap.
    void setPerAnswer(qint64 bytesPerSecond) { m_perAnswer = bytesPerSecond; }
    void setTotal(qint64 bytesPerSecond) { m_total = bytesPerSecond; }
    qint64 perAnswer() const { return m_perAnswer; }
    qint64 total() const { return m_total; }

    /// Holds the caller until `bytes` more of `answer` may go; false when the server stops.
    bool wait(Answer &answer, qint64 bytes, StopSignal &stopping);

private:
    std::atomic<qint64> m_perAnswer = 0;
    std::atomic<qint64> m_total = 0;
    std::mutex m_mutex;
    /// When the shared line is free again.
    Clock::time_point m_lineFree{};
};

/// "20MB", "512K", "1G", "100000": bytes per second (K, M and G are powers of 1024; a trailing
/// B or "/s" is allowed); -1 when the text is not a size.
qint64 parseRate(const QString &text);

} // namespace qovtest::detail
