#include "net/reply_watch.h"

ReplyWatch::ReplyWatch(QNetworkReply *reply, ReplyLimits limits, qint64 uploadSize)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
    , m_lastChunk(std::chrono::steady_clock::now())
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_phase == Expired::Stall) {
            // Chunks only note their time; the timer checks the silence when it fires.
            const auto silent = sinceLastChunk();
            if (silent < m_limits.stall) {
                m_timer.start(m_limits.stall - silent);
                return;
            }
        }
        expire(m_phase);
    });

    // A pooled connection emits no socketStartedConnecting(), so the connect phase starts now.
    arm(Expired::Connect, m_limits.connect);
    connect(reply, &QNetworkReply::socketStartedConnecting, this,
            [this] { arm(Expired::Connect, m_limits.connect); });
    if (uploadSize > 0) {
        // requestSent() comes with the headers, before the body: the body is watched for
        // stalls, and the header wait starts with its last byte.
        const auto sending = [this] {
            m_sending = true;
            m_lastChunk = std::chrono::steady_clock::now();
            arm(Expired::Stall, m_limits.stall);
        };
        connect(reply, &QNetworkReply::uploadProgress, this,
                [this, uploadSize, sending](qint64 sent, qint64) {
            if (m_phase != Expired::Connect && !m_sending)
                return;
            if (sent >= uploadSize) {
                m_sending = false;
                arm(Expired::Headers, m_limits.headers);
            } else if (m_sending) {
                m_lastChunk = std::chrono::steady_clock::now();
            } else {
                sending();
            }
        });
        connect(reply, &QNetworkReply::requestSent, this, [this, sending] {
            if (m_phase == Expired::Connect)
                sending();
        });
    } else {
        connect(reply, &QNetworkReply::requestSent, this,
                [this] { arm(Expired::Headers, m_limits.headers); });
    }
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (m_phase == Expired::Stall && !m_sending)
            return;
        m_sending = false;
        m_lastChunk = std::chrono::steady_clock::now();
        arm(Expired::Stall, m_limits.stall);
    });
    connect(reply, &QNetworkReply::finished, this, [this] { m_timer.stop(); });
}

void ReplyWatch::expire(Expired reason)
{
    // Queued: aborting emits finished(), and the awaiting coroutine may delete the reply.
    QMetaObject::invokeMethod(this, [this, reason] {
        if (!m_reply->isRunning())
            return; // it finished on its own in the meantime
        m_expired = reason;
        m_reply->abort();
    }, Qt::QueuedConnection);
}

void ReplyWatch::arm(Expired phase, std::chrono::milliseconds limit)
{
    m_phase = phase;
    if (limit.count() > 0)
        m_timer.start(limit);
    else
        m_timer.stop();
}

void ReplyWatch::bodyProgress()
{
    m_lastChunk = std::chrono::steady_clock::now();
}

std::chrono::milliseconds ReplyWatch::sinceLastChunk() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                 - m_lastChunk);
}
