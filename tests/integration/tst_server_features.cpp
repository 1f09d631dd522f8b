// What the client takes from servers that offer more than listings: the search index, folder
// passwords, reading a folder past the server's cache, and the virtual levels above storages.

#include "api_fixture.h"
#include "coro_test.h"
#include "test_users.h"

#include "net/cancel_token.h"
#include "state/app_state.h"
#include "storage/folder_password_store.h"
#include "storage/window_memory.h"
#include "utils/virtual_level.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace qovtest;

namespace {

// Order and duplicates do not count. For search results, name() holds the client-side path, as the
// expected sets show.
QSet<QString> namesOf(const QList<FileItem> &items)
{
    QSet<QString> names;
    for (const FileItem &item : items)
        names.insert(item.name());
    return names;
}

// Counts requests whose decoded path is exactly the endpoint; each match adds 1.
int requestsTo(const AlistTestServer &server, const QString &endpoint)
{
    int count = 0;
    for (const RecordedRequest &request : server.requests())
        count += request.decodedPath == endpoint;
    return count;
}

// A transfer's outcome, its failure as none (waitFor would hang on a task that throws early).
QCoro::Task<std::optional<bool>> settled(QCoro::Task<bool> transfer)
{
    try {
        // The transfer is awaited inside the try, so an exception it throws is caught here.
        co_return co_await std::move(transfer);
    } catch (...) {
        // Any exception becomes an empty result, so callers can tell success, failure and a throw
        // apart.
        co_return std::nullopt;
    }
}

// The text is taken by value, so it stays alive across the coroutine's suspension, which a
// reference would not.
QCoro::Task<> searchFor(AppState &state, QString text)
{
    state.setQuery(text);
    co_await state.runSearch(text);
}

// A user's usual rights but the one to pass folder passwords by: he is asked for them.
constexpr int kAskedForPasswords = 0x3F8;

// "bob" sees the storage "/files" as his root: a user whose folders can have thumbnails.
UserSpec bob()
{
    // Bob's base path is /files, so the server's /files/x is /x to him.
    UserSpec user = makeUser(QStringLiteral("bob"), QStringLiteral("bob123"), QStringLiteral("/files"));
    user.permission = kAskedForPasswords;
    return user;
}

} // namespace

class TstServerFeatures : public QObject
{
    Q_OBJECT

private:
    // Holds the per-function config folders and preference files.
    QTemporaryDir m_home;
    // Replaced in each init, so no test sees another's preferences.
    std::shared_ptr<PreferenceStore> m_prefs;

