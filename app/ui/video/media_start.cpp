/*
 * Turns a player's status changes, its error signal and a one-shot timer into one outcome.
 * Whichever comes first wins: loaded media, an error, or the time limit. finish() records that
 * outcome, stops the timer and emits finished; any later event returns early in finish().
 */
#include "ui/video/media_start.h"

#include <QMediaPlayer>

MediaStart::MediaStart(QMediaPlayer *player, std::chrono::milliseconds limit)
    : QObject(player)
{
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            finish(Outcome::Loaded);
        else if (status == QMediaPlayer::InvalidMedia && m_errorText.isEmpty())
            m_errorText = QStringLiteral("InvalidMedia"); // the error signal usually follows
    });
    connect(player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        m_errorText = text;
        finish(Outcome::Failed);
    });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(Outcome::TimedOut); });
    m_timer.start(limit);
}

MediaStart::~MediaStart()
{
    // A watch that already has an outcome emits nothing here, because finish() returns early.
    finish(Outcome::Failed);
}

void MediaStart::finish(Outcome outcome)
{
    if (isDone())
        return;
    m_outcome = outcome;
    m_timer.stop();
    emit finished();
}
