/*
 * Implements a byte bucket shared by everyone moving data one way. take() refills the bucket by
 * the time elapsed, then grants the smallest of the request, a per-mover slice and the whole bytes
 * held. wait() says when a slice will be there, and comeBack() schedules one retry at that time.
 * Mover objects count the concurrent users that the slice is divided among.
 */
#include "net/rate_limit.h"

#include <QTimer>

#include <algorithm>

namespace {

/// The bucket holds at most this much time's worth: a reader back from a pause does not burst.
constexpr double kBurstSeconds = 0.1;
/// Below this, a slice costs more in wake-ups than it shares.
constexpr qint64 kSmallestSlice = 4 * 1024;

} // namespace

void RateLimit::setRate(qint64 bytesPerSecond)
{
    const qint64 rate = std::max<qint64>(bytesPerSecond, 0);
    if (rate == m_rate)
        return;
    m_rate = rate;
    // A new rate starts from an empty bucket, timed from now.
    m_tokens = 0;
    m_filled = Clock::now();
}

qint64 RateLimit::slice() const
{
    const auto burst = qint64(m_rate * kBurstSeconds);
    // Example: 1,000,000 B/s gives a burst of 100,000; with 4 movers each slice is 25,000. The
    // floor is min(4096, burst), so at 20,000 B/s (burst 2,000) a lone mover still gets a
    // 2,000-byte slice.
    return std::max(burst / std::max(m_movers, 1), std::min(kSmallestSlice, std::max<qint64>(burst, 1)));
}

void RateLimit::refill(Clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(now - m_filled).count();
    m_filled = now;
    // The cap is at least one slice, so the bucket can always fill far enough for a full slice.
    m_tokens = std::min(m_tokens + seconds * double(m_rate), std::max(m_rate * kBurstSeconds, double(slice())));
}

qint64 RateLimit::take(qint64 want)
{
    if (m_rate <= 0 || want <= 0)
        return std::max<qint64>(want, 0);
    refill(Clock::now());
    // The fraction of a byte is dropped, so a bucket holding 0.7 grants nothing.
    const qint64 granted = std::min({want, slice(), qint64(m_tokens)});
    if (granted <= 0)
        return 0;
    m_tokens -= double(granted);
    return granted;
}

std::chrono::milliseconds RateLimit::wait() const
{
    if (m_rate <= 0)
        return std::chrono::milliseconds(0);
    const double missing = std::max(double(slice()) - m_tokens, 0.0);
    // The +1 keeps the retry from coming a moment early; the result is kept between 1 ms and 1 s.
    const auto ms = qint64(missing * 1000.0 / double(m_rate)) + 1;
    return std::chrono::milliseconds(std::clamp<qint64>(ms, 1, 1000));
}

void RateLimit::comeBack(bool &queued, QObject *context, std::function<void()> again) const
{
    // While a retry is pending, further calls do nothing; the flag is written by reference from
    // the timer, so it must outlive the context.
    if (std::exchange(queued, true))
        return;
    QTimer::singleShot(wait(), context, [&queued, again = std::move(again)] {
        queued = false;
        again();
    });
}

RateLimit::Mover::Mover(RateLimit *limit)
    : m_limit(limit)
{
    if (m_limit)
        ++m_limit->m_movers;
}

RateLimit::Mover::~Mover()
{
    if (m_limit)
        --m_limit->m_movers;
}
