/*
 * Integration tests that drive AppState against a local test server from ApiFixture. They cover
 * startup from a saved login, login and logout, history and breadcrumbs, sorting, selection and
 * search, the depth and result limits of tree walks, category tabs, stale listings, a log free of
 * secrets, and transfers cut off mid-session. Each test builds its own fixture and AppState.
 * Config and preference file names carry the current test function, so no test sees another test's
 * saved login or remembered folder. Asynchronous calls are run to completion with QCoro::waitFor,
 * while failureOf leaves a call running so its outcome can be awaited and checked later.
 */
#include "api_fixture.h"
#include "coro_test.h"
#include "session_home.h"
#include "test_users.h"

#include "storage/window_memory.h"
#include "logging/crash_log.h"
#include "state/app_state.h"
#include "transfers/transfer_manager.h"

#include <QSignalSpy>

#include <filesystem>
#include <QtTest>

using namespace qovtest;

namespace {

// Keeps each item's name() in listing order, so listings compare as plain string lists and order
// counts in every comparison.
QStringList names(const QList<FileItem> &items)
{
    QStringList list;
    for (const FileItem &item : items)
        list << item.name();
    return list;
}

// Builds a FileItem from the given name with every other constructor argument fixed, for calls
// where only the name has to match a listed item.
FileItem file(const QString &name)
{
    return FileItem(name, 0, false, {}, {}, {}, QStringLiteral("0"));
}

} // namespace

// Qt Test runs each private slot as a test function, with init before it and cleanup after it.
class TstAppState : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves the whole test object: config files, preference files,
    // download folders and upload sources all live under it. File names keyed by test function or
    // data tag keep the tests apart.
    QTemporaryDir m_home;
    // Replaced in every init. It is held here so the store handed to WindowMemoryStore stays alive
    // for the whole test.
    std::shared_ptr<PreferenceStore> m_prefs;

    // Each call returns a new ConfigStore, but every call within one test function points at the
    // same file. A save through one call is therefore what a later AppState in that test reads.
    ConfigStore configStore() const
    {
        return ConfigStore(
            m_home.filePath(QStringLiteral("%1/.qov_client_config.json").arg(QTest::currentTestFunction())));
    }
    // The tests write ann's files under /home/ann, and after login that folder is the root:
    // /home/ann/docs/a.txt is listed at /docs.
    ServerConfig annConfig(const ApiFixture &fixture) const
    {
        return ServerConfig{fixture.server.url(), QStringLiteral("ann"), QStringLiteral("ann123")};
    }
    // Taking the ServerConfig by value copies it into the coroutine frame, so it outlives a
    // temporary argument across the suspension at co_await.
    QCoro::Task<> loginAs(AppState &state, ServerConfig config) { co_await state.login(config); }

