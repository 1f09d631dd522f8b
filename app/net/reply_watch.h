#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

/// Deletes a reply (or any QObject) later: a coroutine resumes inside the reply's own signals.
struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

/// Limits of one request, each off when zero.
struct ReplyLimits
{
    std::chrono::milliseconds connect{0}; ///< until the request has been sent
    std::chrono::milliseconds headers{0}; ///< from the request (or its body) sent to the headers
    std::chrono::milliseconds stall{0}; ///< silence between body chunks, either way
    qint64 maxBody = 0; ///< the most bytes of reply body read (fetch() only)
};

/// Which limit of a request ran out.
enum class RequestLimit { None, Connect, Headers, Stall, TooLarge };

/// The one timer of a request's phases. `arm` starts a phase with its limit (off when zero). In
/// the stall phase progress only notes its time; when the timer fires it measures the silence and
/// waits out the rest, so a busy transfer does not restart a timer for every chunk.
class PhaseTimer final
{
    Q_DISABLE_COPY_MOVE(PhaseTimer)

public:
    explicit PhaseTimer(std::function<void(RequestLimit)> expired);

    void arm(RequestLimit phase, std::chrono::milliseconds limit);
    void stop() { m_timer.stop(); }
    RequestLimit phase() const { return m_phase; }
    /// Notes a chunk (either way): the stall limit counts from here.
    void progress() { m_last = std::chrono::steady_clock::now(); }
    std::chrono::milliseconds sinceProgress() const;

private:
    QTimer m_timer;
    RequestLimit m_phase = RequestLimit::None;
    std::chrono::milliseconds m_limit{0};
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    std::function<void(RequestLimit)> m_expired;
};

/// Watches one reply's phases and aborts it when a phase overruns its limit; `expired()` tells
/// which one did. A child of the reply, so it goes with it.
class ReplyWatch final : public QObject
{
    Q_OBJECT

public:
    using Expired = RequestLimit;

    /// What the user is told when `limit` ended a request.
    static QString text(Expired limit);

    /// `uploadSize` > 0 watches the request body for stalls and starts the header wait only
    /// once that many body bytes were sent.
    ReplyWatch(QNetworkReply *reply, ReplyLimits limits, qint64 uploadSize = 0);

    Expired expired() const { return m_expired; }
    /// Restarts the stall limit (called for every chunk that arrives).
    void bodyProgress();
    /// The time since the previous chunk (or since the headers came).
    std::chrono::milliseconds sinceLastChunk() const;
    /// Ends the reply (queued) and reports `reason`.
    void expire(Expired reason);

private:
    QNetworkReply *m_reply;
    ReplyLimits m_limits;
    PhaseTimer m_phases;
    Expired m_expired = Expired::None;
    bool m_sending = false;
};
