/*
 * Builds the video player's bottom overlay: a timeline row (position, seek slider, duration) above
 * a row of buttons, painted over a shade that is clear at the top and dark at the foot. The show…
 * methods push the player's state into these widgets. The two sliders have their signals blocked
 * during those pushes, so an update is not reported back as a user's seek or volume change.
 * offerSpeeds builds the speed menu, and a pick comes back as speedChosen.
 */
#include "ui/video/video_controls.h"

#include "ui/theme/icons.h"
#include "ui/theme/qov_theme.h"
#include "ui/video/video_texts.h"
#include "ui/widgets/spinner.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QSlider *slider(QWidget *parent)
{
    // Both sliders share this look. NoFocus means clicking one never takes keyboard focus.
    auto *result = new QSlider(Qt::Horizontal, parent);
    result->setFocusPolicy(Qt::NoFocus);
    result->setCursor(Qt::PointingHandCursor);
    // The 12-pixel handle sits on a 4-pixel groove. The -4px vertical margin, (12 - 4) / 2,
    // centres it on the track.
    result->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; "
                       "border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: white; width: 12px; height: 12px; margin: -4px 0;"
                       " border-radius: 6px; }")
            .arg(QColor::fromRgba(QovTheme::kVideoTrack).name(QColor::HexArgb),
                 QColor::fromRgba(QovTheme::kBrandBlue).name()));
    return result;
}

QLabel *timeLabel(QWidget *parent)
{
    // "00:00" is shown until the first showTimes.
    auto *label = new QLabel(QStringLiteral("00:00"), parent);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 12px;"));
    return label;
}

/// Sets a button's icon only when it changes: position updates arrive many times a second.
void setIconOnce(QToolButton *button, const QString &name, int size)
{
    // The icon's name is kept in a dynamic property. A repeated name skips rendering and tinting
    // the icon again.
    if (button->property("iconName").toString() == name)
        return;
    button->setProperty("iconName", name);
    button->setIcon(Icons::icon(name, Qt::white, size));
}

} // namespace

QToolButton *playerButton(const QString &icon, const QString &tip, int size, QWidget *parent)
{
    // The tooltip is also the accessible name, and every button from here is white, borderless and
    // never takes focus.
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::icon(icon, Qt::white, size));
    button->setIconSize(QSize(size, size));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; color: white; padding: 4px; }"
                       "QToolButton:hover { background: %1; border-radius: 6px; }")
            .arg(QColor::fromRgba(QovTheme::kVideoHover).name(QColor::HexArgb)));
    return button;
}

VideoControls::VideoControls(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    // The 28-pixel top margin is part of the painted height, so the shade starts fading above the
    // timeline.
    column->setContentsMargins(14, 28, 14, 8);
    column->setSpacing(2);

    auto *timeline = new QHBoxLayout;
    timeline->setSpacing(10);
    position = timeLabel(this);
    position->setObjectName(QStringLiteral("playerPosition"));
    seek = slider(this);
    seek->setObjectName(QStringLiteral("playerSeek"));
    // A placeholder range until showTimes supplies the duration.
    seek->setRange(0, 1);
    duration = timeLabel(this);
    duration->setObjectName(QStringLiteral("playerDuration"));
    timeline->addWidget(position);
    timeline->addWidget(seek, 1);
    timeline->addWidget(duration);
    column->addLayout(timeline);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    //: tooltip of the video player's play button
    playPause = playerButton(QStringLiteral("play_arrow"), tr("播放"), 26, this);
    //: tooltip: jump back 10 seconds in the video
    back = playerButton(QStringLiteral("replay_10"), tr("后退 10 秒"), 22, this);
    //: tooltip: jump ahead 10 seconds in the video
    forward = playerButton(QStringLiteral("forward_10"), tr("前进 10 秒"), 22, this);
    auto *volumeIcon = new QLabel(this);
    volumeIcon->setPixmap(Icons::pixmap(QStringLiteral("volume_up"), Qt::white, 20));
    volumeIcon->setStyleSheet(QStringLiteral("background: transparent;"));
    volume = slider(this);
    volume->setObjectName(QStringLiteral("playerVolume"));
    // 0 to 100 matches showVolume, which scales a 0.0–1.0 volume by 100.
    volume->setRange(0, 100);
    volume->setFixedWidth(90);
    //: accessible name of the video player's volume slider
    volume->setAccessibleName(tr("音量"));
    buffering = new Spinner(16, Qt::white, this);
    speed = new QToolButton(this);
    speed->setObjectName(QStringLiteral("playerSpeed"));
    speed->setIcon(Icons::icon(QStringLiteral("speed"), Qt::white, 20));
    speed->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    //: the video player's playback speed menu (tooltip and accessible name)
    speed->setToolTip(tr("倍速"));
    speed->setAccessibleName(tr("倍速"));
    // InstantPopup opens the speed menu on a plain click, and the stylesheet below hides the menu
    // arrow.
    speed->setPopupMode(QToolButton::InstantPopup);
    speed->setFocusPolicy(Qt::NoFocus);
    speed->setCursor(Qt::PointingHandCursor);
    speed->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; color: white; padding: 4px;"
                       " font-size: 13px; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }"
                       "QToolButton:hover { background: %1; border-radius: 6px; }")
            .arg(QColor::fromRgba(QovTheme::kVideoHover).name(QColor::HexArgb)));
    //: tooltip; F is the key that does it too
    fullscreen = playerButton(QStringLiteral("fullscreen"), tr("全屏 (F)"), 24, this);
    buttons->addWidget(playPause);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addSpacing(6);
    buttons->addWidget(volumeIcon);
    buttons->addWidget(volume);
    // The stretch pushes the spinner, the speed button and the fullscreen button to the right
    // edge.
    buttons->addStretch(1);
    buttons->addWidget(buffering);
    buttons->addWidget(speed);
    buttons->addWidget(fullscreen);
    column->addLayout(buttons);
}

