/*
 * Runs one video on screen. A stacked view shows a loading view, an error view or the video
 * surface, and sync() picks one from m_ready, m_error and m_status. showEvent() starts the first
 * attempt. start() gives VideoStart::run callbacks that make, drop and report on players, then
 * either install()s the loaded player or sends a failure to fail(), which restarts with a fresh
 * link up to kAutomaticRetries times. Each start takes a number from m_attempt, and a result whose
 * number is stale, or that arrives after m_closed, only lets its player go. Player signals drive
 * syncControls(), which redraws the overlay bar and big play button.
 */
#include "ui/video/video_player_screen.h"

#include "utils/fire_and_forget.h"
#include "models/errors.h"
#include "net/alist_api.h"
#include "net/web_link.h"
#include "platform/shell_execute.h"
#include "platform/window_fullscreen.h"
#include "ui/theme/icons.h"
#include "ui/video/video_controls.h"
#include "ui/video/video_start.h"
#include "ui/video/video_status_views.h"
#include "ui/widgets/spinner.h"
#include "ui/video/video_surface.h"
#include "ui/video/video_texts.h"

#include <QActionGroup>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoSink>

#include <algorithm>

// The entries of the speed button's menu; 1.0 matches the starting m_speed.
QList<double> VideoPlayerScreen::kSpeeds()
{
    return {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
}

// Ends with sync(): m_ready is false and there is no error, so the loading view shows an empty
// status until showEvent() starts loading. m_shellOpen starts as the system shell call and
// setShellOpener() can replace it.
VideoPlayerScreen::VideoPlayerScreen(QString path, QString name, qint64 size, AlistApi *api, const QovTheme &theme,
                                     QWidget *parent)
    : VideoScreen(parent)
    , m_path(std::move(path))
    , m_name(std::move(name))
    , m_size(size)
    , m_api(api)
    , m_theme(theme)
    , m_shellOpen(&ShellExecute::open)
{
    // Strong focus lets the screen receive Escape, F and Space in keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    // The title is the file name followed by its size suffix.
    m_topBar = new VideoTopBar(m_name + VideoTexts::sizeSuffix(m_size), m_theme, this);
    connect(m_topBar, &VideoTopBar::closeClicked, this, &VideoPlayerScreen::closeScreen);
    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("playerContent"));
    // Its own rule: the application's stylesheet and palette must not lighten the video's black.
    m_content->setStyleSheet(QStringLiteral("#playerContent { background: black; }"));
    m_loadingView = new VideoLoadingView(m_theme, this);
    m_errorView = new VideoErrorView(this);
    connect(m_errorView, &VideoErrorView::restartClicked, this, &VideoPlayerScreen::restart);
    connect(m_errorView, &VideoErrorView::systemPlayerClicked, this, [this] { fireAndForget(openInSystemPlayer()); });
    // sync() switches pages by widget pointer, so the order they are added in does not matter.
    m_content->addWidget(m_loadingView);
    m_content->addWidget(m_errorView);
    m_content->addWidget(buildPlayerView());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    layout->addWidget(m_content, 1);

    // The toast is a direct child outside the layout; toast() positions it by hand each time it is
    // shown.
    m_toast = new QLabel(this);
    m_toast->setObjectName(QStringLiteral("playerToast"));
    m_toast->setStyleSheet(
        QStringLiteral("background: %1; color: white; padding: 8px 16px; border-radius: 8px; font-size: 13px;")
            .arg(QovTheme::css(QovTheme::kVideoToast)));
    m_toast->hide();
    m_toastTimer.setSingleShot(true);
    connect(&m_toastTimer, &QTimer::timeout, m_toast, &QWidget::hide);

    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideDelay);
    // Runs kHideDelay after the last arm. A paused or hidden screen keeps its bar, because the
    // check is made when the timer fires.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (isVisible() && playing())
            setControlsVisible(false);
    });
    // Fullscreen can also change outside this screen, so every change re-syncs the top bar and the
    // fullscreen button.
    connect(&WindowFullscreen::instance(), &WindowFullscreen::activeChanged, this, &VideoPlayerScreen::sync);
    sync();
}

