#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class QMediaPlayer;

/// Watches one player from its source being set until it has loaded, failed or run out of time;
/// `finished` comes once. A child of the player.
class MediaStart final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Pending, Loaded, Failed, TimedOut };

    MediaStart(QMediaPlayer *player, std::chrono::milliseconds limit);
    /// A watch that goes with its player before an outcome still reports, so no waiter hangs.
    ~MediaStart() override;

    Outcome outcome() const { return m_outcome; }
    bool isDone() const { return m_outcome != Outcome::Pending; }
    const QString &errorText() const { return m_errorText; }

signals:
    void finished();

private:
    void finish(Outcome outcome);

    QTimer m_timer;
    Outcome m_outcome = Outcome::Pending;
    QString m_errorText;
};
