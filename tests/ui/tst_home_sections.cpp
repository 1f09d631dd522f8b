// Every section of the home page's rail with its real page, driven through a real AppState
// logged into the test server: the pages, the badges, the transfer panel over the files, the
// settings taking effect, and logging out from each section.

#include "alist_test_server.h"
#include "test_users.h"

#include "platform/window_fullscreen.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "storage/window_memory.h"
#include "ui/dialogs/full_preview_dialog.h"
#include "ui/pages/category_page.h"
#include "ui/pages/file_browser.h"
#include "ui/pages/home_bars.h"
#include "ui/pages/home_page.h"
#include "ui/pages/home_shortcuts.h"
#include "ui/pages/login_page.h"
#include "ui/pages/qov_app.h"
#include "ui/pages/root_view.h"
#include "ui/pages/section_pages.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/transfer_page.h"
#include "ui/pages/trash_page.h"
#include "ui/lists/file_table.h"
#include "ui/views/settings_tiles.h"
#include "ui/views/side_nav.h"
#include "ui/lists/thumbnail_loader.h"
#include "ui/lists/transfer_list_model.h"
#include "ui/lists/transfer_panel.h"
#include "ui/lists/trash_list_model.h"
#include "ui/video/video_player_screen.h"
#include "ui/widgets/feedback_overlay.h"
#include "ui/widgets/toggle_switch.h"
#include "screen_fixture.h"

#include <QCoroTask>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

using namespace qovtest;

namespace {

/// Records what the type pages hand over for opening.
class OpeningActions final : public HomeActions
{
public:
    using HomeActions::HomeActions;
    // Keeps the whole list as well as the index, so a test can check that the page handed over
    // every scanned picture (seven here) together with the position that was opened, and not just
    // the single item.
    void openPictures(const QList<FileItem> &items, int index) override
    {
        pictures = items;
        pictureIndex = index;
    }
    void openVideo(const FileItem &item) override { videos << item.name(); }
    void openDocument(const FileItem &item) override { documents << item.name(); }

    QList<FileItem> pictures;
    int pictureIndex = -1;
    QStringList videos;
    QStringList documents;
};

// Gives "none" for a null widget, so a QCOMPARE against an expected page name fails with a
// readable value instead of dereferencing null.
const char *className(QWidget *widget)
{
    return widget ? widget->metaObject()->className() : "none";
}

} // namespace

class TstHomeSections : public QObject
{
    Q_OBJECT

private:
    // One temporary root for the whole test case. The server's files, the redirected profile
    // folders, the preference file and the download target all sit under it and are removed along
    // with the object.
    QTemporaryDir m_home;
    AlistTestServer m_server;
    // Created once in initTestCase and handed to every AppState, QovApp and RootView below, so the
    // onboarding flag and every setting a test changes carry over to the tests after it.
    std::shared_ptr<PreferenceStore> m_prefs;