VideoPlayerScreen::~VideoPlayerScreen()
{
    // Coroutines resumed while the members go (the probe's reply, a player's start) end on this.
    m_closed = true;
    m_hideTimer.stop();
    // Players go before the surface whose sink they still feed (children go in creation order).
    const auto players = findChildren<QMediaPlayer *>(Qt::FindDirectChildrenOnly);
    for (QMediaPlayer *player : players)
        delete player;
}

QWidget *VideoPlayerScreen::buildPlayerView()
{
    // createPlayer() sends video to this surface's sink, so the surface must exist before any
    // start runs.
    m_surface = new VideoSurface(this);
    m_surface->setObjectName(QStringLiteral("playerSurface"));
    //: tooltip of the big play button over the video
    m_bigPlay = playerButton(QStringLiteral("play_arrow"), tr("播放"), 40, m_surface);
    // A 72 px square with a 36 px border radius draws as a circle.
    m_bigPlay->setFixedSize(72, 72);
    m_bigPlay->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 2px solid %2; border-radius: 36px; }"
                                            "QToolButton:hover { background: %3; }")
                                 .arg(QovTheme::css(QovTheme::kVideoBigPlay),
                                      QovTheme::css(QovTheme::kVideoBigPlayRing),
                                      QovTheme::css(QovTheme::kVideoBigPlayHover)));
    connect(m_bigPlay, &QToolButton::clicked, this, &VideoPlayerScreen::togglePlayPause);
    m_controls = new VideoControls(m_surface);
    m_surface->setOverlays(m_bigPlay, m_controls);
    // A tap toggles the bar. Showing it arms the hide timer, and hiding it leaves the timer alone.
    connect(m_surface, &VideoSurface::tapped, this, [this] {
        setControlsVisible(!m_controlsVisible);
        if (m_controlsVisible)
            armHideTimer();
    });
    connect(m_surface, &VideoSurface::pointerMoved, this, [this] {
        setControlsVisible(true);
        armHideTimer();
    });

    connect(m_controls->playPause, &QToolButton::clicked, this, &VideoPlayerScreen::togglePlayPause);
    // Steps are in milliseconds: back and forward move by 10 s.
    connect(m_controls->back, &QToolButton::clicked, this, [this] { seekBy(-10000); });
    connect(m_controls->forward, &QToolButton::clicked, this, [this] { seekBy(10000); });
    // sliderMoved fires only while the handle is dragged. Slider values go straight to seekTo() as
    // milliseconds.
    connect(m_controls->seek, &QSlider::sliderMoved, this, [this](int value) { seekTo(value); });
    connect(m_controls->seek, &QSlider::actionTriggered, this, [this](int action) {
        // A click on the groove moves by a page; the position follows the slider.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            seekTo(m_controls->seek->sliderPosition());
    });
    // The volume slider works in hundredths: m_volume 1.0 shows as 100, and a value of 40 sets
    // 0.4. It is set before the connection below, so this first value does not call setVolume().
    m_controls->volume->setValue(int(m_volume * 100));
    connect(m_controls->volume, &QSlider::valueChanged, this, [this](int value) { setVolume(value / 100.0); });
    connect(m_controls->fullscreen, &QToolButton::clicked, this, &VideoPlayerScreen::toggleFullscreen);

    m_controls->offerSpeeds(kSpeeds());
    connect(m_controls, &VideoControls::speedChosen, this, &VideoPlayerScreen::setSpeed);
    return m_surface;
}

// Only the first show starts loading. Every later show just takes the keyboard focus again.
void VideoPlayerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    if (!m_started) {
        m_started = true;
        fireAndForget(start(false, false));
    }
}

