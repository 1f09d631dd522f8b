#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

class QObject;

/// A speed limit shared by every transfer going one way: a bucket of bytes filled at the limit's
/// rate, from which each reader or writer takes what it moves. Those who move at the same time
/// take turns in slices, so each gets an even share. Off (rate 0), everything is granted and no
/// clock is read.
class RateLimit final
{
    Q_DISABLE_COPY_MOVE(RateLimit)

public:
    using Clock = std::chrono::steady_clock;

    RateLimit() = default;

    /// Bytes per second; 0 turns the limit off. Takes effect at the next take().
    void setRate(qint64 bytesPerSecond);
    qint64 rate() const { return m_rate; }
    bool on() const { return m_rate > 0; }

    /// How many of `want` bytes may move now (all of them when off), taken from the bucket.
    qint64 take(qint64 want);
    /// How long until the bucket holds a slice again: when to come back after a short take().
    std::chrono::milliseconds wait() const;
    /// After a short take(): `again` runs once the bucket holds a slice (while `context` lives).
    /// `queued` is the mover's own flag: one call back at a time, however often it asks.
    void comeBack(bool &queued, QObject *context, std::function<void()> again) const;

    /// Counts one mover for as long as it lives: the slices are shared among those counted.
    class Mover
    {
        Q_DISABLE_COPY_MOVE(Mover)

    public:
        explicit Mover(RateLimit *limit);
        ~Mover();

    private:
        RateLimit *m_limit;
    };

private:
    /// What one take() may have: an even share of a tenth of a second's bytes.
    qint64 slice() const;
    void refill(Clock::time_point now);

    qint64 m_rate = 0;
    double m_tokens = 0;
    Clock::time_point m_filled{};
    int m_movers = 0;
};
