/*
 * Runs a request through timed phases on one PhaseTimer: connect until the request is sent,
 * headers until reply metadata arrives, then stall while body bytes flow. The reply's signals move
 * the phase forward; with an upload body, a stall phase covers the sending before the header wait
 * begins. When a phase runs out, expire() aborts the reply from a queued call and records which
 * limit ended it. PhaseTimer keeps one single-shot timer and, in the stall phase, re-arms for the
 * remaining silence instead of restarting on every chunk.
 */
#include "net/reply_watch.h"

#include "net/direct_reply.h"

ReplyWatch::ReplyWatch(QNetworkReply *reply, ReplyLimits limits, qint64 uploadSize)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
    , m_phases([this](Expired limit) { expire(limit); })
{
    // A pooled connection emits no socketStartedConnecting(), so the connect phase starts now;
    // a request already written on a kept connection waits for its answer.
    const auto *direct = qobject_cast<const DirectReply *>(reply);
    // A DirectReply that has already written its request goes straight to waiting for headers.
    if (direct && direct->requestWritten())
        m_phases.arm(Expired::Headers, m_limits.headers);
    else
        m_phases.arm(Expired::Connect, m_limits.connect);
    connect(reply, &QNetworkReply::socketStartedConnecting, this,
            [this] { m_phases.arm(Expired::Connect, m_limits.connect); });
    if (uploadSize > 0) {
        // requestSent() comes with the headers, before the body: the body is watched for
        // stalls, and the header wait starts with its last byte.
        const auto sending = [this] {
            m_sending = true;
            m_phases.progress();
            m_phases.arm(Expired::Stall, m_limits.stall);
        };
        connect(reply, &QNetworkReply::uploadProgress, this, [this, uploadSize, sending](qint64 sent, qint64) {
            // Upload progress counts only while connecting or sending the body; reports after the
            // header wait has begun are ignored.
            if (m_phases.phase() != Expired::Connect && !m_sending)
                return;
            // The last body byte is sent: the sending stall ends and the header wait starts.
            if (sent >= uploadSize) {
                m_sending = false;
                m_phases.arm(Expired::Headers, m_limits.headers);
            } else if (m_sending) {
                m_phases.progress();
            } else {
                sending();
            }
        });
        // A requestSent while still connecting starts the sending phase even before any
        // uploadProgress.
        connect(reply, &QNetworkReply::requestSent, this, [this, sending] {
            if (m_phases.phase() == Expired::Connect)
                sending();
        });
    } else {
        connect(reply, &QNetworkReply::requestSent, this, [this] { m_phases.arm(Expired::Headers, m_limits.headers); });
    }
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        // Once the reply's stall phase runs, later metadata changes do not restart it; during an
        // upload's sending stall, the first metadata ends the body watch and starts the reply's.
        if (m_phases.phase() == Expired::Stall && !m_sending)
            return;
        m_sending = false;
        m_phases.progress();
        m_phases.arm(Expired::Stall, m_limits.stall);
    });
    // No timer runs after the reply finishes.
    connect(reply, &QNetworkReply::finished, this, [this] { m_phases.stop(); });
}

void ReplyWatch::expire(Expired reason)
{
    // Queued: aborting emits finished(), and the awaiting coroutine may delete the reply.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (!m_reply->isRunning())
                return; // it finished on its own in the meantime
            m_expired = reason;
            m_reply->abort();
        },
        Qt::QueuedConnection);
}

void ReplyWatch::bodyProgress()
{
    m_phases.progress();
}

std::chrono::milliseconds ReplyWatch::sinceLastChunk() const
{
    return m_phases.sinceProgress();
}

QString ReplyWatch::text(Expired limit)
{
    switch (limit) {
    case Expired::Connect:
        return tr("连接服务器超时");
    case Expired::Headers:
        return tr("等待服务器响应超时");
    case Expired::Stall:
        return tr("服务器响应中断超时");
    case Expired::TooLarge:
        return tr("服务器的响应过大");
    case Expired::None:
        break;
    }
    // None has no message and yields an empty string.
    return {};
}

PhaseTimer::PhaseTimer(std::function<void(RequestLimit)> expired)
    : m_expired(std::move(expired))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (m_phase == RequestLimit::Stall) {
            const auto silent = sinceProgress();
            // Example: with a 30 s limit, a timeout that finds the last chunk 12 s ago waits
            // another 18 s instead of expiring.
            if (silent < m_limit) {
                m_timer.start(m_limit - silent);
                return;
            }
        }
        m_expired(m_phase);
    });
}

void PhaseTimer::arm(RequestLimit phase, std::chrono::milliseconds limit)
{
    m_phase = phase;
    m_limit = limit;
    // A zero limit stops the timer, so the phase is recorded but has no deadline.
    if (limit.count() > 0)
        m_timer.start(limit);
    else
        m_timer.stop();
}

std::chrono::milliseconds PhaseTimer::sinceProgress() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_last);
}