// forceRefresh asks the server for a fresh link instead of a cached one. keepStatus keeps the
// retry text that fail() put on the loading view.
QCoro::Task<> VideoPlayerScreen::start(bool forceRefresh, bool keepStatus)
{
    // Each call takes a new number. An older start that is still awaiting finds current() false
    // and ends without touching the screen.
    const quint64 attempt = ++m_attempt;
    m_error.reset();
    m_ready = false;
    // Without a client there is no link to ask for, so the error page shows straight away.
    if (!m_api) {
        m_error = tr("缺少播放地址，且未提供 API 客户端");
        sync();
        co_return;
    }
    // QPointer makes current() false once the screen is destroyed, even across the awaits below.
    const QPointer<VideoPlayerScreen> self(this);
    const auto current = [self, attempt] {
        return self && !self->m_closed && attempt == self->m_attempt;
    };
    // A retry keeps saying which retry it is until the fresh link is there.
    bool showStage = !keepStatus;
    VideoStart::Request request{m_api,
                                m_path,
                                forceRefresh,
                                m_startTimeout,
                                &m_probeClient,
                                [this] { return createPlayer(); },
                                [this](QMediaPlayer *player) { dispose(player); },
                                [this, showStage](const QString &stage) mutable {
                                    // With keepStatus, the first stage report is skipped and every
                                    // later one is shown. Example: on a retry, the link-fetch
                                    // stage leaves the retry text in place, and the parsing stage
                                    // then replaces it.
                                    if (showStage)
                                        m_status = stage;
                                    showStage = true;
                                    sync();
                                },
                                current};
    const VideoStart::Outcome outcome = co_await VideoStart::run(std::move(request));
    // A stale result only hands back its player, and only while the screen still exists and is
    // open. dispose() returns at once when no player was made.
    if (!current()) {
        if (self && !m_closed)
            dispose(outcome.player);
        co_return;
    }
    switch (outcome.kind) {
    case VideoStart::Outcome::Kind::Loaded:
        // The player has loaded and becomes the screen's player.
        install(outcome.player);
        break;
    case VideoStart::Outcome::Kind::LinkRefused:
        m_error = outcome.error; // a link the server will not give is not retried
        sync();
        break;
    // A player failure or timeout goes through fail(), which may start again.
    case VideoStart::Outcome::Kind::Failed:
        fail(outcome.error);
        break;
    case VideoStart::Outcome::Kind::Abandoned:
        break;
    }
}

// The player's parent is the screen, so the destructor finds it among the direct children.
QMediaPlayer *VideoPlayerScreen::createPlayer()
{
    auto *player = new QMediaPlayer(this);
    // Without an audio device some backends crash as soon as an output is attached.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        auto *audio = new QAudioOutput(player);
        // A new player starts at the volume the user has set.
        audio->setVolume(float(m_volume));
        player->setAudioOutput(audio);
    }
    player->setVideoOutput(m_surface->sink());
    return player;
}

// Volume and speed may have changed while this player was loading, so both are applied again here;
// the speed is set only here.
void VideoPlayerScreen::install(QMediaPlayer *player)
{
    if (player->audioOutput())
        player->audioOutput()->setVolume(float(m_volume));
    player->setPlaybackRate(m_speed);
    // A new player replaces one still installed; the same pointer being installed again is kept.
    if (m_player && m_player != player)
        dispose(m_player);
    m_player = player;
    // Every change in position, duration, state, status or rate redraws the controls.
    connect(player, &QMediaPlayer::positionChanged, this, &VideoPlayerScreen::syncControls);
    connect(player, &QMediaPlayer::durationChanged, this, &VideoPlayerScreen::syncControls);
    connect(player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayerScreen::syncControls);
    connect(player, &QMediaPlayer::mediaStatusChanged, this, &VideoPlayerScreen::syncControls);
    connect(player, &QMediaPlayer::playbackRateChanged, this, &VideoPlayerScreen::syncControls);
    m_ready = true;
    // A freshly loaded video shows its bar, which then hides kHideDelay after playback starts.
    setControlsVisible(true);
    sync();
    armHideTimer();
}

void VideoPlayerScreen::dispose(QMediaPlayer *player)
{
    if (!player)
        return;
    // Disconnecting first stops signals from the dying player from reaching syncControls() while
    // it waits for deletion.
    disconnect(player, nullptr, this, nullptr);
    // m_player is cleared now because deleteLater() runs later, and until then playing() and the
    // controls would still read the old player.
    if (player == m_player)
        m_player = nullptr;
    // Often called from inside the player's own signals: it goes once they have returned.
    player->deleteLater();
}

