#pragma once

#include "net/http_client.h"
#include "ui/theme/qov_theme.h"
#include "ui/video/video_screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class AlistApi;
class QLabel;
#include <QMediaPlayer>
class QStackedWidget;
class QToolButton;
class Spinner;
class VideoControls;
class VideoErrorView;
class VideoLoadingView;
class VideoTopBar;
class VideoSurface;

/// Streams a video from its preview link with its own controls: a start limited in time, two
/// automatic restarts with a fresh link, failures explained in plain words, the system's player
/// as a way out, and fullscreen of the main window.
class VideoPlayerScreen final : public VideoScreen
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kStartTimeout{25000};
    static constexpr std::chrono::milliseconds kHideDelay{3000};
    static constexpr int kAutomaticRetries = 2;
    static QList<double> kSpeeds();

    /// `api` may be absent (nobody logged in); it must outlive the screen.
    VideoPlayerScreen(QString path, QString name, qint64 size, AlistApi *api, const QovTheme &theme,
                      QWidget *parent = nullptr);
    ~VideoPlayerScreen() override;

    /// The limit of one start (tests shorten it); set before the screen is shown.
    void setStartTimeout(std::chrono::milliseconds limit) { m_startTimeout = limit; }
    /// What hands a link to the system (tests record instead of launching a player).
    void setShellOpener(std::function<bool(const QString &)> opener) { m_shellOpen = std::move(opener); }

    bool ready() const { return m_ready; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &status() const { return m_status; }
    int retryCount() const { return m_retries; }
    bool controlsVisible() const { return m_controlsVisible; }
    double speed() const { return m_speed; }
    double volume() const { return m_volume; }
    QMediaPlayer *player() const { return m_player; }
    bool isClosed() const { return m_closed; }

    void togglePlayPause();
    void seekBy(qint64 milliseconds);
    void seekTo(qint64 milliseconds);
    void setSpeed(double speed);
    void setVolume(double volume);
    void toggleFullscreen();
    /// "重新获取播放地址": a new start with a fresh link; the automatic retries stay used up.
    void restart();
    QCoro::Task<> openInSystemPlayer();
    /// The session ends: the client goes away, so playback stops and nothing asks it again.
    void releaseApi() override;
    /// Leaves fullscreen, stops the player and tells the owner to close the screen.
    void closeScreen();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildPlayerView();
    QCoro::Task<> start(bool forceRefresh, bool keepStatus);
    void fail(const QString &message);
    void install(QMediaPlayer *player);
    void dispose(QMediaPlayer *player);
    QMediaPlayer *createPlayer();
    void armHideTimer();
    void setControlsVisible(bool visible);
    void toast(const QString &text, std::chrono::milliseconds duration = std::chrono::seconds(3));
    void sync();
    void syncControls();
    bool playing() const;

    QString m_path;
    QString m_name;
    qint64 m_size;
    AlistApi *m_api;
    QovTheme m_theme;
    std::chrono::milliseconds m_startTimeout = kStartTimeout;
    std::function<bool(const QString &)> m_shellOpen;
    HttpClient m_probeClient{std::chrono::seconds(10)};

    QPointer<QMediaPlayer> m_player;
    bool m_ready = false;
    std::optional<QString> m_error;
    QString m_status;
    bool m_controlsVisible = true;
    double m_speed = 1.0;
    double m_volume = 1.0;
    int m_retries = 0;
    quint64 m_attempt = 0;
    bool m_started = false;
    bool m_closed = false;
    QTimer m_hideTimer;
    QTimer m_toastTimer;

    VideoTopBar *m_topBar = nullptr;
    QStackedWidget *m_content = nullptr;
    VideoLoadingView *m_loadingView = nullptr;
    VideoErrorView *m_errorView = nullptr;
    VideoSurface *m_surface = nullptr;
    QToolButton *m_bigPlay = nullptr;
    VideoControls *m_controls = nullptr;
    QLabel *m_toast = nullptr;
};
