#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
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
    std::chrono::milliseconds stall{0};   ///< silence between body chunks, either way
    qint64 maxBody = 0;                   ///< the most bytes of reply body read (fetch() only)
};

/// Watches one reply's phases and aborts it when a phase overruns its limit; `expired()` tells
/// which one did. A child of the reply, so it goes with it.
class ReplyWatch final : public QObject
{
    Q_OBJECT

public:
    enum class Expired { None, Connect, Headers, Stall, TooLarge };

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
    void arm(Expired phase, std::chrono::milliseconds limit);

    QNetworkReply *m_reply;
    ReplyLimits m_limits;
    QTimer m_timer;
    Expired m_phase = Expired::None;
    Expired m_expired = Expired::None;
    bool m_sending = false;
    std::chrono::steady_clock::time_point m_lastChunk;
};