void VideoControls::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The shade runs vertically over the whole widget. Its top keeps the foot's RGB at alpha 0, so
    // the fade shows no grey band partway down.
    QLinearGradient shade(0, 0, 0, height());
    const QColor foot = QColor::fromRgba(QovTheme::kVideoShade);
    QColor top = foot;
    top.setAlpha(0);
    shade.setColorAt(0, top);
    shade.setColorAt(1, foot);
    painter.fillRect(rect(), shade);
}

void VideoControls::offerSpeeds(const QList<double> &speeds)
{
    auto *menu = new QMenu(speed);
    // An exclusive QActionGroup (its default) lets only one speed be checked at a time.
    auto *group = new QActionGroup(menu);
    for (double value : speeds) {
        QAction *action = menu->addAction(VideoTexts::speedLabel(value));
        action->setCheckable(true);
        // The speed travels as the action's data, so showSpeed can match it by number rather than
        // by label.
        action->setData(value);
        group->addAction(action);
        // `value` is captured by copy, so each action emits its own speed.
        connect(action, &QAction::triggered, this, [this, value] { emit speedChosen(value); });
    }
    // The checked item uses the light selection tint and brand blue whatever the theme.
    menu->setStyleSheet(
        QStringLiteral("QMenu::item:checked { background: %1; color: %2; }")
            .arg(QColor::fromRgba(QovTheme::kSelectionTint).name(), QColor::fromRgba(QovTheme::kBrandBlue).name()));
    speed->setMenu(menu);
}

void VideoControls::showSpeed(double value)
{
    speed->setText(VideoTexts::speedLabel(value));
    if (QMenu *menu = speed->menu()) {
        for (QAction *action : menu->actions())
            action->setChecked(qFuzzyCompare(action->data().toDouble(), value));
    }
}

void VideoControls::showVolume(double value)
{
    // With the blocker, setting the value emits no valueChanged. For example, 0.333 becomes 33.3
    // and rounds to 33.
    const QSignalBlocker quiet(volume);
    volume->setValue(int(std::lround(value * 100)));
}

void VideoControls::showPlaying(bool playing)
{
    //: tooltip of the video player's play/pause button: what pressing it does
    const QString tip = playing ? tr("暂停") : tr("播放");
    // The icon is only re-rendered when the state flips.
    setIconOnce(playPause, playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), 26);
    playPause->setToolTip(tip);
    playPause->setAccessibleName(tip);
}

void VideoControls::showFullscreen(bool active)
{
    setIconOnce(fullscreen, active ? QStringLiteral("fullscreen_exit") : QStringLiteral("fullscreen"), 24);
    //: tooltip; Esc and F are the keys that do it too
    const QString tip = active ? tr("退出全屏 (Esc)") : tr("全屏 (F)");
    fullscreen->setToolTip(tip);
    fullscreen->setAccessibleName(tip);
}

void VideoControls::showTimes(qint64 positionMs, qint64 durationMs)
{
    position->setText(VideoTexts::formatTime(positionMs));
    duration->setText(VideoTexts::formatTime(durationMs));
    // The labels follow playback even during a drag, but the handle is left under the user's
    // pointer until release.
    if (seek->isSliderDown())
        return;
    const QSignalBlocker quiet(seek);
    // max(1, …) keeps the range non-empty while the duration is still 0. A 95,000 ms video gives a
    // range of 0 to 95000, one step per millisecond.
    seek->setRange(0, int(std::max<qint64>(1, durationMs)));
    seek->setValue(int(positionMs));
}