    // Each test function has its own config folder: saved logins and folder passwords start empty
    // per function, but are shared by the sessions inside one function.
    QString configPath() const
    {
        return m_home.filePath(QStringLiteral("%1/.qov_client_config.json").arg(QTest::currentTestFunction()));
    }
    // The config is taken by value, so it outlives the coroutine's suspension.
    static QCoro::Task<> loginAs(AppState &state, ServerConfig config) { co_await state.login(config); }
    static ServerConfig loginOf(const ApiFixture &fixture, const QString &user, const QString &password)
    {
        return ServerConfig{fixture.server.url(), user, password};
    }

private slots:
    void init()
    {
        m_prefs = std::make_shared<PreferenceStore>(
            m_home.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())));
        // The window memory is tied to this function's preference file; cleanup detaches it so the
        // next init can attach afresh.
        QCoro::waitFor(WindowMemoryStore::init(m_prefs));
    }
    void cleanup() { WindowMemoryStore::detach(); }

    // Runs the test once for each server profile.
    void indexAndWalkFindTheSame_data() { addProfiles(); }
    void indexAndWalkFindTheSame()
    {
        QFETCH(Profile, profile);
        ApiFixture fixture(profile);
        // Three of ann's entries contain "report" in some case. The one under /files is outside
        // her base path, so it is not expected.
        fixture.write(QStringLiteral("/home/ann/docs/Report.pdf"), "r");
        fixture.write(QStringLiteral("/home/ann/docs/deep/old report.txt"), "o");
        fixture.write(QStringLiteral("/home/ann/other.txt"), "x");
        fixture.write(QStringLiteral("/files/report-elsewhere.txt"), "x");
        QDir().mkpath(fixture.local(QStringLiteral("/home/ann/REPORTS")));
        // The server reports a database search index.
        fixture.server.setSearchIndex(QStringLiteral("database"));

        AppState state(ConfigStore(configPath()), m_prefs);
        QCoro::waitFor(loginAs(state, loginOf(fixture, QStringLiteral("ann"), QStringLiteral("ann123"))));
        // The client learned at login that the index is there.
        QVERIFY(state.api()->facts().searchIndex);
        // Clears the requests so that only the search's own calls are counted.
        fixture.server.clearRequests();
        QCoro::waitFor(searchFor(state, QStringLiteral("report")));
        // Paths as the client writes them: the server's parent has ann's base path in front.
        const QSet<QString> expected{QStringLiteral("/docs/Report.pdf"), QStringLiteral("/docs/deep/old report.txt"),
                                     QStringLiteral("/REPORTS")};
        QCOMPARE(namesOf(state.searchResults()), expected);
        QCOMPARE(state.searchSource(), AppState::SearchSource::Index);
        // The index answered on its own: one search call and no folder listing.
        QCOMPARE(requestsTo(fixture.server, QStringLiteral("/api/fs/list")), 0);
        QCOMPARE(requestsTo(fixture.server, QStringLiteral("/api/fs/search")), 1);

        // The settings said yes, the server now says "search not available": the folders are
        // walked, with the same results, and the index is not asked again this session.
        fixture.server.setSearchIndex(QStringLiteral("none"));
        QCoro::waitFor(searchFor(state, QStringLiteral("REPORT")));
        QCOMPARE(namesOf(state.searchResults()), expected);
        QCOMPARE(state.searchSource(), AppState::SearchSource::Walk);
        // The refusal is remembered, so the next search in this session goes straight to the walk.
        QVERIFY(!state.api()->facts().searchIndex);
        fixture.server.clearRequests();
        QCoro::waitFor(searchFor(state, QStringLiteral("report")));
        QCOMPARE(requestsTo(fixture.server, QStringLiteral("/api/fs/search")), 0);
    }

    void aStaleIndexResultSaysSo()
    {
        // The server caches listings, so a folder read once can be shown as it was.
        ApiFixture fixture(Profile::AlistNew, StorageOptions{.listingCache = true});
        fixture.write(QStringLiteral("/files/music/song.mp3"), "s");
        fixture.write(QStringLiteral("/files/music/other.mp3"), "o");
        fixture.server.setSearchIndex(QStringLiteral("database"));
        AppState state(ConfigStore(configPath()), m_prefs);
        QCoro::waitFor(loginAs(state, loginOf(fixture, QStringLiteral("admin"), QStringLiteral("admin123"))));
        // Opening the folder fills the server's listing cache.
        QCoro::waitFor(state.open(QStringLiteral("/files/music"))); // the server caches the folder

        // The file is deleted on disk without the server knowing, so the index still lists it.
        QFile::remove(fixture.local(QStringLiteral("/files/music/song.mp3")));
        QCoro::waitFor(searchFor(state, QStringLiteral("song")));
        QCOMPARE(namesOf(state.searchResults()), QSet<QString>{QStringLiteral("/files/music/song.mp3")});
        // The folder is read anew: its cached listing would still show the file.
        QVERIFY(!QCoro::waitFor(state.openResult(state.searchResults().first())));
        QCOMPARE(state.currentPath(), QStringLiteral("/files/music"));
        QCOMPARE(namesOf(state.items()), QSet<QString>{QStringLiteral("other.mp3")});

        QCoro::waitFor(searchFor(state, QStringLiteral("other")));
        // A result that exists opens its folder and selects the file.
        QVERIFY(QCoro::waitFor(state.openResult(state.searchResults().first())));
        QCOMPARE(state.selected(), QStringList{QStringLiteral("other.mp3")});
    }

    void aProtectedFolderOpensWithItsPassword_data() { addProfiles(); }
    void aProtectedFolderOpensWithItsPassword()
    {
        QFETCH(Profile, profile);
        // Thumbnails are on for this storage, so the picture below gets a thumbnail URL.
        ApiFixture fixture(profile, StorageOptions{.thumbnails = true});
        fixture.server.addUser(bob());
        fixture.write(QStringLiteral("/files/私密/a.txt"), "secret text");
        fixture.write(QStringLiteral("/files/私密/sub/b.txt"), "below");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(fixture.local(QStringLiteral("/files/私密/p.png")));
        fixture.write(QStringLiteral("/files/open.txt"), "o");
        // passwordSub makes the same password cover the folders below.
        fixture.server.setMeta(
            MetaSpec{.path = QStringLiteral("/files/私密"), .password = QStringLiteral("1234"), .passwordSub = true});
        fixture.server.setSearchIndex(QStringLiteral("database"));

        AppState state(ConfigStore(configPath()), m_prefs);
        QCoro::waitFor(loginAs(state, loginOf(fixture, QStringLiteral("bob"), QStringLiteral("bob123"))));
        // Without a password the folder shows as locked with no items. It is not flagged wrong
        // because no password was tried.
        QCoro::waitFor(state.open(QStringLiteral("/私密")));
        QCOMPARE(state.lockedFolder(), std::optional<QString>(QStringLiteral("/私密")));
        QVERIFY(!state.lockedPasswordWrong());
        QVERIFY(state.items().isEmpty());
        QCOMPARE(state.error().value_or(QString()), QStringLiteral("“/私密” 需要密码"));
        // The count goes up each time the lock is reported again; the wrong password must add
        // exactly one.
        const quint64 asked = state.lockCount();

        // The third argument asks to keep the password; a wrong one keeps the folder locked and
        // flagged.
        QCoro::waitFor(state.unlock(QStringLiteral("/私密"), QStringLiteral("4321"), false));
        QVERIFY(state.lockedFolder());
        QVERIFY(state.lockedPasswordWrong());
        QCOMPARE(state.lockCount(), asked + 1);

        // The right password, kept, opens the folder and clears the error.
        QCoro::waitFor(state.unlock(QStringLiteral("/私密"), QStringLiteral("1234"), true));
        QVERIFY(!state.lockedFolder());
        QVERIFY(!state.error());
        QCOMPARE(namesOf(state.items()), (QSet<QString>{"a.txt", "p.png", "sub"}));

        // Below it the same password opens the folders, as the server lets it.
        QCoro::waitFor(state.open(QStringLiteral("/私密/sub")));
        QCOMPARE(namesOf(state.items()), QSet<QString>{QStringLiteral("b.txt")});

        // The picture's thumbnail, the file's bytes and an upload into the folder.
        QCoro::waitFor(state.open(QStringLiteral("/私密")));
        // Finds the picture among the items by name.
        const auto picItem = std::find_if(state.items().cbegin(), state.items().cend(),
                                          [](const FileItem &item) { return item.name() == u"p.png"; });
        QVERIFY(picItem != state.items().cend());
        // The thumbnail is fetched with a new network manager that has no session, so the URL
        // alone must be enough for the server.
        const std::optional<QString> thumb = state.thumbUrl(*picItem);
        QVERIFY(thumb);
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(*thumb)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Waits up to 10 s for the reply.
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(!QImage::fromData(reply->readAll()).isNull());
        reply->deleteLater();

        QTemporaryDir downloads;
        CancelToken token;
        // The download from the protected folder must succeed rather than return false or throw.
        QCOMPARE(QCoro::waitFor(settled(state.api()->downloadFile(QStringLiteral("/私密/a.txt"), downloads.path(),
                                                                  QStringLiteral("a.txt"), {}, &token))),
                 std::optional<bool>(true));
        QFile got(downloads.filePath(QStringLiteral("a.txt")));
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), QByteArray("secret text"));

        const QString local = downloads.filePath(QStringLiteral("up.txt"));
        QFile up(local);
        QVERIFY(up.open(QIODevice::WriteOnly));
        up.write("uploaded");
        up.close();
        // The upload goes into the protected folder and is checked on the server's disk.
        QCOMPARE(QCoro::waitFor(settled(
                     state.api()->uploadFile(local, QStringLiteral("/私密"), QStringLiteral("up.txt"), {}, &token))),
                 std::optional<bool>(true));
        QCOMPARE(fixture.read(QStringLiteral("/files/私密/up.txt")), QByteArray("uploaded"));

        // The index finds what is inside only with the password, which a search from inside sends.
        fixture.server.rebuildSearchIndex();
        // The current folder is still /私密, so this search starts from inside it.
        QCoro::waitFor(searchFor(state, QStringLiteral("b.txt")));
        QCOMPARE(namesOf(state.searchResults()), QSet<QString>{QStringLiteral("/私密/sub/b.txt")});
        // From above it the folder is searched on its own with its password, as long as it is known.
        state.clearSearch();
        QCoro::waitFor(state.open(QStringLiteral("/")));
        QCoro::waitFor(searchFor(state, QStringLiteral("b.txt")));
        QCOMPARE(namesOf(state.searchResults()), QSet<QString>{QStringLiteral("/私密/sub/b.txt")});
        // Once the password is forgotten the folder's contents are not found; setting it again
        // restores it for this session.
        state.api()->passwords().forget(QStringLiteral("/私密"));
        QCoro::waitFor(searchFor(state, QStringLiteral("b.txt")));
        QVERIFY(state.searchResults().isEmpty());
        state.api()->passwords().set(QStringLiteral("/私密"), QStringLiteral("1234"));

        // Kept sealed beside the saved login, and sent again by the next session.
        const FolderPasswordStore store(configPath());
        QFile kept(store.path());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The saved password does not appear as plain text in the file.
        QVERIFY(!kept.readAll().contains("1234"));
        // A new session with the same config sends the kept password, so the folder below opens
        // without asking.
        AppState next(ConfigStore(configPath()), m_prefs);
        QCoro::waitFor(loginAs(next, loginOf(fixture, QStringLiteral("bob"), QStringLiteral("bob123"))));
        QCoro::waitFor(next.open(QStringLiteral("/私密/sub")));
        QVERIFY(!next.lockedFolder());
        QCOMPARE(namesOf(next.items()), QSet<QString>{QStringLiteral("b.txt")});
    }

    void onlyAPasswordThatOpenedTheFolderIsKept()
    {
        ApiFixture fixture;
        UserSpec ann = makeUser(QStringLiteral("ann"), QStringLiteral("ann123"), QStringLiteral("/home/ann"));
        ann.permission = kAskedForPasswords;
        fixture.server.addUser(ann);
        fixture.write(QStringLiteral("/home/ann/locked/a.txt"), "a");
        fixture.server.setMeta(MetaSpec{.path = QStringLiteral("/home/ann/locked"), .password = QStringLiteral("pw")});
        // Kept passwords are looked up under this key of server URL and user.
        const QString account = fixture.server.url() + QStringLiteral("|ann");
        const FolderPasswordStore store(configPath());
        // Each call is a whole session: a new state logs in, opens /locked, runs the steps and is
        // destroyed.
        const auto session = [&](const std::function<void(AppState &)> &use) {
            AppState state(ConfigStore(configPath()), m_prefs);
            QCoro::waitFor(loginAs(state, loginOf(fixture, QStringLiteral("ann"), QStringLiteral("ann123"))));
            QCoro::waitFor(state.open(QStringLiteral("/locked")));
            use(state);
        };
        session([&](AppState &state) {
            // A wrong one is neither kept nor sent again; the right one, asked to, is kept.
            QCoro::waitFor(state.unlock(QStringLiteral("/locked"), QStringLiteral("bad"), true));
            QVERIFY(state.lockedPasswordWrong());
            QVERIFY(store.load(account).isEmpty());
            QVERIFY(state.api()->passwords().forPath(QStringLiteral("/locked")).isEmpty());
            QCoro::waitFor(state.unlock(QStringLiteral("/locked"), QStringLiteral("pw"), true));
            QCOMPARE(namesOf(state.items()), QSet<QString>{QStringLiteral("a.txt")});
            QCOMPARE(store.load(account).value(QStringLiteral("/locked")), QStringLiteral("pw"));
        });
        // The administrator changes it: the kept one is refused as wrong; the new one, not to be
        // kept, opens the folder and the old one is let go.
        fixture.server.setMeta(MetaSpec{.path = QStringLiteral("/home/ann/locked"), .password = QStringLiteral("pw2")});
        session([&](AppState &state) {
            // The next session sends the kept "pw", which is refused, so the folder is flagged
            // wrong right away.
            QCOMPARE(state.lockedFolder(), std::optional<QString>(QStringLiteral("/locked")));
            QVERIFY(state.lockedPasswordWrong());
            // The new password with keep set to false opens the folder and removes the old one
            // from the store.
            QCoro::waitFor(state.unlock(QStringLiteral("/locked"), QStringLiteral("pw2"), false));
            QVERIFY(!state.lockedFolder());
            QVERIFY(store.load(account).isEmpty());
        });
        // With nothing kept, the third session shows the lock without a wrong password.
        session([&](AppState &state) {
            QCOMPARE(state.lockedFolder(), std::optional<QString>(QStringLiteral("/locked")));
            QVERIFY(!state.lockedPasswordWrong());
        });
    }

    void refreshReadsPastTheServersCache_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<bool>("writer");
        QTest::newRow("classic, may write") << Profile::Classic << true;
        QTest::newRow("openlist, may write") << Profile::OpenList << true;
        QTest::newRow("classic, reads only") << Profile::Classic << false;
        QTest::newRow("alist-new, reads only") << Profile::AlistNew << false;
    }
    void refreshReadsPastTheServersCache()
    {
        QFETCH(Profile, profile);
        QFETCH(bool, writer);
        ApiFixture fixture(profile, StorageOptions{.listingCache = true});
        UserSpec reader = bob();
        // A reader has no rights at all.
        if (!writer)
            reader.permission = 0;
        fixture.server.addUser(reader);
        fixture.write(QStringLiteral("/files/first.txt"), "1");
        AppState state(ConfigStore(configPath()), m_prefs);
        QCoro::waitFor(loginAs(state, loginOf(fixture, QStringLiteral("bob"), QStringLiteral("bob123"))));
        // Logging in opens bob's root, which is the storage /files.
        QCOMPARE(namesOf(state.items()), QSet<QString>{QStringLiteral("first.txt")});

        // Another program adds a file: the cache still has the folder as it was.
        fixture.write(QStringLiteral("/files/second.txt"), "2");
        // A plain refresh gets the server's cached listing, so the new file does not show.
        QCoro::waitFor(state.refresh());
        QCOMPARE(namesOf(state.items()), QSet<QString>{QStringLiteral("first.txt")});

        // A storage that fails says so: its old listing is not shown as if it were fresh.
        fixture.server.addFault(Fault::jsonError(500, QStringLiteral("failed get objs: token expired"))
                                    .on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$"))
                                    .withBody(QStringLiteral("\"refresh\":true"))
                                    .times(1));
        // reload asks for a fresh listing and shows the server's error rather than the old
        // listing.
        QCoro::waitFor(state.reload());
        QCOMPARE(state.error().value_or(QString()), QStringLiteral("failed get objs: token expired"));

        fixture.server.clearRequests();
        QCoro::waitFor(state.reload());
        QVERIFY(!state.error());
        int refreshes = 0;
        for (const RecordedRequest &request : fixture.server.requests())
            refreshes += request.decodedPath == u"/api/fs/list" && request.body.contains("\"refresh\":true");
        // Each reload asks for a fresh listing exactly once.
        QCOMPARE(refreshes, 1);
        if (writer) {
            QCOMPARE(namesOf(state.items()), (QSet<QString>{"first.txt", "second.txt"}));
            // A writer gets the fresh listing in one request.
            QCOMPARE(requestsTo(fixture.server, QStringLiteral("/api/fs/list")), 1);
        } else {
            // Refused a fresh listing, the account still gets the folder, from the cache.
            QCOMPARE(namesOf(state.items()), QSet<QString>{QStringLiteral("first.txt")});
            // The reader is refused the fresh listing and is given the folder from a second, plain
            // request.
            QCOMPARE(requestsTo(fixture.server, QStringLiteral("/api/fs/list")), 2);
        }
    }

    void nothingNewAtVirtualLevels_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("refused");
        for (const auto &[name, profile] :
             {std::pair{"classic", Profile::Classic}, std::pair{"alist-new", Profile::AlistNew},
              std::pair{"openlist", Profile::OpenList}}) {
            // In every profile the admin's root is above the storages and is refused, while a
            // storage, or ann's own root, is not.
            QTest::addRow("%s, admin at the root", name) << profile << "admin"
                                                         << "/" << true;
            QTest::addRow("%s, admin in a storage", name) << profile << "admin"
                                                          << "/files" << false;
            QTest::addRow("%s, ann at her root", name) << profile << "ann"
                                                       << "/" << false;
        }
        // A user with the server's root as his: only AList's "provider" tells; OpenList says
        // "unknown" everywhere, so nothing is refused before the server has its say.
        QTest::addRow("classic, carl at the root") << Profile::Classic << "carl"
                                                   << "/" << true;
        // carl at the root is refused wherever the provider tells, which is the case for classic
        // and alist-new but not openlist.
        QTest::addRow("alist-new, carl at the root") << Profile::AlistNew << "carl"
                                                     << "/" << true;
        QTest::addRow("openlist, carl at the root") << Profile::OpenList << "carl"
                                                    << "/" << false;
        // Inside a storage nothing is refused, even for carl.
        QTest::addRow("classic, carl in a storage") << Profile::Classic << "carl"
                                                    << "/home" << false;
    }
    void nothingNewAtVirtualLevels()
    {
        QFETCH(Profile, profile);
        QFETCH(QString, user);
        QFETCH(QString, folder);
        QFETCH(bool, refused);
        ApiFixture fixture(profile);
        fixture.server.addUser(makeUser(QStringLiteral("carl"), QStringLiteral("carl123")));
        // Passwords here are admin123 for admin and otherwise the user name followed by 123.
        const QString password = user == u"admin" ? QStringLiteral("admin123") : user + QStringLiteral("123");
        AppState state(ConfigStore(configPath()), m_prefs);
        QCoro::waitFor(loginAs(state, loginOf(fixture, user, password)));
        QCoro::waitFor(state.open(folder));
        QVERIFY(!state.error());
        // A reason is given exactly when new items are refused, and it is the fixed text
        // VirtualLevel::reason().
        QCOMPARE(state.whyNoNewItems().has_value(), refused);
        if (refused)
            QCOMPARE(*state.whyNoNewItems(), VirtualLevel::reason());
    }

    void virtualLevelRule_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("providerTells");
        QTest::addColumn<QStringList>("mounts");
        QTest::addColumn<bool>("mountsKnown");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isVirtual");
        // Two mounts, one of them two levels deep.
        const QStringList mounts{"/a/b", "/c"};
        // These rows have no mount list, so only the provider decides, and only when it tells.
        QTest::newRow("alist: no storage says so") << "unknown" << true << QStringList() << false << "/x" << true;
        QTest::newRow("alist: a driver holds it") << "Local" << true << QStringList() << false << "/x" << false;
        QTest::newRow("openlist or unknown: tells nothing")
            << "unknown" << false << QStringList() << false << "/x" << false;
        // With mounts known, a folder above a mount is virtual, while a mount and anything inside
        // it are not.
        QTest::newRow("above a mount") << "unknown" << false << mounts << true << "/a" << true;
        QTest::newRow("the root above mounts") << "unknown" << false << mounts << true << "/" << true;
        QTest::newRow("a mount itself") << "unknown" << false << mounts << true << "/a/b" << false;
        QTest::newRow("inside a mount") << "unknown" << false << mounts << true << "/c/d/e" << false;
        // "/cc" only begins with the same letters as "/c" and is not inside it. It counts as
        // virtual even though the provider says "Local", because a known mount list decides over
        // the provider.
        QTest::newRow("a name that only starts alike") << "Local" << true << mounts << true << "/cc" << true;
        // A storage at "/" holds every path, so "/x" is not virtual even though the provider says
        // "unknown".
        QTest::newRow("a storage at the root") << "unknown" << true << QStringList{"/"} << true << "/x" << false;
    }
    void virtualLevelRule()
    {
        QFETCH(QString, provider);
        QFETCH(bool, providerTells);
        QFETCH(QStringList, mounts);
        QFETCH(bool, mountsKnown);
        QFETCH(QString, path);
        QFETCH(bool, isVirtual);
        // An empty optional means the mounts are not known, which is not the same as an empty
        // list.
        const VirtualLevel level{provider, providerTells,
                                 mountsKnown ? std::optional<QStringList>(mounts) : std::nullopt};
        QCOMPARE(level.isVirtual(path), isVirtual);
    }
};

QTEST_GUILESS_MAIN(TstServerFeatures)
#include "tst_server_features.moc"