// Example with kAutomaticRetries 2: the first failure shows retry 1/2 and restarts with a fresh
// link, the second shows 2/2, and the third shows the message. Without a client there is no retry.
void VideoPlayerScreen::fail(const QString &message)
{
    if (m_closed)
        return;
    if (m_retries < kAutomaticRetries && m_api) {
        ++m_retries;
        m_error.reset();
        // Stays on screen until the fresh link is there.
        //: %1 is which automatic retry this is, %2 how many there are at most
        m_status = tr("播放失败，正在重试（%1/%2）…").arg(m_retries).arg(kAutomaticRetries);
        fireAndForget(start(true, true));
        return;
    }
    m_error = message;
    sync();
}

void VideoPlayerScreen::releaseApi()
{
    m_api = nullptr;
    // Later starts would reach start()'s missing-client check, because m_api is now null.
    ++m_attempt; // a start waiting for its link or its player ends without touching the screen
    m_retries = kAutomaticRetries;
    dispose(m_player);
    m_ready = false;
    m_error = tr("登录状态已失效，请重新登录");
    sync();
}

// m_retries is not reset, so automatic retries already spent are not given again.
void VideoPlayerScreen::restart()
{
    if (m_closed)
        return;
    fireAndForget(start(true, false));
}

bool VideoPlayerScreen::playing() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

// Does nothing until a player is installed. Pausing keeps the bar shown and stops its timer;
// playing arms the timer so the bar hides again.
void VideoPlayerScreen::togglePlayPause()
{
    if (!m_player || !m_ready)
        return;
    if (playing()) {
        m_player->pause();
        m_hideTimer.stop();
        setControlsVisible(true);
    } else {
        m_player->play();
        armHideTimer();
    }
}

void VideoPlayerScreen::seekBy(qint64 milliseconds)
{
    if (m_player)
        seekTo(m_player->position() + milliseconds);
}

void VideoPlayerScreen::seekTo(qint64 milliseconds)
{
    if (!m_player)
        return;
    // An unknown or zero duration gives an end of 1, so seeks clamp to 0..1 until the length is
    // known. Example: duration 60000 and seekBy(10000) at 55000 goes to 60000.
    const qint64 end = std::max<qint64>(1, m_player->duration());
    m_player->setPosition(std::clamp<qint64>(milliseconds, 0, end));
}

void VideoPlayerScreen::setSpeed(double speed)
{
    // Stored so that install() can apply it to a player that is still loading.
    m_speed = speed;
    if (m_player)
        m_player->setPlaybackRate(speed);
    syncControls();
}

void VideoPlayerScreen::setVolume(double volume)
{
    // Out-of-range values clamp: 1.3 becomes 1.0 and -0.2 becomes 0.0. Without an audio output,
    // only the stored value changes.
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_player && m_player->audioOutput())
        m_player->audioOutput()->setVolume(float(m_volume));
}

void VideoPlayerScreen::toggleFullscreen()
{
    WindowFullscreen &fullscreen = WindowFullscreen::instance();
    // enter() returns false when it cannot enter fullscreen; the screen then shows a 4 s toast
    // instead.
    if (fullscreen.active())
        fullscreen.exit();
    else if (!fullscreen.enter())
        toast(tr("无法进入全屏（未找到窗口句柄）"), std::chrono::seconds(4));
    // Shows or hides the top bar and updates the fullscreen button.
    sync();
}

// Asks for a fresh link of its own, separate from the link the embedded player uses.
QCoro::Task<> VideoPlayerScreen::openInSystemPlayer()
{
    if (!m_api) {
        toast(tr("没有可用的播放地址"));
        co_return;
    }
    const QPointer<VideoPlayerScreen> self(this);
    QString link;
    std::optional<QString> failure;
    try {
        link = co_await m_api->previewLink(m_path, true);
    } catch (const std::exception &error) {
        // The error text is kept and shown after the check below, because the screen may be gone
        // or closed when the await returns.
        failure = errorText(error);
    }
    if (!self || m_closed)
        co_return;
    if (failure) {
        toast(tr("获取播放地址失败：%1").arg(*failure));
        co_return;
    }
    // Only a web address goes to the shell: anything else could start a local program.
    if (!WebLink::isWeb(link)) {
        toast(tr("系统未能打开该链接"));
        co_return;
    }
    try {
        // The opener, whether the default or a replacement, may report failure by returning false
        // or by throwing; both end in a toast.
        if (!m_shellOpen(link))
            toast(tr("系统未能打开该链接"));
    } catch (const std::exception &error) {
        toast(tr("打开失败：%1").arg(errorText(error)));
    }
}