    void write(const QString &relative, const QByteArray &content)
    {
        // QVERIFY in a void helper only returns from the helper, so a failed write is reported but
        // the calling slot carries on.
        QVERIFY(qovtest::writeFile(m_home.filePath(QStringLiteral("files/") + relative), content));
    }
    void picture(const QString &relative, QColor color)
    {
        QVERIFY(qovtest::writePicture(m_home.filePath(QStringLiteral("files/") + relative), color));
    }
    // The same name and password as the user added in initTestCase, so every login through this
    // config is accepted by the server.
    ServerConfig adminConfig() const { return {m_server.url(), QStringLiteral("admin"), QStringLiteral("admin123")}; }
    std::unique_ptr<AppState> loggedIn() { return qovtest::signedInAsAdmin(m_home, m_server, m_prefs); }
    // Static wrapper so the helper's boolean result becomes a test failure where it is called.
    static void openAndWait(AppState &state, const QString &path) { QVERIFY(qovtest::openAndWait(state, path)); }
    /// A paused download, so the queue has a task without any transfer running.
    void queuePausedDownload(AppState &state)
    {
        // Queues one entry for docs/a.txt into the "dl" folder under the temporary root, then
        // pauses everything at once. The task stays in the queue and counts toward the Transfer
        // badge and the panel, but no bytes move while the test looks.
        state.transferManager()->enqueueDownload({{QStringLiteral("a.txt"), 1}}, QStringLiteral("/files/docs"),
                                                 m_home.filePath(QStringLiteral("dl")));
        state.transferManager()->pauseAll();
    }

private slots:
    void initTestCase()
    {
        // Redirected before any store is created, so settings, caches and window memory are
        // written under the temporary root and not into the real profile. The Windows and XDG
        // variables are both set so the lookups on either platform land there.
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        qputenv("LOCALAPPDATA", m_home.filePath(QStringLiteral("local")).toUtf8());
        qputenv("HOME", m_home.filePath(QStringLiteral("user")).toUtf8());
        qputenv("USERPROFILE", m_home.filePath(QStringLiteral("user")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        // The folder HOME points to is created up front, because nothing else here makes it.
        QDir().mkpath(m_home.filePath(QStringLiteral("user")));
        write(QStringLiteral("docs/a.txt"), "a");
        write(QStringLiteral("docs/notes.md"), "# notes");
        // 2048 bytes, so the video is a real file of some size and not an empty one.
        write(QStringLiteral("media/clip.mp4"), QByteArray(2048, 'v'));
        // Three pictures here and four more in "later" make seven pictures in total, the count the
        // Pictures page is expected to find. Each file gets a different hue, so no two pictures
        // are alike.
        for (int i = 0; i < 3; ++i)
            picture(QStringLiteral("pics/p%1.png").arg(i), QColor::fromHsv(i * 90, 200, 200));
        for (int i = 0; i < 4; ++i)
            picture(QStringLiteral("later/q%1.png").arg(i), QColor::fromHsv(i * 60, 200, 200));
        // Thumbnails are switched on for this storage, so the server can answer the thumbnail
        // requests that settingsTakeEffect counts.
        StorageOptions options;
        options.thumbnails = true;
        m_server.addStorage(QStringLiteral("/files"), m_home.filePath(QStringLiteral("files")), options);
        m_server.addUser(makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
        QVERIFY(m_server.start());
        m_prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("prefs.ini")));
        m_prefs->setBoolean(QStringLiteral("onboarding.done"), true);
        // Both stores are built once over the shared preferences, before any test runs; later
        // SettingsStore::instance() calls read this one, and cleanupTestCase detaches the window
        // memory again.
        QCoro::waitFor(SettingsStore::create(m_prefs));
        QCoro::waitFor(WindowMemoryStore::init(m_prefs));
    }
    void cleanupTestCase() { WindowMemoryStore::detach(); }

    // Each row is a rail section and the class name of the page it must show; the three type
    // sections share CategoryPage.
    void railShowsEachSectionsPage_data()
    {
        QTest::addColumn<HomeSection>("section");
        QTest::addColumn<QString>("page");
        QTest::newRow("transfer") << HomeSection::Transfer << QStringLiteral("TransferPage");
        QTest::newRow("trash") << HomeSection::Trash << QStringLiteral("TrashPage");
        QTest::newRow("settings") << HomeSection::Settings << QStringLiteral("SettingsPage");
        QTest::newRow("pictures") << HomeSection::Pictures << QStringLiteral("CategoryPage");
        QTest::newRow("videos") << HomeSection::Videos << QStringLiteral("CategoryPage");
        QTest::newRow("docs") << HomeSection::Docs << QStringLiteral("CategoryPage");
    }
    void railShowsEachSectionsPage()
    {
        QFETCH(HomeSection, section);
        QFETCH(QString, page);
        auto state = loggedIn();
        HomePage home(*state, QovTheme::light());
        home.resize(1200, 800);
        home.show();
        SideNav *rail = home.sideNav();
        // The paused task and one trash entry are set up before the click, so both badges have a
        // count of 1 whichever section the row opens.
        queuePausedDownload(*state);
        state->trashService()->saveIndex(
            {TrashEntry{QStringLiteral("/files/old.txt"), QStringLiteral("old.txt"), 3, false, 1, std::nullopt}});
        state->notify();

        QTest::mouseClick(rail->button(section), Qt::LeftButton);
        QCOMPARE(state->section(), section);
        // className gives a const char*, so the expected name is turned into Latin-1 bytes for the
        // comparison.
        QCOMPARE(className(home.sectionPage()), page.toLatin1());
        QVERIFY(home.sectionPage()->isVisible());
        QVERIFY(rail->button(section)->active());
        // The badges keep counting while another section is shown.
        QCOMPARE(rail->button(HomeSection::Transfer)->badge(), 1);
        QCOMPARE(rail->button(HomeSection::Trash)->badge(), 1);
        // categoryKindOf gives a value only for the type sections. For those the scan has to
        // finish with at least one result, which the files written in initTestCase provide for
        // pictures, videos and documents.
        if (const auto kind = categoryKindOf(section)) {
            auto *category = qobject_cast<CategoryPage *>(home.sectionPage());
            QCOMPARE(category->profile().kind, *kind);
            QTRY_VERIFY(!category->scanning());
            QVERIFY(category->results().has_value());
            QVERIFY(!category->results()->isEmpty());
        }
        if (auto *trash = qobject_cast<TrashPage *>(home.sectionPage()))
            QCOMPARE(trash->model()->rowCount(), 1);
        if (auto *transfer = qobject_cast<TransferPage *>(home.sectionPage()))
            QCOMPARE(transfer->model()->rowCount(), 1);

        // Back to the files and in again: a fresh page (filters, scans start anew).
        const QPointer<QWidget> first = home.sectionPage();
        state->goSection(HomeSection::Files);
        QCOMPARE(home.sectionPage(), home.browser());
        state->goSection(section);
        QTRY_VERIFY(!first);
        QCOMPARE(className(home.sectionPage()), page.toLatin1());
        // Drops the paused task before this row's AppState is destroyed.
        state->transferManager()->cancelAll();
    }

    void typePagesKeepTheirPlaceAndOpenThroughTheActions()
    {
        auto state = loggedIn();
        // HomePage takes ownership of the actions; the raw pointer is kept so the test can read
        // what was recorded.
        auto actions = std::make_unique<OpeningActions>(*state);
        OpeningActions *opened = actions.get();
        HomePage home(*state, QovTheme::light(), std::move(actions));
        home.resize(1200, 800);
        home.show();

        state->goSection(HomeSection::Pictures);
        auto *page = qobject_cast<CategoryPage *>(home.sectionPage());
        QVERIFY(page);
        QTRY_VERIFY(!page->scanning());
        // 7 is the three pictures in pics plus the four in later.
        QCOMPARE(page->results()->size(), 7);
        // Opening the third result must hand over all seven pictures with index 2, so the viewer
        // can step through the rest.
        page->open(page->results()->at(2));
        QCOMPARE(opened->pictures.size(), 7);
        QCOMPARE(opened->pictureIndex, 2);

        // Between the type sections the page stays and scans for the new kind.
        const quint64 generation = page->generation();
        state->goSection(HomeSection::Videos);
        QCOMPARE(home.sectionPage(), page);
        QCOMPARE(page->profile().kind, CategoryKind::Video);
        QVERIFY(page->generation() > generation);
        QTRY_VERIFY(!page->scanning());
        // The only video is media/clip.mp4.
        QCOMPARE(page->results()->size(), 1);
        page->open(page->results()->first());
        QCOMPARE(opened->videos, QStringList{QStringLiteral("/files/media/clip.mp4")});

        state->goSection(HomeSection::Docs);
        QTRY_VERIFY(!page->scanning());
        // The two documents are a.txt and notes.md. Their order is not fixed, so the check below
        // only tests the folder prefix.
        QCOMPARE(page->results()->size(), 2);
        page->open(page->results()->first());
        QCOMPARE(opened->documents.size(), 1);
        QVERIFY(opened->documents.first().startsWith(QStringLiteral("/files/docs/")));

        // Esc over a preview closes the preview; the section behind it stays.
        QTRY_VERIFY(home.shortcuts()->installed());
        // The dialog is parented to the home page. The QPointer lets the delete at the end do
        // nothing harmful if the dialog is already gone.
        const QPointer<FullPreviewDialog> dialog(new FullPreviewDialog(
            new QLabel(QStringLiteral("preview")), QovTheme::light(), &home, WindowFullscreen::instance()));
        dialog->open();
        // The first Esc goes to the dialog and only closes it. The second Esc, sent to the home
        // page, leaves Docs for Files.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(state->section(), HomeSection::Docs);
        QCOMPARE(home.sectionPage(), page);
        QTest::keyClick(&home, Qt::Key_Escape);
        QCOMPARE(state->section(), HomeSection::Files);
        delete dialog.data();
    }

    void messageBarsReachTheOverlay()
    {
        auto state = loggedIn();
        HomePage home(*state, QovTheme::light());
        home.resize(1200, 800);
        home.show();
        // An entry whose batch folder is not on the server: the restore fails.
        state->trashService()->saveIndex(
            {TrashEntry{QStringLiteral("/files/gone.txt"), QStringLiteral("gone.txt"), 3, false, 1, std::nullopt}});
        state->goSection(HomeSection::Trash);
        auto *trash = qobject_cast<TrashPage *>(home.sectionPage());
        QVERIFY(trash);
        QCOMPARE(trash->model()->rowCount(), 1);
        // waitFor runs the restore to its end, so the failure has already reached the overlay when
        // the message is checked.
        QCoro::waitFor(trash->restore(*trash->model()->entryAt(0)));
        // The failure message must appear on the window's single shared overlay; the check below
        // makes sure no page created an overlay of its own.
        FeedbackOverlay *overlay = FeedbackOverlay::of(&home);
        QCOMPARE(overlay->message(), QStringLiteral("还原失败：原位置不可用"));
        QCOMPARE(home.window()->findChildren<FeedbackOverlay *>().size(), 1);

        // A type page whose session ended says so instead of opening.
        state->goSection(HomeSection::Docs);
        auto *docs = qobject_cast<CategoryPage *>(home.sectionPage());
        QTRY_VERIFY(!docs->scanning());
        const FileItem file = docs->results()->first();
        // The file is taken before logout. The page is looked up again after goSection, because
        // the earlier pointer may no longer be the shown page. Opening the file then has no client
        // and shows the session-ended message.
        QCoro::waitFor(state->logout());
        QVERIFY(!state->api());
        state->goSection(HomeSection::Docs);
        docs = qobject_cast<CategoryPage *>(home.sectionPage());
        QVERIFY(docs);
        docs->open(file);
        QCOMPARE(overlay->message(), QStringLiteral("登录状态已失效，请重新登录"));
    }

    void transferPanelFloatsOverTheFileList()
    {
        auto state = loggedIn();
        HomePage home(*state, QovTheme::light());
        home.resize(1200, 800);
        home.show();
        TransferPanel *panel = home.transferPanel();
        QVERIFY(panel);
        QVERIFY(!panel->isVisible()); // nothing queued yet

        queuePausedDownload(*state);
        QTRY_VERIFY(panel->isVisible());
        FileTable *table = home.browser()->table();
        // The panel is a child of the file table, so it floats over the rows and moves with the
        // table.
        QCOMPARE(panel->parentWidget(), table);
        // Bottom-right corner, 16 in from both edges, above the rows and clear of the status bar.
        QCOMPARE(panel->geometry().right(), table->width() - 16 - 1);
        QCOMPARE(panel->geometry().bottom(), table->height() - 16 - 1);
        // The panel's bottom edge, mapped into home coordinates, must not pass the top of the
        // status bar.
        QVERIFY(panel->mapTo(&home, QPoint(0, panel->height())).y()
                <= home.browser()->statusBar()->mapTo(&home, QPoint()).y());
        home.resize(1000, 700);
        // QTRY, because the panel moves only after the resize event has been handled.
        QTRY_COMPARE(panel->geometry().right(), table->width() - 16 - 1);

        QVERIFY(panel->openAllLink()->isVisible());
        QTest::mouseClick(panel->openAllLink(), Qt::LeftButton);
        QCOMPARE(state->section(), HomeSection::Transfer);
        QVERIFY(qobject_cast<TransferPage *>(home.sectionPage()));
        // The panel is shown only over the file list, so it hides while the Transfer page is up
        // and comes back with Files.
        QVERIFY(!panel->isVisible()); // only over the files
        state->goSection(HomeSection::Files);
        QTRY_VERIFY(panel->isVisible());
        // With the queue emptied, the panel hides even over the files.
        state->transferManager()->clearAll();
        QTRY_VERIFY(!panel->isVisible());
    }

    void settingsTakeEffect()
    {
        // A thumbnail cache of its own: the pictures page of an earlier test filled the shared one.
        const QByteArray sharedCache = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", m_home.filePath(QStringLiteral("local-settings")).toUtf8());
        // The guard puts back the shared cache path even when a QVERIFY returns early from this
        // slot.
        const auto restore = qScopeGuard([sharedCache] { qputenv("LOCALAPPDATA", sharedCache); });
        auto state = loggedIn();
        HomePage home(*state, QovTheme::light());
        home.resize(1200, 800);
        home.show();
        // Grid mode paints tiles that ask for thumbnails, which is what the loader counts below.
        state->setViewMode(ViewMode::Grid);
        ThumbnailLoader *loader = home.thumbnails();

        // Thumbnails off on the settings page: the next folder shows icon tiles, asks nothing.
        state->goSection(HomeSection::Settings);
        auto *settings = qobject_cast<SettingsPage *>(home.sectionPage());
        QVERIFY(settings);
        QVERIFY(settings->switchFor(QStringLiteral("showThumbs"))->isChecked());
        QTest::mouseClick(settings->switchFor(QStringLiteral("showThumbs")), Qt::LeftButton);
        QVERIFY(!SettingsStore::instance()->showThumbs());
        state->goSection(HomeSection::Files);
        openAndWait(*state, QStringLiteral("/files/pics"));
        // The repaint makes the tiles paint now. The wait gives any thumbnail request time to
        // start, so a zero count means none was made.
        home.browser()->table()->gridView()->viewport()->repaint();
        QTest::qWait(300); // a tile that wanted its picture would have asked by now
        QCOMPARE(loader->networkRequests(), 0);
        // Besides no request sent, nothing may be queued or in flight either.
        QCOMPARE(loader->waiting() + loader->inFlight(), 0);

        // On again: the list asks for the thumbnails it shows, without leaving the folder.
        state->goSection(HomeSection::Settings);
        settings = qobject_cast<SettingsPage *>(home.sectionPage());
        QTest::mouseClick(settings->switchFor(QStringLiteral("showThumbs")), Qt::LeftButton);
        QVERIFY(SettingsStore::instance()->showThumbs());
        state->goSection(HomeSection::Files);
        home.browser()->table()->gridView()->viewport()->repaint();
        // 3 is the number of pictures in pics; the folder is never reopened, so the repaint alone
        // must trigger the requests.
        QTRY_COMPARE(loader->networkRequests(), 3);

        // The concurrency chosen there is the queue's at once.
        state->goSection(HomeSection::Settings);
        settings = qobject_cast<SettingsPage *>(home.sectionPage());
        // The choice is checked on the transfer manager straight away, with no restart or reopen
        // in between.
        settings->chooseConcurrency(5);
        QCOMPARE(state->transferManager()->maxConcurrent(), 5);
        // Concurrency and view mode are set back, because the settings persist in the shared
        // preferences for later tests.
        settings->chooseConcurrency(2);
        state->setViewMode(ViewMode::List);
    }

    void themeChoiceRestylesTheShellAtOnce()
    {
        // The whole application shell is used here, because a theme change rebuilds the pages
        // under the app's root and restyles the app itself.
        QovApp app(QSize(1100, 760), m_prefs, QovTheme::light());
        app.resize(1100, 760);
        app.show();
        AppState &state = app.appState();
        QCoro::waitFor(state.login(adminConfig()));
        QTRY_VERIFY(qobject_cast<HomePage *>(app.root()->currentPage()));
        // The home page built in light colours. The theme switch must replace it, which nulls this
        // pointer.
        const QPointer<QWidget> lightHome = app.root()->currentPage();
        state.goSection(HomeSection::Settings);
        auto *settings = app.root()->currentPage()->findChild<SettingsPage *>();
        QVERIFY(settings);

        settings->chooseTheme(QStringLiteral("dark"));
        QCOMPARE(SettingsStore::instance()->themeMode(), QStringLiteral("dark"));
        QTRY_VERIFY(app.theme().dark);
        QVERIFY(!lightHome); // built again, in the new colours
        QVERIFY(app.root()->theme().dark);
        // The app's style sheet must be exactly the dark theme's, not a mix of the two.
        QCOMPARE(app.styleSheet(), QovTheme::darkTheme().styleSheet());
        // The same place: the settings section, showing the choice.
        QCOMPARE(state.section(), HomeSection::Settings);
        settings = app.root()->currentPage()->findChild<SettingsPage *>();
        QVERIFY(settings && settings->isVisible());
        QVERIFY(settings->themeOption(QStringLiteral("dark"))->isChecked());

        // Back to light and logged out, so later tests start from a light theme and no session.
        settings->chooseTheme(QStringLiteral("light"));
        QTRY_VERIFY(!app.theme().dark);
        QCoro::waitFor(state.logout());
    }

    // Every section, Files included, is tried, so logging out works wherever the user is.
    void logoutFromEverySection_data()
    {
        QTest::addColumn<HomeSection>("section");
        QTest::newRow("files") << HomeSection::Files;
        QTest::newRow("transfer") << HomeSection::Transfer;
        QTest::newRow("trash") << HomeSection::Trash;
        QTest::newRow("settings") << HomeSection::Settings;
        QTest::newRow("pictures") << HomeSection::Pictures;
        QTest::newRow("videos") << HomeSection::Videos;
        QTest::newRow("docs") << HomeSection::Docs;
    }
    void logoutFromEverySection()
    {
        QFETCH(HomeSection, section);
        // A state with its own config file, which RootView reaches through the getter. After
        // logout and a new login the same state is reused.
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("logout.json"))), m_prefs);
        RootView root(m_prefs, QovTheme::light(), [&state]() -> AppState & { return state; });
        root.resize(1200, 800);
        root.show();
        QCoro::waitFor(state.login(adminConfig()));
        QTRY_VERIFY(qobject_cast<HomePage *>(root.currentPage()));
        const QPointer<HomePage> home = qobject_cast<HomePage *>(root.currentPage());
        queuePausedDownload(state);
        state.goSection(section);
        QCOMPARE(state.section(), section);

        // A player and a preview dialog open over the page, as the type pages open them.
        auto *player = new VideoPlayerScreen(QStringLiteral("/files/media/missing.mp4"), QStringLiteral("missing.mp4"),
                                             1, state.api(), QovTheme::light(), &root);
        player->show();
        QTRY_VERIFY(player->error().has_value());
        const QPointer<FullPreviewDialog> dialog(new FullPreviewDialog(
            new QLabel(QStringLiteral("preview")), QovTheme::light(), &root, WindowFullscreen::instance()));
        dialog->open();
        QVERIFY(dialog->isVisible());

        // On the settings page the logout tile is clicked for real. The other sections log out
        // through the state directly.
        if (auto *settings = qobject_cast<SettingsPage *>(home->sectionPage())) {
            dialog->reject(); // the logout tile under a modal dialog is out of reach
            QTest::mouseClick(settings->logoutButton(), Qt::LeftButton);
            QTRY_VERIFY(!state.loggedIn());
        } else {
            QCoro::waitFor(state.logout());
        }
        QTRY_VERIFY(qobject_cast<LoginPage *>(root.currentPage()));
        QTRY_VERIFY(!home);
        // After logout the dialog is either deleted or hidden.
        QVERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(player->error().value_or(QString()), QStringLiteral("登录状态已失效，请重新登录"));
        // With no client there is nothing to ask, so restarting keeps an error in place.
        player->restart(); // asks no client: there is none
        QVERIFY(player->error().has_value());
        // The player is parented to the root but is deleted here, before the next login.
        delete player;

        // A new login shows the home page again, at the files.
        QCoro::waitFor(state.login(adminConfig()));
        QTRY_VERIFY(qobject_cast<HomePage *>(root.currentPage()));
        auto *again = qobject_cast<HomePage *>(root.currentPage());
        // A new login opens at the file browser, not at the section open before logout.
        QCOMPARE(again->sectionPage(), again->browser());
        QCoro::waitFor(state.logout());
    }
};

// QTEST_MAIN gives the widget application these pages need.
QTEST_MAIN(TstHomeSections)
#include "tst_home_sections.moc"
