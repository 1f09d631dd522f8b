#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;
class Spinner;

/// The player's bar along the bottom of the picture, over a dark gradient: position, seek
/// slider and duration; play/pause, ±10 s, volume, buffering, speed and fullscreen. It only
/// shows what it is told; the player screen connects the buttons.
class VideoControls final : public QWidget
{
    Q_OBJECT

public:
    explicit VideoControls(QWidget *parent = nullptr);

    /// The speed button's menu, one checkable entry per speed; a choice emits speedChosen().
    void offerSpeeds(const QList<double> &speeds);
    void showSpeed(double speed);
    void showVolume(double volume);
    void showPlaying(bool playing);
    void showFullscreen(bool fullscreen);
    /// Position and duration in milliseconds; the slider stays while the user drags it.
    void showTimes(qint64 position, qint64 duration);

    QLabel *position = nullptr;
    QSlider *seek = nullptr;
    QLabel *duration = nullptr;
    QToolButton *playPause = nullptr;
    QToolButton *back = nullptr;
    QToolButton *forward = nullptr;
    QSlider *volume = nullptr;
    Spinner *buffering = nullptr;
    QToolButton *speed = nullptr;
    QToolButton *fullscreen = nullptr;

signals:
    void speedChosen(double speed);

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// An icon button of the player: white icon, tooltip and accessible name alike, no focus (the
/// screen keeps the keyboard for its keys).
QToolButton *playerButton(const QString &icon, const QString &tip, int size, QWidget *parent);
