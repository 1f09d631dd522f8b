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
        // Queued: aborting emits finished(), and the awaiting coroutine may delete the reply.
        const Expired phase = m_phase;
        QMetaObject::invokeMethod(this, [this, phase] {
            if (!m_reply->isRunning())
                return; // it finished on its own in the meantime
            m_expired = phase;
            m_reply->abort();
        }, Qt::QueuedConnection);
    });

    // A pooled connection emits no socketStartedConnecting(), so the connect phase starts now.
    arm(Expired::Connect, m_limits.connect);
    connect(reply, &QNetworkReply::socketStartedConnecting, this,
            [this] { arm(Expired::Connect, m_limits.connect); });
    if (uploadSize > 0) {
        // requestSent() comes with the headers, before the body: wait for the last byte.
        connect(reply, &QNetworkReply::uploadProgress, this, [this, uploadSize](qint64 sent, qint64) {
            if (sent >= uploadSize && m_phase == Expired::Connect)
                arm(Expired::Headers, m_limits.headers);
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            if (m_phase == Expired::Connect)
                m_timer.stop();
        });
    } else {
        connect(reply, &QNetworkReply::requestSent, this,
                [this] { arm(Expired::Headers, m_limits.headers); });
    }
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (m_phase == Expired::Stall)
            return;
        m_lastChunk = std::chrono::steady_clock::now();
        arm(Expired::Stall, m_limits.stall);
    });
    connect(reply, &QNetworkReply::finished, this, [this] { m_timer.stop(); });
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