private slots:
    void init()
    {
        // Code that resolves paths from APPDATA during the test gets a folder inside the temporary
        // home.
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        // A fresh preference file per test function means the remembered path and view mode start
        // empty unless the test saves them.
        m_prefs = std::make_shared<PreferenceStore>(
            m_home.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())));
        // Awaited here so the store is ready before the test body saves into it or an AppState
        // reads from it.
        QCoro::waitFor(WindowMemoryStore::init(m_prefs));
    }
    // Undoes the attachment made in init, before the next test attaches its own store.
    void cleanup() { WindowMemoryStore::detach(); }

    void firstStartWithoutConfigurationMakesNoRequest()
    {
        ApiFixture fixture;
        AppState state(configStore());
        QCoro::waitFor(state.bootstrap());
        QVERIFY(!state.loggedIn());
        // The fixture server records every request it sees. An empty record proves bootstrap never
        // contacted it.
        QVERIFY(fixture.server.requests().isEmpty());
        QVERIFY(!state.error());
    }

    void savedLoginOpensTheRememberedFolder()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/docs/a.txt"), "a");
        const ServerConfig config = annConfig(fixture);
        // The login, path and view mode are all saved before AppState exists, because bootstrap
        // reads them when it runs.
        QCoro::waitFor(configStore().save(config));
        QCoro::waitFor(WindowMemoryStore::savePath(QStringLiteral("/docs")));
        QCoro::waitFor(WindowMemoryStore::saveViewMode(QStringLiteral("grid")));

        AppState state(configStore());
        QCoro::waitFor(state.bootstrap());
        QVERIFY(state.loggedIn());
        QVERIFY(!state.loading());
        QVERIFY(!state.error());
        QCOMPARE(state.currentPath(), QStringLiteral("/docs"));
        QCOMPARE(state.viewMode(), ViewMode::Grid);
        // /docs resolves to /home/ann/docs on disk, which holds only a.txt.
        QCOMPARE(names(state.items()), QStringList{"a.txt"});
        QVERIFY(state.history().isEmpty()); // the login folder is not a history entry
        QCOMPARE(state.config(), config);
    }

    void anAddressGivenAtStartComesBeforeTheSavedLogin()
    {
        ApiFixture fixture;
        QCoro::waitFor(configStore().save(annConfig(fixture)));
        {
            // Another server: its login is shown, nothing is asked of the saved one.
            AppState state(configStore());
            // This address differs from the saved server's url, so bootstrap offers it for a login
            // instead of signing in with the saved config.
            QCoro::waitFor(state.bootstrap(QStringLiteral("http://nas.example:5244")));
            QVERIFY(!state.loggedIn());
            QVERIFY(fixture.server.requests().isEmpty());
            QCOMPARE(state.offeredServer(), std::optional<QString>(QStringLiteral("http://nas.example:5244")));
        }
        // The saved server itself: signed in as always; a later offer changes nothing then.
        AppState state(configStore());
        // The same url as the saved config: bootstrap signs in normally and leaves no offer
        // pending.
        QCoro::waitFor(state.bootstrap(fixture.server.url()));
        QVERIFY(state.loggedIn());
        QVERIFY(!state.offeredServer());
        // While logged in, offerServer is ignored. After the logout below, the same call is
        // recorded.
        state.offerServer(QStringLiteral("http://nas.example:5244"));
        QVERIFY(!state.offeredServer());
        QCoro::waitFor(state.logout());
        state.offerServer(QStringLiteral("http://nas.example:5244"));
        QCOMPARE(state.offeredServer(), std::optional<QString>(QStringLiteral("http://nas.example:5244")));
    }

    void rememberedFolderGoneOpensTheRoot()
    {
        ApiFixture fixture;
        QDir().mkpath(fixture.local(QStringLiteral("/home/ann/photos")));
        // Saved before login so the login tries this folder. It does not exist, so the root is
        // shown with no error.
        QCoro::waitFor(WindowMemoryStore::savePath(QStringLiteral("/deleted/long/ago")));
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));
        QVERIFY(state.loggedIn());
        QVERIFY(!state.error());
        QCOMPARE(state.currentPath(), QStringLiteral("/"));
        QCOMPARE(names(state.items()), QStringList{"photos"});
    }

    void unreachableServerKeepsTheSavedLogin()
    {
        ApiFixture fixture;
        const ServerConfig config = annConfig(fixture);
        // Stopped before bootstrap, so the saved login meets no server at all.
        fixture.server.stop();
        QCoro::waitFor(configStore().save(config));

        AppState state(configStore());
        QCoro::waitFor(state.bootstrap());
        QVERIFY(!state.loggedIn());
        QVERIFY(!state.loading());
        QVERIFY2(state.error().value_or(QString()).startsWith(QStringLiteral("连接失败：")),
                 qPrintable(state.error().value_or(QString())));
        // The error must carry text beyond its five-character prefix, i.e. the system's own
        // reason.
        QVERIFY(state.error()->size() > 5);
        // The saved config survives a failed connection, so a later start can try again.
        QVERIFY(QFile::exists(configStore().path()));
        // No answer at all: the advice is about the connection, whatever words the system used.
        QVERIFY2(state.errorAdvice().startsWith(QStringLiteral("无法连接到服务器")), qPrintable(state.errorAdvice()));
    }

    // The error bar's advice comes from what the server answered, the way real servers say it.
    void theAdviceFollowsTheServersAnswer()
    {
        ApiFixture fixture;
        QDir().mkpath(fixture.local(QStringLiteral("/home/ann/photos")));
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));
        // The fixture server answers with its not-found message. The error keeps that text, and
        // the advice is chosen from it.
        QCoro::waitFor(state.open(QStringLiteral("/gone")));
        QVERIFY2(state.error().value_or(QString()).endsWith(QStringLiteral("object not found")),
                 qPrintable(state.error().value_or(QString())));
        QCOMPARE(state.errorAdvice(), QStringLiteral("目标不存在或已被移动，请刷新后重试"));
    }

    void refusedLoginShowsTheServersText()
    {
        ApiFixture fixture;
        AppState state(configStore());
        ServerConfig wrong = annConfig(fixture);
        wrong.password = QStringLiteral("nope");
        QCoro::waitFor(loginAs(state, wrong));
        // The error is exactly the server's text, and a refused login writes no config file.
        QCOMPARE(state.error(), QStringLiteral("password is incorrect"));
        QVERIFY(!QFile::exists(configStore().path()));
    }

    void loginThatCannotBeSavedStillRuns()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/a.txt"), "a");
        // The configuration's folder would be below a plain file: the save must fail.
        const QString blocker = m_home.filePath(QStringLiteral("blocker-file"));
        // An empty regular file at this path makes creating a folder beneath it fail, so
        // ConfigStore's save cannot succeed.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        AppState state(ConfigStore(blocker + QStringLiteral("/.qov_client_config.json")));
        QCoro::waitFor(loginAs(state, annConfig(fixture)));

        // A whole session: queue, recycle bin, storages and the listing; the user is told.
        QVERIFY(state.loggedIn());
        QVERIFY(!state.loading());
        QVERIFY(state.transferManager());
        QVERIFY(state.trashService());
        QCOMPARE(names(state.items()), QStringList{"a.txt"});
        QVERIFY2(state.error().value_or(QString()).startsWith(AppState::kLoginNotSaved()),
                 qPrintable(state.error().value_or(QString())));
        // The size check demands a reason appended after the kLoginNotSaved prefix.
        QVERIFY(state.error()->size() > AppState::kLoginNotSaved().size());
    }

    void logoutEndsTheSession()
    {
        ApiFixture fixture;
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));
        QVERIFY(QFile::exists(configStore().path()));
        // A query and a non-default section are set first, so their reset by logout can be
        // observed.
        state.setQuery(QStringLiteral("x"));
        state.goSection(HomeSection::Settings);

        QCoro::waitFor(state.logout());
        QVERIFY(!state.loggedIn());
        QCOMPARE(state.api(), nullptr);
        QCOMPARE(state.config(), std::nullopt);
        // Logout deletes the saved config file, which is why the next bootstrap stays logged out.
        QVERIFY(!QFile::exists(configStore().path()));
        QCOMPARE(state.section(), HomeSection::Files);
        QCOMPARE(state.query(), QString());

        // The next start shows the login screen.
        AppState next(configStore());
        QCoro::waitFor(next.bootstrap());
        QVERIFY(!next.loggedIn());
    }

    void historyAndBreadcrumbs()
    {
        ApiFixture fixture;
        // Creates ann's folders /a/b and /c so both branches can be opened.
        for (const char *dir : {"/home/ann/a/b", "/home/ann/c"})
            QDir().mkpath(fixture.local(QString::fromUtf8(dir)));
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));
        // The folder opened by login is not a history entry, so there is nothing to go back to.
        QVERIFY(!state.canGoBack());

        QCoro::waitFor(state.open(QStringLiteral("/a")));
        QCoro::waitFor(state.open(QStringLiteral("/a/b")));
        QCoro::waitFor(state.open(QStringLiteral("/a/b"))); // no second entry
        QCOMPARE(state.history(), (QStringList{"/a", "/a/b"}));
        // The first segment is the root's label. pathAtSegment(i) rebuilds the path from the first
        // i segments, so index 0 gives "/" and index 2 gives "/a/b".
        QCOMPARE(state.pathSegments(), (QStringList{"全部文件", "a", "b"}));
        QCOMPARE(state.pathAtSegment(0), QStringLiteral("/"));
        QCOMPARE(state.pathAtSegment(1), QStringLiteral("/a"));
        QCOMPARE(state.pathAtSegment(2), QStringLiteral("/a/b"));
        // Each open records the folder as the one to reopen at the next start.
        QCOMPARE(WindowMemory::lastPath(), QStringLiteral("/a/b"));

        // From /a/b back to /a. /a/b stays ahead, so Forward is possible, and /a is the first
        // entry, so Back is not.
        QCoro::waitFor(state.goBack());
        QCOMPARE(state.currentPath(), QStringLiteral("/a"));
        QVERIFY(state.canGoForward());
        QVERIFY(!state.canGoBack());
        QCOMPARE(WindowMemory::lastPath(), QStringLiteral("/a/b")); // jumps are not remembered
        // Opening a folder from the middle of the history drops the entries ahead: /a/b is
        // replaced by /c.
        QCoro::waitFor(state.open(QStringLiteral("/c")));
        QCOMPARE(state.history(), (QStringList{"/a", "/c"}));
        QVERIFY(!state.canGoForward());
        QCoro::waitFor(state.goForward()); // nothing ahead
        QCOMPARE(state.currentPath(), QStringLiteral("/c"));

        QCoro::waitFor(state.open(QStringLiteral("/")));
        QCOMPARE(state.pathSegments(), QStringList{"全部文件"});
        // At the root, fullPath joins "/" and the name without a doubled slash.
        QCOMPARE(state.fullPath(file(QStringLiteral("x"))), QStringLiteral("/x"));

        // The folders belong to the account: after a logout (or a switch to another server) Back
        // does not lead into them.
        QCoro::waitFor(state.logout());
        QVERIFY(state.history().isEmpty());
        QVERIFY(!state.canGoBack());
        // Signing in again does not bring the old history back.
        QCoro::waitFor(loginAs(state, annConfig(fixture)));
        QVERIFY(!state.canGoBack());
    }

    void sortOrder_data()
    {
        // Each row gives a SortField as int, whether to sort descending, and the expected order of
        // visibleItems.
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("expected");
        // Folders first in both directions, names compared without case; by type they mix.
        QTest::newRow("name asc") << int(SortField::Name) << false
                                  << QStringList{"Docs", "zeta", "a.txt", "B.bin", "c.txt"};
        QTest::newRow("name desc") << int(SortField::Name) << true
                                   << QStringList{"zeta", "Docs", "c.txt", "B.bin", "a.txt"};
        // Sizes are a.txt 20, B.bin 30 and c.txt 10 bytes, so ascending size after the folders is
        // c.txt, a.txt, B.bin.
        QTest::newRow("size asc") << int(SortField::Size) << false
                                  << QStringList{"Docs", "zeta", "c.txt", "a.txt", "B.bin"};
        // Modification times rise in the order Docs, zeta, a.txt, B.bin, c.txt, so descending
        // gives zeta before Docs and c.txt first among the files.
        QTest::newRow("modified desc") << int(SortField::Modified) << true
                                       << QStringList{"zeta", "Docs", "c.txt", "B.bin", "a.txt"};
        QTest::newRow("type asc") << int(SortField::Type) << false
                                  << QStringList{"B.bin", "Docs", "zeta", "a.txt", "c.txt"};
    }
    void sortOrder()
    {
        QFETCH(int, field);
        QFETCH(bool, descending);
        QFETCH(QStringList, expected);
        ApiFixture fixture;
        const QString base = fixture.local(QStringLiteral("/home/ann"));
        QDir().mkpath(base + "/Docs");
        QDir().mkpath(base + "/zeta");
        fixture.write(QStringLiteral("/home/ann/a.txt"), QByteArray(20, 'a'));
        fixture.write(QStringLiteral("/home/ann/B.bin"), QByteArray(30, 'b'));
        fixture.write(QStringLiteral("/home/ann/c.txt"), QByteArray(10, 'c'));
        // The counter makes each entry's time one minute later than the previous one. The first is
        // 59 minutes ago and the last 55, so all are distinct and in the past.
        int minute = 0;
        for (const char *name : {"Docs", "zeta", "a.txt", "B.bin", "c.txt"}) {
            const auto when =
                std::filesystem::file_time_type::clock::now() - std::chrono::hours(1) + std::chrono::minutes(++minute);
            std::filesystem::last_write_time(std::filesystem::path((base + '/' + name).toStdString()), when);
        }
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));

        // The test relies on sortBy with a new field selecting it ascending, and sortBy with the
        // current field reversing the direction. The first call is skipped when the field is
        // already current, because there it would reverse instead.
        if (SortField(field) != state.sortField())
            state.sortBy(SortField(field));
        if (descending)
            state.sortBy(SortField(field));
        QCOMPARE(state.sortDir(), descending ? SortDir::Desc : SortDir::Asc);
        QCOMPARE(names(state.visibleItems()), expected);
    }

    void filterSelectionAndSearchMode()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/Report.pdf"), "r");
        fixture.write(QStringLiteral("/home/ann/notes.txt"), "n");
        QDir().mkpath(fixture.local(QStringLiteral("/home/ann/REPORTS")));
        fixture.write(QStringLiteral("/home/ann/REPORTS/old report.doc"), "o");
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));

        // A FileItem carrying only the name is enough to select the listed notes.txt.
        state.toggleSelect(file(QStringLiteral("notes.txt")));
        QCOMPARE(names(state.selectedItems()), QStringList{"notes.txt"});
        // selectAll toggles: the first call selects every item, the second clears the selection.
        state.selectAll();
        QVERIFY(state.allSelected());
        state.selectAll();
        QVERIFY(state.selected().isEmpty());

        // Search mode shows the walk's results with full paths; the listing filter still applies.
        state.setQuery(QStringLiteral("report"));
        QCoro::waitFor(state.runSearch(QStringLiteral("report")));
        QVERIFY(state.isSearchMode());
        // visibleItems filters the current listing by the query without case, so notes.txt drops
        // out. displayItems shows the walk's finds by full path, including the nested file.
        QCOMPARE(names(state.visibleItems()), (QStringList{"REPORTS", "Report.pdf"}));
        QCOMPARE(names(state.displayItems()), (QStringList{"/REPORTS", "/Report.pdf", "/REPORTS/old report.doc"}));
        // In search mode selectAll counts the three displayed results, yet selectedItems, drawn
        // from the listing, returns none of them.
        state.selectAll();
        QCOMPARE(state.selected().size(), 3);
        QVERIFY(state.selectedItems().isEmpty());

        QSignalSpy spy(&state, &AppState::changed);
        // Going to the section already shown emits no changed signal.
        state.goSection(HomeSection::Files);
        QCOMPARE(spy.count(), 0);

        // A walk that ends after the text changed keeps its results to itself.
        QCoro::waitFor(state.runSearch(QStringLiteral("notes")));
        QCOMPARE(state.searchResults().size(), 3);
        // A query of only spaces ends search mode and clears the results.
        state.setQuery(QStringLiteral("   "));
        QVERIFY(!state.isSearchMode());
        QVERIFY(state.searchResults().isEmpty());
    }

    void searchWaitsForTheLastKeystroke()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/ab.txt"), "x");
        fixture.write(QStringLiteral("/home/ann/a.txt"), "x");
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));
        // Cleared after login so only the search's listing requests are counted below.
        fixture.server.clearRequests();

        // Typed on before the delay ran out (at once: a wait here would race the delay).
        state.setQuery(QStringLiteral("a"));
        state.setQuery(QStringLiteral("ab"));
        // Both keystrokes land inside the delay, so only "ab" is searched. The result path starts
        // with "/" because walk results carry full paths.
        QTRY_COMPARE_WITH_TIMEOUT(names(state.searchResults()), QStringList{"/ab.txt"}, 5000);
        QTRY_VERIFY(!state.searching());
        // Extra time for a late walk on "a" to show up. The root holds only files, so a single
        // walk needs exactly one listing, and a count of one proves a single walk.
        QTest::qWait(800);
        int walks = 0;
        for (const RecordedRequest &request : fixture.server.requests())
            walks += request.decodedPath == u"/api/fs/list";
        QCOMPARE(walks, 1);
    }

    void walkLimits()
    {
        ApiFixture fixture;
        // match-N at depth N below the root
        QString path = QStringLiteral("/home/ann");
        // Builds a chain: match-0.jpg at the root, match-1.jpg in /d1, match-2.jpg in /d1/d2, and
        // so on down to match-7.jpg seven folders deep.
        for (int depth = 0; depth <= 7; ++depth) {
            fixture.write(path + QStringLiteral("/match-%1.jpg").arg(depth), "x");
            path += QStringLiteral("/d%1").arg(depth + 1);
        }
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));

        QStringList found;
        // The query is matched without case. match-7.jpg is missing, so searchTree stops before
        // depth 7, and the finds come in order of depth.
        for (const FileItem &item : QCoro::waitFor(state.searchTree(QStringLiteral("MATCH"))))
            found << item.displayName();
        QCOMPARE(found, (QStringList{"match-0.jpg", "match-1.jpg", "match-2.jpg", "match-3.jpg", "match-4.jpg",
                                     "match-5.jpg", "match-6.jpg"}));

        // The scan goes five levels down, tests files only and gives the last find first.
        const auto isJpeg = [](const FileItem &item) {
            return item.name().endsWith(QStringLiteral(".jpg"));
        };
        QStringList scanned;
        for (const FileItem &item : QCoro::waitFor(state.scanByType(isJpeg)))
            scanned << item.name();
        // Six finds, depth 0 through 5, from the five-level scan.
        QCOMPARE(scanned.size(), 6);
        QCOMPARE(scanned.first(), QStringLiteral("/d1/d2/d3/d4/d5/match-5.jpg"));
        QCOMPARE(scanned.last(), QStringLiteral("/match-0.jpg"));
    }

    void walkResultLimits()
    {
        ApiFixture fixture;
        // 520 files named p000.jpg to p519.jpg, plus a folder and a file one level deeper.
        for (int i = 0; i < 520; ++i)
            fixture.write(QStringLiteral("/home/ann/many/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), "x");
        QDir().mkpath(fixture.local(QStringLiteral("/home/ann/many/zz-folder")));
        fixture.write(QStringLiteral("/home/ann/many/zz-folder/p-deep.jpg"), "x");
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));
        QCoro::waitFor(state.open(QStringLiteral("/many")));

        const auto results = QCoro::waitFor(state.searchTree(QStringLiteral("p")));
        // The search stops at 300 results, and the first is the first file in the listing.
        QCOMPARE(results.size(), 300);
        QCOMPARE(results.first().name(), QStringLiteral("/many/p000.jpg"));
        const auto scan = QCoro::waitFor(state.scanByType([](const FileItem &) { return true; }));
        // Every file matches, so the scan stops at 500 finds. Last-find-first order then puts p499
        // at the front.
        QCOMPARE(scan.size(), 500);
        QCOMPARE(scan.first().name(), QStringLiteral("/many/p499.jpg"));
    }

    void parallelWalksAgreeWithTheSequentialWalk()
    {
        ApiFixture fixture;
        // Every folder and file matches "p": the result limit is hit two levels down, while
        // listings fetched ahead are still in flight.
        for (int i = 0; i < 12; ++i) {
            const QString top = QStringLiteral("/home/ann/t/pa%1").arg(i, 2, 10, QLatin1Char('0'));
            for (int j = 0; j < 5; ++j)
                fixture.write(top + QStringLiteral("/p%1.jpg").arg(j), "x");
            for (int k = 0; k < 4; ++k) {
                for (int j = 0; j < 5; ++j)
                    fixture.write(top + QStringLiteral("/pb%1/p%2.jpg").arg(k).arg(j), "x");
            }
        }
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));
        QCoro::waitFor(state.open(QStringLiteral("/t")));
        const auto any = [](const FileItem &) {
            return true;
        };
        // Counts the listing requests the server has recorded since the last clear.
        const auto listings = [&fixture] {
            return requestCount(fixture.server.requests(), QStringLiteral("/api/fs/list"));
        };

        QList<QList<FileItem>> searches, scans;
        QList<QList<QPair<int, int>>> progress;
        QList<int> searchListings;
        // The same search and scan run with one listing in flight, then with four, and the second
        // run's results must match the first's.
        for (const int inFlight : {1, 4}) {
            state.setWalkListingsInFlight(inFlight);
            fixture.server.clearRequests();
            searches.append(QCoro::waitFor(state.searchTree(QStringLiteral("P"))));
            searchListings.append(listings());
            QList<QPair<int, int>> steps;
            // Records every (folders, files) progress report, so the reports of the two runs can
            // be compared step by step.
            const AppState::ScanProgress note = [&steps](int folders, int files) {
                steps.append({folders, files});
            };
            scans.append(QCoro::waitFor(state.scanByType(any, note)));
            progress.append(steps);
        }
        // Folders match "P" as well as files, so the search limit is reached before the walk ends.
        QCOMPARE(searches.first().size(), AppState::kSearchLimit);
        QCOMPARE(names(searches.last()), names(searches.first()));
        // The scan counts files only, all 300 of them, 12 * 5 at the top level and 48 * 5 below.
        QCOMPARE(scans.first().size(), 12 * 5 + 48 * 5);
        QCOMPARE(names(scans.last()), names(scans.first()));
        QCOMPARE(progress.last(), progress.first());
        // Ahead of the folder being read, never more than the listings allowed in flight.
        QVERIFY(searchListings.last() >= searchListings.first());
        QVERIFY(searchListings.last() < searchListings.first() + AppState::kWalkListingsInFlight);
    }

    void categoriesAndTabs()
    {
        ApiFixture fixture;
        // The fixture's directory supplies the folders that the second server mounts as storages.
        QDir root(fixture.dir.path());
        for (const char *name : {"mirrors", "影视库", "相册"})
            root.mkpath(QString::fromUtf8(name));
        // Another server with storages in this order: mirrors, 影视库, 相册, files, home.
        AlistTestServer server;
        server.addStorage(QStringLiteral("/mirrors"), root.filePath(QStringLiteral("mirrors")));
        server.addStorage(QStringLiteral("/影视库"), root.filePath(QStringLiteral("影视库")));
        server.addStorage(QStringLiteral("/相册"), root.filePath(QStringLiteral("相册")));
        server.addStorage(QStringLiteral("/files"), root.filePath(QStringLiteral("files")));
        server.addUser(makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
        server.start();

        AppState state(configStore());
        // Before login the only category is the root.
        QCOMPARE(state.categories(), QStringList{"/"});
        const ServerConfig config{server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
        QCoro::waitFor(loginAs(state, config));
        // The tabs start with the root, and the two storages with CJK names come ahead of mirrors
        // and files, whatever order they were added in.
        QCOMPARE(state.categories(), (QStringList{"/", "/影视库", "/相册", "/mirrors", "/files"}));

        // Index 2 of the list above. The switch opens that folder and enters it into history.
        QCoro::waitFor(state.switchCategory(2));
        QCOMPARE(state.currentPath(), QStringLiteral("/相册"));
        QCOMPARE(state.categoryIndex(), 2);
        QCOMPARE(state.history(), QStringList{"/相册"});
        // Index 7 is beyond the list, so nothing changes.
        QCoro::waitFor(state.switchCategory(7));
        QCOMPARE(state.currentPath(), QStringLiteral("/相册"));
        QCoro::waitFor(state.open(QStringLiteral("/mirrors")));
        // Opening a storage's folder directly lights its tab, here index 3.
        QCOMPARE(state.categoryIndex(), 3);
        // A folder inside a storage lights its tab; one outside every tab lights "全部".
        QDir().mkpath(root.filePath(QStringLiteral("影视库/2024")));
        QCoro::waitFor(state.open(QStringLiteral("/影视库/2024")));
        QCOMPARE(state.categoryIndex(), 1);
        QCoro::waitFor(state.open(QStringLiteral("/")));
        QCOMPARE(state.categoryIndex(), 0);
        // The tab's folder is the one the next start comes back to.
        QCoro::waitFor(state.switchCategory(4));
        // Unlike goBack, switching tabs records the folder for the next start.
        QCOMPARE(WindowMemory::lastPath(), QStringLiteral("/files"));
    }

    void staleListingDoesNotOverwriteANewerOne()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/slow/old.txt"), "o");
        fixture.write(QStringLiteral("/home/ann/fast/new.txt"), "n");
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));
        // Only the next listing request is delayed, which is /slow's, so /fast answers first.
        fixture.server.addFault(Fault::latency(800).on(QString(), QStringLiteral("^/api/fs/list$")).times(1));

        // Started without waiting. Its outcome is awaited after the newer listing has arrived.
        auto slow = failureOf(state.open(QStringLiteral("/slow")));
        QVERIFY(state.loading());
        QCoro::waitFor(state.open(QStringLiteral("/fast")));
        QVERIFY(!state.loading());
        QCOMPARE(names(state.items()), QStringList{"new.txt"});
        // The slow listing finishes without error, yet neither its items nor its path replace the
        // newer ones.
        QVERIFY(!QCoro::waitFor(std::move(slow)).error);
        QCOMPARE(names(state.items()), QStringList{"new.txt"});
        QCOMPARE(state.currentPath(), QStringLiteral("/fast"));
    }

    void listingFailureKeepsThePreviousListing()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/a.txt"), "a");
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));
        QCoro::waitFor(state.open(QStringLiteral("/missing")));
        QVERIFY(state.error().value_or(QString()).endsWith(QStringLiteral("object not found")));
        QCOMPARE(names(state.items()), QStringList{"a.txt"});
        // The path moves to the requested folder even though its listing failed and the old items
        // stay.
        QCOMPARE(state.currentPath(), QStringLiteral("/missing"));

        fixture.server.stop();
        QCoro::waitFor(state.refresh());
        // A refresh with no server gives a different prefix from the failed open above.
        QVERIFY(state.error().value_or(QString()).startsWith(QStringLiteral("加载失败：")));
        state.setConcurrent(9); // no queue yet: nothing happens
    }

    // A whole session (sign-in, browsing, a download and an upload, a renewed token, logout)
    // leaves neither the password nor any token the server gave, nor the WebDAV credentials, in
    // the application's log, while the log does tell what happened.
    void theLogNeverHoldsASecret()
    {
        const QString password = QStringLiteral("Pw-9f3kQ!zz");
        ApiFixture fixture;
        // lee's root is /home, so the photo is at /photo.jpg in lee's session.
        fixture.server.addUser(makeUser(QStringLiteral("lee"), password, QStringLiteral("/home")));
        fixture.write(QStringLiteral("/home/photo.jpg"), pattern(300'000));
        // Started before the AppState exists, so the whole session is written to the log.
        CrashLog::init();
        {
            AppState state(configStore());
            QCoro::waitFor(loginAs(state, ServerConfig{fixture.server.url(), QStringLiteral("lee"), password}));
            QVERIFY(state.loggedIn());
            TransferManager *queue = state.transferManager();
            const QString folder = m_home.filePath(QStringLiteral("secrets-dl"));
            // Each entry gives a remote name and its size. Then come the remote folder and the
            // local folder to download into.
            queue->enqueueDownload({{QStringLiteral("photo.jpg"), 300'000}}, QStringLiteral("/"), folder);
            const QString up = m_home.filePath(QStringLiteral("secrets-up.bin"));
            writeFileAt(up, pattern(200'000));
            QCoro::waitFor(queue->enqueueUpload({up}, QStringLiteral("/")));
            // The upload is awaited only until it is queued, so this waits up to 20 seconds for
            // both transfers to finish.
            QTRY_VERIFY_WITH_TIMEOUT(!queue->hasActive(), 20000);
            for (const auto &task : queue->tasks())
                QCOMPARE(task->state, TransferState::Success);
            // The server no longer takes the token: renewed once, with the password.
            fixture.server.addFault(Fault::jsonError(401, QStringLiteral("token is invalidated"))
                                        .on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$"))
                                        .times(1));
            QCoro::waitFor(state.refresh());
            QVERIFY(state.loggedIn());
            QCoro::waitFor(state.logout());
        }
        // The password itself and its Basic form, the base64 of "lee:" followed by the password.
        QStringList secrets{password, QString::fromLatin1(QByteArray("lee:" + password.toUtf8()).toBase64())};
        // Adds every Authorization value the server received, with any "Basic " prefix removed, so
        // tokens are covered as sent.
        for (const RecordedRequest &request : fixture.server.requests()) {
            const QByteArray authorization = request.header("Authorization");
            if (!authorization.isEmpty())
                secrets << QString::fromLatin1(authorization.startsWith("Basic ") ? authorization.mid(6)
                                                                                  : authorization);
        }
        secrets.removeDuplicates();
        // The password, its Basic form and at least one token, after duplicates are removed.
        QVERIFY2(secrets.size() >= 3,
                 qPrintable(secrets.join(u' '))); // a token at least (renewed within the same second it is the same)
        // Read before disabling, while the log file still holds the whole session.
        const QString log = QString::fromUtf8(readFileAt(CrashLog::filePath()));
        CrashLog::disable();
        // The log must show the renewal and the file name, so an empty log cannot pass the checks
        // below.
        QVERIFY2(log.contains(QStringLiteral("[AUTH]")), "the renewal was not logged");
        QVERIFY(log.contains(QStringLiteral("photo.jpg")));
        for (const QString &secret : std::as_const(secrets))
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }

    // Logging out or quitting while downloads and an upload move data: every download keeps its
    // partial file and what it is a prefix of (the one moving and the one paused alike), nothing
    // lands under a final name, the cut upload leaves nothing on the server, and the same
    // download in the next session asks only for the rest.
    void endingTheSessionMidTransferKeepsResumablePartials_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("log out") << false;
        QTest::newRow("quit") << true;
    }
    void endingTheSessionMidTransferKeepsResumablePartials()
    {
        QFETCH(bool, quit);
        ApiFixture fixture;
        // Two files of different sizes, 3,000,000 and 2,000,003 bytes, so each partial can be
        // checked against its own content.
        const QByteArray moving = pattern(3'000'000);
        const QByteArray paused = pattern(2'000'003);
        fixture.write(QStringLiteral("/home/ann/moving.bin"), moving);
        fixture.write(QStringLiteral("/home/ann/paused.bin"), paused);
        const QString folder = m_home.filePath(QStringLiteral("downloads-%1").arg(QTest::currentDataTag()));
        const QString upload = m_home.filePath(QStringLiteral("up-%1.bin").arg(QTest::currentDataTag()));
        writeFileAt(upload, pattern(48 * 1024 * 1024)); // more than the sockets between hold
        // The stall faults act once on each download's GET and the latency fault on every upload
        // PUT. Together they keep all three transfers unfinished when the session ends.
        fixture.server.addFault(
            Fault::stall(2'500'000, 60000).on(QStringLiteral("GET"), QStringLiteral("moving\\.bin$")).times(1));
        fixture.server.addFault(
            Fault::stall(1'500'000, 60000).on(QStringLiteral("GET"), QStringLiteral("paused\\.bin$")).times(1));
        fixture.server.addFault(Fault::latency(60000).on(QStringLiteral("PUT"), QStringLiteral("^/api/fs/put$")));

        // Held in a unique_ptr so the quit row can destroy the state without logging out.
        auto state = std::make_unique<AppState>(configStore());
        QCoro::waitFor(loginAs(*state, annConfig(fixture)));
        TransferManager *queue = state->transferManager();
        // Three at once, so both downloads and the upload run at the same time.
        queue->setMaxConcurrent(3);
        queue->enqueueDownload(
            {{QStringLiteral("moving.bin"), moving.size()}, {QStringLiteral("paused.bin"), paused.size()}},
            QStringLiteral("/"), folder);
        QCoro::waitFor(queue->enqueueUpload({upload}, QStringLiteral("/")));
        // Finds a task by name, or returns an empty TaskPtr. Every caller below dereferences the
        // result, so the named task must exist.
        const auto task = [queue](const QString &name) {
            for (const auto &candidate : queue->tasks()) {
                if (candidate->name == name)
                    return candidate;
            }
            return TransferManager::TaskPtr();
        };
        // Each one held by the server in the middle: the downloads past their first bytes.
        QTRY_VERIFY_WITH_TIMEOUT(task(QStringLiteral("moving.bin"))->transferred > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(task(QStringLiteral("paused.bin"))->transferred > 0, 20000);
        // The upload task is named after the last path section of the local file.
        QTRY_VERIFY_WITH_TIMEOUT(task(upload.section(u'/', -1))->transferred > 0, 20000);
        // Paused only after its first bytes, so a paused download with a partial file is also
        // covered.
        queue->pause(task(QStringLiteral("paused.bin"))->id);
        QTRY_COMPARE_WITH_TIMEOUT(task(QStringLiteral("paused.bin"))->state, TransferState::Paused, 20000);

        // Quit destroys the state directly. Log out awaits logout on a live state.
        if (quit)
            state.reset();
        else
            QCoro::waitFor(state->logout());

        for (const auto &[name, content] :
             {std::pair{QStringLiteral("moving.bin"), moving}, std::pair{QStringLiteral("paused.bin"), paused}}) {
            const QString finalPath = folder + u'/' + name;
            // Polled, because the partial may reach a non-zero size only after the session has
            // ended.
            QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo(finalPath + QStringLiteral(".qovpart")).size() > 0, qPrintable(name),
                                      10000);
            const QByteArray kept = readFileAt(finalPath + QStringLiteral(".qovpart"));
            // Whatever was kept must be a prefix of the server's content.
            QVERIFY2(content.startsWith(kept), qPrintable(name));
            QVERIFY2(QFile::exists(finalPath + QStringLiteral(".qovid")), qPrintable(name));
            QVERIFY2(!QFile::exists(finalPath), qPrintable(name));
        }
        // The cut upload leaves no file under ann's home on the server.
        QVERIFY(!QFile::exists(fixture.local(QStringLiteral("/home/ann/") + upload.section(u'/', -1))));

        // The next session downloads the same file again: only the rest is asked for.
        const qint64 kept = QFileInfo(folder + QStringLiteral("/moving.bin.qovpart")).size();
        // Faults and recorded requests are cleared so the second download runs at full speed and
        // only its requests are counted.
        fixture.server.clearFaults();
        fixture.server.clearRequests();
        AppState next(configStore());
        QCoro::waitFor(loginAs(next, annConfig(fixture)));
        next.transferManager()->enqueueDownload({{QStringLiteral("moving.bin"), moving.size()}}, QStringLiteral("/"),
                                                folder);
        QTRY_VERIFY_WITH_TIMEOUT(!next.transferManager()->hasActive(), 20000);
        QCOMPARE(next.transferManager()->tasks().first()->state, TransferState::Success);
        QVERIFY(readFileAt(folder + QStringLiteral("/moving.bin")) == moving);
        QStringList ranges;
        for (const RecordedRequest &request : fixture.server.requests()) {
            if (request.method == u"GET" && request.decodedPath.endsWith(u"moving.bin"))
                ranges << QString::fromLatin1(request.header("Range"));
        }
        // A single GET for moving.bin, with a range starting at the kept size.
        QCOMPARE(ranges, QStringList{QStringLiteral("bytes=%1-").arg(kept)});
    }

    void logoutAndDestructionWhileRequestsAreOnTheirWay()
    {
        ApiFixture fixture;
        QDir().mkpath(fixture.local(QStringLiteral("/home/ann/slow")));
        AppState state(configStore());
        QCoro::waitFor(loginAs(state, annConfig(fixture)));

        // A slow listing, then logout: no error, not loading, nothing more reaches the server.
        fixture.server.addFault(Fault::latency(1500).on(QString(), QStringLiteral("^/api/fs/list$")));
        fixture.server.clearRequests();
        auto listing = failureOf(state.open(QStringLiteral("/slow")));
        // Sent for sure before the logout, so the server never records it after the clear below.
        const auto listingSent = [&fixture] {
            const QList<RecordedRequest> requests = fixture.server.requests();
            return std::any_of(requests.cbegin(), requests.cend(),
                               [](const RecordedRequest &r) { return r.decodedPath == u"/api/fs/list"; });
        };
        // Waits until the server has recorded the listing, so it cannot be logged after the clears
        // further down.
        QTRY_VERIFY(listingSent());
        QCoro::waitFor(state.logout());
        // The listing cut off by logout ends without error, sets no error and leaves loading off.
        QVERIFY(!QCoro::waitFor(std::move(listing)).error);
        QCOMPARE(state.error(), std::nullopt);
        QVERIFY(!state.loading());

        // A login still waiting when the state goes away must not come back to it.
        fixture.server.clearFaults();
        fixture.server.addFault(Fault::latency(1500).on(QString(), QStringLiteral("^/api/auth/login$")));
        {
            auto gone = std::make_unique<AppState>(configStore());
            QSignalSpy spy(gone.get(), &AppState::changed);
            fixture.server.clearRequests();
            auto login = failureOf(gone->login(annConfig(fixture)));
            // Destroyed while its login is still delayed by the server.
            gone.reset();
            // The abandoned login ends without error even though its state is gone.
            QVERIFY(!QCoro::waitFor(std::move(login)).error);
        }
        // Longer than the 1.5-second delay, so a request the dead state might still send has time
        // to be recorded.
        QTest::qWait(1800);
        for (const RecordedRequest &request : fixture.server.requests()) {
            // The first part's listing was sent before its logout; the server may log it late.
            if (request.body.contains("\"/slow\""))
                continue;
            QVERIFY2(request.decodedPath == u"/api/auth/login", qPrintable(request.decodedPath));
        }

        // A second login while one runs is ignored.
        fixture.server.clearFaults();
        // A 300 ms delay keeps the first login running when the second is made.
        fixture.server.addFault(Fault::latency(300).on(QString(), QStringLiteral("^/api/auth/login$")));
        fixture.server.clearRequests();
        AppState again(configStore());
        auto first = failureOf(again.login(annConfig(fixture)));
        // The second login is awaited first, then the first one, which must also end without
        // error.
        QCoro::waitFor(again.login(annConfig(fixture)));
        QVERIFY(!QCoro::waitFor(std::move(first)).error);
        int logins = 0;
        for (const RecordedRequest &request : fixture.server.requests())
            logins += request.decodedPath == u"/api/auth/login";
        // Only one login reached the server, and that login succeeded.
        QCOMPARE(logins, 1);
        QVERIFY(again.loggedIn());
    }
};

// Runs the tests under QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TstAppState)
#include "tst_app_state.moc"