// A second call does nothing. closed() is emitted only after fullscreen is left and the player is
// stopped and let go.
void VideoPlayerScreen::closeScreen()
{
    if (m_closed)
        return;
    m_closed = true;
    m_hideTimer.stop();
    WindowFullscreen::instance().exit();
    if (m_player) {
        m_player->stop();
        dispose(m_player);
    }
    emit closed();
}

void VideoPlayerScreen::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // The first Escape leaves fullscreen, and Escape while windowed closes the player.
        if (WindowFullscreen::instance().active()) {
            WindowFullscreen::instance().exit();
            sync();
        } else {
            closeScreen();
        }
        return;
    case Qt::Key_F:
        toggleFullscreen();
        return;
    case Qt::Key_Space:
        togglePlayPause();
        return;
    default:
        // Other keys go to QWidget's default handling.
        QWidget::keyPressEvent(event);
    }
}

void VideoPlayerScreen::armHideTimer()
{
    m_hideTimer.start();
}

void VideoPlayerScreen::setControlsVisible(bool visible)
{
    m_controlsVisible = visible;
    syncControls();
}

void VideoPlayerScreen::toast(const QString &text, std::chrono::milliseconds duration)
{
    // Toasts are dropped while the screen is hidden or closed.
    if (!isVisible() || m_closed)
        return;
    m_toast->setText(text);
    m_toast->adjustSize();
    // Centred horizontally, 90 px above the bottom edge. Example: on an 800 px wide screen, a 200
    // px toast goes to x 300. A new toast restarts the timer with its own duration.
    m_toast->move((width() - m_toast->width()) / 2, height() - m_toast->height() - 90);
    m_toast->show();
    m_toast->raise();
    m_toastTimer.start(duration);
}

void VideoPlayerScreen::sync()
{
    m_topBar->setVisible(!WindowFullscreen::instance().active());
    // Priority order: a ready player shows the video, otherwise no error shows the loading view,
    // otherwise the error view.
    if (m_ready) {
        m_content->setCurrentWidget(m_surface);
    } else if (!m_error) {
        m_loadingView->setStatus(m_status);
        m_content->setCurrentWidget(m_loadingView);
    } else {
        m_errorView->setMessage(*m_error);
        m_content->setCurrentWidget(m_errorView);
    }
    syncControls();
}

// Pushes the whole state on every call, so any signal can call it in any order.
void VideoPlayerScreen::syncControls()
{
    m_controls->showFullscreen(WindowFullscreen::instance().active());
    m_controls->showSpeed(m_speed);
    m_controls->showVolume(m_volume);
    const bool isPlaying = playing();
    // The bar needs both a ready player and the user's choice to show it. The big play button
    // shows whenever a ready player is not playing.
    m_controls->setVisible(m_ready && m_controlsVisible);
    m_bigPlay->setVisible(m_ready && !isPlaying);
    m_controls->showPlaying(isPlaying);
    // Without a player, only the buttons are updated, and the times and buffering spinner keep
    // their last values.
    if (!m_player)
        return;
    const qint64 duration = std::max<qint64>(0, m_player->duration());
    // A negative duration shows as 0, and the position is clamped into 0..duration. Example:
    // position 70000 with duration 60000 shows 60000; with an unknown duration the position shows
    // as 0 or 1.
    m_controls->showTimes(std::clamp<qint64>(m_player->position(), 0, std::max<qint64>(1, duration)), duration);
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    // The spinner shows only while the media is buffering or stalled.
    m_controls->buffering->setVisible(status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::StalledMedia);
}
