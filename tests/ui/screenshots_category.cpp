// Renders the type pages and the video player to PNG files for review:
// qov_screenshots_category <folder>.

#include "alist_test_server.h"
#include "screen_fixture.h"
#include "screenshot_run.h"
#include "state/app_state.h"
#include "storage/window_memory.h"
#include "ui/pages/category_page.h"
#include "ui/lists/thumbnail_loader.h"
#include "ui/theme/qov_theme.h"
#include "ui/video/video_player_screen.h"
#include "ui/theme/ui_font.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Drives the category pages and the video player against a local test server filled with demo
// data, and saves each screen as a PNG in the output folder, once per named theme. main logs one
// AppState in as admin and leaves a second one with no login, then builds each page fresh inside
// its own block, so each page is destroyed before the next one is built. save sizes a widget to
// 1280×800, shows it, waits the settle time and grabs it. themed applies a theme's palette and
// style sheet. Server faults (added latency or a 403) are added before a widget is built and
// cleared after its shot, so each one affects only that screen.
void save(QWidget &widget, const QString &folder, const QString &name, int settleMs = 350)
{
    widget.resize(1280, 800);
    widget.show();
    QTest::qWait(settleMs);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    qovtest::saveShot(widget.grab(), path);
}

void themed(QWidget &widget, const QovTheme &theme)
{
    widget.setPalette(theme.palette());
    widget.setStyleSheet(theme.styleSheet());
}

QString kindName(CategoryKind kind)
{
    // Maps a kind to the word used in file names. Document breaks out of the switch, and the
    // return after it gives the documents name for it and for any value outside the three cases.
    switch (kind) {
    case CategoryKind::Picture:
        return QStringLiteral("pictures");
    case CategoryKind::Video:
        return QStringLiteral("videos");
    case CategoryKind::Document:
        break;
    }
    return QStringLiteral("documents");
}

// Wraps the login in a coroutine of its own so that QCoro::waitFor can block main until it ends.
// config is taken by value, so the coroutine frame holds its own copy across the suspension.
QCoro::Task<> loginAs(AppState &state, ServerConfig config)
{
    co_await state.login(config);
}

} // namespace

int main(int argc, char **argv)
{
    qovtest::ScreenshotRun run(argc, argv);
    const QString &folder = run.folder();
    const QTemporaryDir &home = run.home;
    auto prefs = std::make_shared<PreferenceStore>(home.filePath(QStringLiteral("prefs.ini")));
    // The window-memory store is set up on the shared preferences before any page is built, and it
    // is detached at the end of main.
    QCoro::waitFor(WindowMemoryStore::init(prefs));

    const QString root = home.filePath(QStringLiteral("demo"));
    // The demo tree is written to disk first, then registered as the server's users and storages
    // before the server starts.
    qovtest::AlistTestServer::seedDemo(root);
    qovtest::AlistTestServer server;
    server.addDemoUsersAndStorages(root);
    server.start();

    // Both states share one preference store. loggedIn is signed in as admin and feeds the
    // scanning, wall and list shots; nobody never logs in and gives the empty pages.
    AppState loggedIn(ConfigStore(home.filePath(QStringLiteral("cfg.json"))), prefs);
    const ServerConfig admin{server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
    QCoro::waitFor(loginAs(loggedIn, admin));
    AppState nobody(ConfigStore(home.filePath(QStringLiteral("none.json"))), prefs);

    for (const auto &[themeName, theme] : qovtest::namedThemes()) {
        for (CategoryKind kind : {CategoryKind::Picture, CategoryKind::Video, CategoryKind::Document}) {
            // The first arg fills %1 with the kind and leaves %2, which the next arg fills as the
            // lowest marker left. For example, Video with a theme named light gives
            // category-videos-scanning-light.
            const QString name = QStringLiteral("category-%1-%2").arg(kindName(kind));
            {
                // Slow listings keep the walk visible with its counts.
                server.addFault(qovtest::Fault::latency(250).on(QString(), QStringLiteral("^/api/fs/list$")));
                CategoryPage page(loggedIn, kind, theme, {});
                themed(page, theme);
                // Each list call is held for 250 ms, and the settle time is 1200 ms instead of 350
                // ms, so the grab catches the page in the middle of its walk.
                save(page, folder, name.arg(QStringLiteral("scanning-") + themeName), 1200);
                server.clearFaults();
            }
            {
                CategoryPage page(nobody, kind, theme, {});
                themed(page, theme);
                save(page, folder, name.arg(QStringLiteral("empty-") + themeName));
            }
            {
                CategoryPage page(loggedIn, kind, theme, {});
                themed(page, theme);
                ThumbnailLoader thumbnails(home.filePath(QStringLiteral("thumbs")));
                page.setThumbnails(&thumbnails);
                page.resize(1280, 800);
                page.show();
                // Waits at most 20 s for the walk to end before any shot of the finished page.
                qovtest::waitOrFault([&page] { return !page.scanning(); }, 20000);
                if (kind == CategoryKind::Picture) {
                    // The wall, once the thumbnails on screen have come.
                    QTest::qWait(100);
                    qovtest::waitOrFault(
                        [&thumbnails] { return thumbnails.inFlight() == 0 && thumbnails.waiting() == 0; }, 20000);
                    save(page, folder, name.arg(QStringLiteral("wall-") + themeName));
                    // The picture page switches from the wall to the list here, so the list shot
                    // below is taken for every kind.
                    page.showWall(false);
                }
                save(page, folder, name.arg(QStringLiteral("list-") + themeName));
            }
        }

        const QString video = QStringLiteral("/影视库/宣传片.mp4");
        {
            // The file's get call is held for 3 s, far longer than save's 350 ms settle time, so
            // the player is grabbed while it is still loading.
            server.addFault(qovtest::Fault::latency(3000).on(QString(), QStringLiteral("^/api/fs/get$")));
            // 3 << 20 is 3,145,728 bytes, that is 3 MiB.
            VideoPlayerScreen player(video, QStringLiteral("宣传片.mp4"), 3 << 20, loggedIn.api(), theme);
            themed(player, theme);
            save(player, folder, QStringLiteral("player-loading-") + themeName);
            server.clearFaults();
        }
        {
            VideoPlayerScreen player(video, QStringLiteral("宣传片.mp4"), 3 << 20, loggedIn.api(), theme);
            themed(player, theme);
            player.resize(1280, 800);
            player.show();
            // Play is toggled only once the player is ready or has failed. Waiting for the
            // position to pass 1500 ms shows frames past the start, and the 100 ms settle keeps
            // the grab close to that moment.
            qovtest::waitOrFault([&player] { return player.ready() || player.error(); }, 20000);
            player.togglePlayPause();
            qovtest::waitOrFault([&player] { return player.player() && player.player()->position() > 1500; }, 10000);
            save(player, folder, QStringLiteral("player-playing-") + themeName, 100);
        }
        {
            // Every GET for an .mp4 answers 403, so the player has to end in its error state. The
            // wait below allows 30 s for that.
            server.addFault(qovtest::Fault::status(403).on(QStringLiteral("GET"), QStringLiteral("\\.mp4$")));
            VideoPlayerScreen player(video, QStringLiteral("宣传片.mp4"), 3 << 20, loggedIn.api(), theme);
            themed(player, theme);
            player.resize(1280, 800);
            player.show();
            qovtest::waitOrFault([&player] { return player.error().has_value(); }, 30000);
            save(player, folder, QStringLiteral("player-error-") + themeName);
            server.clearFaults();
        }
    }
    WindowMemoryStore::detach();
    // The exit code comes from screenResult, not from a fixed 0.
    return qovtest::screenResult();
}
