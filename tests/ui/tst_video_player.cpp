/*
 * Exercises the video player screen against a local test server that serves a real clip made by
 * ffmpeg and a file of random bytes. It checks the time and size labels, how component error texts
 * are explained, and playback and seeking. It also covers retries with fresh links after refused
 * or stalled streams, links that cannot be fetched or must not be opened, and keyboard fullscreen
 * handling. Each test starts with no faults, a fresh login and an empty request log, so the
 * request counts see only that test's own traffic.
 */
#include "api_fixture.h"

#include "platform/window_fullscreen.h"
#include "ui/video/video_player_screen.h"
#include "ui/video/video_texts.h"

#include <QAudioDevice>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace qovtest;

namespace {

/// A real H.264/AAC MP4 made by ffmpeg.
bool makeClip(const QString &path, int seconds)
{
    // The clip combines ffmpeg's test pattern at 320x240 and 25 fps with a 440 Hz tone, and its
    // index is moved to the front so playback can start before the whole file is read. Success
    // needs ffmpeg to finish within 60 s and exit with 0, so a timeout also counts as failure.
    QProcess ffmpeg;
    ffmpeg.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
                 {"-v",
                  "error",
                  "-y",
                  "-f",
                  "lavfi",
                  "-i",
                  QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(seconds),
                  "-f",
                  "lavfi",
                  "-i",
                  QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                  "-c:v",
                  "libx264",
                  "-pix_fmt",
                  "yuv420p",
                  "-c:a",
                  "aac",
                  "-movflags",
                  "+faststart",
                  path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

int countRequests(const AlistTestServer &server, const QString &path)
{
    // Each request on exactly that path adds one, the bool converting to 0 or 1; only requests
    // since the last clearRequests are seen.
    int count = 0;
    for (const RecordedRequest &request : server.requests())
        count += request.path == path;
    return count;
}

QString toastText(VideoPlayerScreen &screen)
{
    // Gives an empty string both when the toast label is absent and when it is hidden, so tests
    // can treat "no toast shown" as empty text.
    auto *toast = screen.findChild<QLabel *>(QStringLiteral("playerToast"));
    return toast && toast->isVisible() ? toast->text() : QString();
}

} // namespace

class TstVideoPlayer : public QObject
{
    Q_OBJECT

private:
    ApiFixture m_fixture;
    std::unique_ptr<AlistApi> m_api;

    std::unique_ptr<VideoPlayerScreen> screenFor(const QString &path, AlistApi *api)
    {
        // The display name is the last path section, so "/files/clip.mp4" gives "clip.mp4"; 3 <<
        // 20 is 3,145,728 bytes, and the fixed 800x500 size gives the screen a layout before it is
        // shown.
        auto screen =
            std::make_unique<VideoPlayerScreen>(path, path.section(u'/', -1), 3 << 20, api, QovTheme::darkTheme());
        screen->resize(800, 500);
        return screen;
    }

private slots:
    void initTestCase()
    {
        // Every playback test needs ffmpeg, so if it is missing the whole run stops here with a
        // clear message instead of failing later as a broken clip.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(), "ffmpeg is needed");
        QVERIFY(makeClip(m_fixture.local(QStringLiteral("/files/clip.mp4")), 8));
        // 200 KiB of random bytes under an .mp4 name gives a file that downloads but cannot be
        // decoded; the fixed seed 7 makes the bytes the same on every run.
        QByteArray noise(200 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(7);
        for (char &byte : noise)
            byte = char(generator.bounded(256));
        m_fixture.write(QStringLiteral("/files/noise.mp4"), noise);
    }
    void init()
    {
        // Faults are cleared before logging in so a fault left by an earlier test cannot break the
        // login; requests are cleared after it, so the login's own requests are never counted.
        m_fixture.server.clearFaults();
        m_api = m_fixture.loggedIn(QStringLiteral("admin")); // no links cached from an earlier test
        m_fixture.server.clearRequests();
    }

    void timeFormat_data()
    {
        // Rows show truncation rather than rounding: 187,400 ms is 187 s, shown as 03:07, and
        // 3,599,999 ms stays 59:59. They also cover the switch to an hours field at one hour and
        // hours that do not wrap at a day, so 360,000,000 ms is 100:00:00.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("59 s") << qint64(59'000) << "00:59";
        QTest::newRow("3:07") << qint64(187'400) << "03:07";
        QTest::newRow("just under an hour") << qint64(3'599'999) << "59:59";
        QTest::newRow("75 minutes") << qint64(75 * 60'000) << "1:15:00";
        QTest::newRow("1:02:09") << qint64(3'729'000) << "1:02:09";
        QTest::newRow("a day and more") << qint64(100) * 3'600'000 << "100:00:00";
    }
    void timeFormat()
    {
        QFETCH(qint64, ms);
        QTEST(VideoTexts::formatTime(ms), "text");
    }

    void labels_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        // Speeds keep at least one decimal. Sizes round to whole MB, so 512,000 bytes (about 0.49
        // MB) shows 0 and 2.6 MB shows 3, while a size of zero gives no suffix at all.
        QTest::newRow("0.5x") << VideoTexts::speedLabel(0.5) << "0.5x";
        QTest::newRow("0.75x") << VideoTexts::speedLabel(0.75) << "0.75x";
        QTest::newRow("normal speed keeps its decimal") << VideoTexts::speedLabel(1.0) << "1.0x";
        QTest::newRow("2.0x") << VideoTexts::speedLabel(2.0) << "2.0x";
        QTest::newRow("empty file shows no size") << VideoTexts::sizeSuffix(0) << "";
        QTest::newRow("under half a MB") << VideoTexts::sizeSuffix(500 * 1024) << "  0 MB";
        QTest::newRow("rounded") << VideoTexts::sizeSuffix(qint64(2.6 * 1048576)) << "  3 MB";
    }
    void labels()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(shown, expected);
    }

    void explanations_data()
    {
        QTest::addColumn<QString>("componentText");
        QTest::addColumn<int>("linkStatus"); // 0: the link did not answer
        QTest::addColumn<QString>("message");
        // The same component text yields different messages depending on what the link answered.
        // 403 and 404 get their own texts, while 206 means the link worked and the data itself
        // could not be decoded.
        const QString gst = QStringLiteral("Stream doesn't contain enough data.");
        QTest::newRow("refused link") << gst << 403 << VideoTexts::kForbidden();
        QTest::newRow("missing file") << gst << 404 << VideoTexts::kNotFound();
        QTest::newRow("answered but unreadable") << gst << 206 << VideoTexts::kNoDecoder();
        // With no link status the message comes from the component text itself: an HTTP 403 or a
        // decoder phrase in it picks a known message.
        QTest::newRow("status in the text") << "HTTP error 403 Forbidden" << 0 << VideoTexts::kForbidden();
        // A 500 status has no message of its own: a missing plugin still gives the decoder
        // message, and other text is kept after the leading class name and surrounding spaces are
        // removed.
        QTest::newRow("missing plugin") << "Missing plugin: video/x-h265" << 500 << VideoTexts::kNoDecoder();
        QTest::newRow("no decoder") << "No decoder available for type" << 0 << VideoTexts::kNoDecoder();
        QTest::newRow("server error keeps the text")
            << "Internal data stream error." << 500 << "Internal data stream error.";
        QTest::newRow("class name removed, trimmed")
            << "  QMediaPlayer. Could not open file " << 0 << "Could not open file";
    }
    void explanations()
    {
        QFETCH(QString, componentText);
        QFETCH(int, linkStatus);
        // A status of 0 in the table means the link gave no answer, and is passed as an empty
        // optional.
        const std::optional<int> status = linkStatus ? std::optional<int>(linkStatus) : std::nullopt;
        QTEST(VideoTexts::explainError(componentText, status), "message");
    }

    void realClipLoadsPlaysAndSeeks()
    {
        auto screen = screenFor(QStringLiteral("/files/clip.mp4"), m_api.get());
        screen->show();
        // The wait ends on either ready or error, so a failure stops it early and its text is
        // printed by the next check.
        QTRY_VERIFY_WITH_TIMEOUT(screen->ready() || screen->error(), 20000);
        QVERIFY2(screen->ready(), qPrintable(screen->error().value_or(QString())));
        QMediaPlayer *player = screen->player();
        // The 8-second clip's reported duration must land within a second of its length either
        // way.
        QTRY_VERIFY(player->duration() > 7000);
        QVERIFY(player->duration() < 9000);
        QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState); // starts paused
        // On a machine without audio outputs the player must be given no audio output at all.
        if (QMediaDevices::audioOutputs().isEmpty())
            QVERIFY(!player->audioOutput());
        // The duration label uses formatTime, so 8 s reads 00:08.
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("playerDuration"))->text(), QStringLiteral("00:08"));

        QTest::keyClick(screen.get(), Qt::Key_Space);
        QTRY_COMPARE(player->playbackState(), QMediaPlayer::PlayingState);
        // Space toggles play and pause; the position check shows that frames actually advance, not
        // just that the state changed.
        QTRY_VERIFY(player->position() > 300);
        // Position updates while playing do not keep the controls up.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->controlsVisible(), 5000);
        screen->seekTo(5000);
        QTRY_VERIFY(player->position() >= 4900);
        // Seeking back 10 s from about 5 s goes past the start, so the position ends near zero
        // rather than negative.
        screen->seekBy(-10000);
        QTRY_VERIFY(player->position() < 1500);
        QTest::keyClick(screen.get(), Qt::Key_Space);
        QTRY_COMPARE(player->playbackState(), QMediaPlayer::PausedState);
        // Pausing brings the controls back at once, and a speed change goes straight to the
        // player's rate; the good clip needed no retry.
        QVERIFY(screen->controlsVisible());
        screen->setSpeed(1.5);
        QCOMPARE(player->playbackRate(), 1.5);
        QCOMPARE(screen->retryCount(), 0);
    }

    void refusedLinkEndsAfterTwoFreshLinks()
    {
        // Every GET of the clip's link answers 403. The test expects the first link plus two fresh
        // ones, which means three link requests and three one-byte probes, before the refusal
        // becomes the error view.
        m_fixture.server.addFault(Fault::status(403).on(QStringLiteral("GET"), QStringLiteral("clip\\.mp4$")));
        auto screen = screenFor(QStringLiteral("/files/clip.mp4"), m_api.get());
        screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(screen->error(), 30000);
        QCOMPARE(*screen->error(), VideoTexts::kForbidden());
        QCOMPARE(screen->retryCount(), 2);
        QCOMPARE(countRequests(m_fixture.server, QStringLiteral("/api/fs/get")), 3);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("playerError"))->text(), VideoTexts::kForbidden());
        // The status came from asking the link itself for one byte, without credentials.
        int probes = 0;
        for (const RecordedRequest &request : m_fixture.server.requests()) {
            // A probe is recognised by a range of a single byte on the clip's path; each link is
            // probed once and none may carry the Authorization header.
            if (request.decodedPath.endsWith(u"clip.mp4") && request.header("Range") == "bytes=0-0") {
                QVERIFY(!request.hasHeader("Authorization"));
                ++probes;
            }
        }
        QCOMPARE(probes, 3);

        // The retries are used up: another try by hand fails straight into the error view.
        screen->restart();
        // restart clears the error at once. With no retries left, the one new link fails straight
        // back into the error, so the link request count rises only to four.
        QVERIFY(!screen->error());
        QTRY_VERIFY_WITH_TIMEOUT(screen->error(), 20000);
        QCOMPARE(*screen->error(), VideoTexts::kForbidden());
        QCOMPARE(countRequests(m_fixture.server, QStringLiteral("/api/fs/get")), 4);
    }

    void stalledStreamTimesOut()
    {
        // The 700 ms start timeout makes each attempt on the stalled stream fail quickly instead
        // of waiting on it. Both retries also time out, so the error is the timeout message after
        // three link requests.
        m_fixture.server.addFault(Fault::stall(0, 60000).on(QStringLiteral("GET"), QStringLiteral("clip\\.mp4$")));
        // Slow links, so that the retry text can be seen while the fresh one is fetched.
        m_fixture.server.addFault(Fault::latency(400).on(QStringLiteral("POST"), QStringLiteral("^/api/fs/get$")));
        auto screen = screenFor(QStringLiteral("/files/clip.mp4"), m_api.get());
        screen->setStartTimeout(std::chrono::milliseconds(700));
        screen->show();
        // The retry text stays until the fresh link is there.
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), QStringLiteral("播放失败，正在重试（1/2）…"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(screen->error(), 15000);
        QCOMPARE(*screen->error(), VideoTexts::kTimeout());
        QCOMPARE(countRequests(m_fixture.server, QStringLiteral("/api/fs/get")), 3);
        m_fixture.server.clearFaults();
    }

    void undecodableFileNamesTheDecoder()
    {
        // The random-byte file downloads normally, so its failure is reported as a missing decoder
        // rather than as a link problem.
        auto screen = screenFor(QStringLiteral("/files/noise.mp4"), m_api.get());
        screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(screen->error(), 30000);
        QCOMPARE(*screen->error(), VideoTexts::kNoDecoder());
    }

    void linkFailureIsNotRetried()
    {
        // A path the server does not have makes fetching the link itself fail. That is not
        // retried, so there is one link request, and the error keeps the link-failure prefix.
        auto screen = screenFor(QStringLiteral("/files/missing.mp4"), m_api.get());
        screen->show();
        QTRY_VERIFY(screen->error());
        QVERIFY2(screen->error()->startsWith(QStringLiteral("获取播放地址失败：")), qPrintable(*screen->error()));
        QCOMPARE(screen->retryCount(), 0);
        QCOMPARE(countRequests(m_fixture.server, QStringLiteral("/api/fs/get")), 1);
    }

    void withoutAnApiClient()
    {
        // With no API client and no link there is nothing to play, and asking for the system
        // player only shows a toast.
        auto screen = screenFor(QStringLiteral("/files/clip.mp4"), nullptr);
        screen->show();
        QTRY_COMPARE(screen->error().value_or(QString()), QStringLiteral("缺少播放地址，且未提供 API 客户端"));
        QCoro::waitFor(screen->openInSystemPlayer());
        QCOMPARE(toastText(*screen), QStringLiteral("没有可用的播放地址"));
    }

    void systemPlayerGetsOnlyWebLinks()
    {
        auto screen = screenFor(QStringLiteral("/files/clip.mp4"), m_api.get());
        QStringList opened;
        bool accept = true;
        // The shell opener records each link it is given and returns accept, so the test sees
        // exactly what would be opened and decides whether opening succeeds. A success shows no
        // toast; a refusal shows one.
        screen->setShellOpener([&](const QString &link) {
            opened << link;
            return accept;
        });
        screen->show();
        QCoro::waitFor(screen->openInSystemPlayer());
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().startsWith(m_fixture.server.url()));
        QVERIFY(toastText(*screen).isEmpty());
        accept = false;
        QCoro::waitFor(screen->openInSystemPlayer());
        QCOMPARE(toastText(*screen), QStringLiteral("系统未能打开该链接"));
    }

    // A storage that hands out a local file as the video's link: neither played nor passed on.
    void aLocalFileLinkIsNeitherPlayedNorOpened()
    {
        QTemporaryDir hostile;
        QVERIFY(makeClip(hostile.filePath(QStringLiteral("clip.mp4")), 2));
        // The added storage hands out a file: URL for its clip through the options' third field.
        // The screen must refuse it for playback, leaving no player, and for the system player,
        // where the opener is never called and a toast explains the refusal.
        m_fixture.server.addStorage(
            QStringLiteral("/hostile"), hostile.path(),
            StorageOptions{false, false, QUrl::fromLocalFile(hostile.filePath(QStringLiteral("clip.mp4"))).toString()});
        auto screen = screenFor(QStringLiteral("/hostile/clip.mp4"), m_api.get());
        QStringList opened;
        screen->setShellOpener([&](const QString &link) {
            opened << link;
            return true;
        });
        screen->show();
        QTRY_VERIFY(screen->error().has_value());
        QVERIFY2(screen->error()->contains(QStringLiteral("是 file: 链接")), qPrintable(*screen->error()));
        QVERIFY(!screen->ready());
        QCOMPARE(screen->player(), nullptr);
        QCoro::waitFor(screen->openInSystemPlayer());
        QCOMPARE(opened, QStringList());
        QVERIFY2(toastText(*screen).contains(QStringLiteral("不会打开它")), qPrintable(toastText(*screen)));
    }

    void escapeLeavesFullscreenThenCloses()
    {
        // The screen is a child of a real window so that fullscreen applies to that window, and
        // the window owns and deletes it; the geometry is recorded to check that it is restored.
        QWidget window;
        window.setWindowTitle(QStringLiteral("Nuvra网盘"));
        window.setGeometry(10, 10, 900, 600);
        auto *screen = new VideoPlayerScreen(QStringLiteral("/files/clip.mp4"), QStringLiteral("clip.mp4"), 0, nullptr,
                                             QovTheme::light(), &window);
        screen->resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();
        QSignalSpy closed(screen, &VideoPlayerScreen::closed);
        WindowFullscreen &fullscreen = WindowFullscreen::instance();

        // F enters fullscreen and hides the top bar. The first Escape only leaves fullscreen and
        // brings the bar back; only a second Escape emits closed.
        QTest::keyClick(screen, Qt::Key_F);
        QVERIFY(fullscreen.active());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("playerTopBar"))->isVisible());
        QTest::keyClick(screen, Qt::Key_Escape);
        QVERIFY(!fullscreen.active());
        QCOMPARE(closed.count(), 0);
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("playerTopBar"))->isVisible());
        QTest::keyClick(screen, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);

        // Closing while fullscreen gives the window back as it was.
        auto *again = new VideoPlayerScreen(QStringLiteral("/files/clip.mp4"), QStringLiteral("clip.mp4"), 0, nullptr,
                                            QovTheme::light(), &window);
        // Closing a screen that is still fullscreen must leave fullscreen itself. The window's
        // state and geometry change asynchronously, hence the polling checks.
        again->show();
        again->toggleFullscreen();
        QVERIFY(fullscreen.active());
        QTRY_VERIFY(window.isFullScreen());
        again->closeScreen();
        QVERIFY(!fullscreen.active());
        QTRY_COMPARE(window.geometry(), before);
    }
};

QTEST_MAIN(TstVideoPlayer)
#include "tst_video_player.moc"
