/*
 * Integration tests that drive AppState and its TrashService against an ApiFixture server whose
 * files live in a local folder. Each test opens a session, writes files through the fixture, logs
 * in, selects listed items and runs an operation. It then checks three things: the server-side
 * files, the raw trash index stored in the shared PreferenceStore under TrashService::kIndexKey,
 * and AppState's error and selection. init gives every test function its own prefs file and
 * APPDATA folder and initialises WindowMemoryStore on that prefs file before the test runs.
 * cleanup detaches it afterwards. open builds the AppState, and login must follow it before any
 * operation.
 */
#include "api_fixture.h"
#include "coro_test.h"

#include "logging/crash_log.h"
#include "storage/window_memory.h"
#include "state/app_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qovtest;

namespace {

// Keeps the listing's order, so a comparison with it checks order as well as content.
QStringList names(const QList<FileItem> &items)
{
    QStringList list;
    for (const FileItem &item : items)
        list << item.name();
    return list;
}

// Sorted so that comparisons do not depend on trash.list()'s newest-first order, or on the order
// of entries within a single batch.
QStringList trashPaths(const TrashService &trash)
{
    QStringList paths;
    for (const TrashEntry &entry : trash.list())
        paths << entry.path;
    paths.sort();
    return paths;
}

// Reads the stored text directly, without TrashService's filtering, so it also shows entries of
// other servers and elements the service cannot read. A parse failure yields a one-element array
// holding "invalid", so a size check fails visibly instead of matching an empty index.
QJsonArray rawIndex(const PreferenceStore &prefs)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(prefs.text(TrashService::kIndexKey).value_or(QString()).toUtf8(), &error);
    return error.error == QJsonParseError::NoError ? document.array() : QJsonArray{QStringLiteral("invalid")};
}

} // namespace

class TstFileOperations : public QObject
{
    Q_OBJECT

private:
    // Holds the per-test config and prefs files, the redirected APPDATA folder and the download
    // targets; it is removed with the test object.
    QTemporaryDir m_home;
    // Shared by the AppState and the test body, so tests can overwrite the trash index before an
    // operation and read what was written after it.
    std::shared_ptr<PreferenceStore> m_prefs;

    // fixture is declared before state, so state is destroyed first and never outlives the server
    // it talks to.
    struct Session
    {
        ApiFixture fixture;
        std::unique_ptr<AppState> state;
    };
    std::unique_ptr<Session> open()
    {
        auto session = std::make_unique<Session>();
        // The config file is named after the current test function, so no test sees another test's
        // saved configuration.
        session->state = std::make_unique<AppState>(
            ConfigStore(m_home.filePath(QStringLiteral("cfg-%1.json").arg(QTest::currentTestFunction()))), m_prefs);
        return session;
    }
    void login(Session &s, const QString &folder)
    {
        // App paths are relative to ann's root, which the fixture stores under /home/ann: "/docs"
        // in the app is "/home/ann/docs" in the fixture.
        const ServerConfig config{s.fixture.server.url(), QStringLiteral("ann"), QStringLiteral("ann123")};
        QCoro::waitFor(s.state->login(config));
        // A failed QVERIFY returns only from this helper; QTest still records the failure, but the
        // caller goes on.
        QVERIFY(s.state->loggedIn());
        // For "/" no open call is made, and the folder shown right after login is used.
        if (folder != u"/")
            QCoro::waitFor(s.state->open(folder));
    }
    // toggleSelect flips the selection state, so a name that is already selected would be
    // deselected. Names that are absent from the current listing are silently ignored.
    void select(AppState &state, const QStringList &wanted)
    {
        for (const FileItem &item : state.items()) {
            if (wanted.contains(item.name()))
                state.toggleSelect(item);
        }
    }

private slots:
    void init()
    {
        // Redirects anything the app keeps under APPDATA into the temporary folder.
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        m_prefs = std::make_shared<PreferenceStore>(
            m_home.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())));
        // Awaited before any test body runs, and paired with detach in cleanup.
        QCoro::waitFor(WindowMemoryStore::init(m_prefs));
    }
    void cleanup() { WindowMemoryStore::detach(); }

    // Deleting two selected files creates one batch: both entries share a deletedAt, and the files
    // sit in /home/ann/.qov-trash/<deletedAt>. Restoring one file keeps the batch folder, and
    // restoring the last file removes it.
    void deleteMovesIntoOneBatchAndRestores()
    {
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/docs/a.txt"), "A");
        s->fixture.write(QStringLiteral("/home/ann/docs/b.txt"), "BB");
        s->fixture.write(QStringLiteral("/home/ann/docs/keep.txt"), "K");
        login(*s, QStringLiteral("/docs"));
        AppState &state = *s->state;
        select(state, {"b.txt", "a.txt"});
        QCoro::waitFor(state.deleteSelected());
        QVERIFY(state.selected().isEmpty());
        QCOMPARE(names(state.items()), QStringList{"keep.txt"});

        TrashService &trash = *state.trashService();
        const QList<TrashEntry> entries = trash.list();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).deletedAt, entries.at(1).deletedAt);
        QStringList paths{entries.at(0).path, entries.at(1).path};
        paths.sort();
        QCOMPARE(paths, (QStringList{"/docs/a.txt", "/docs/b.txt"}));
        // 1 byte for "A" plus 2 bytes for "BB" gives 3.
        QCOMPARE(trash.stats().totalSize, 3);
        const QString batch = QStringLiteral("/home/ann/.qov-trash/%1").arg(entries.first().deletedAt);
        QCOMPARE(s->fixture.read(batch + "/a.txt"), QByteArray("A"));

        // The index keeps its keys in order, with the server after them.
        const QString raw = m_prefs->text(TrashService::kIndexKey).value_or(QString());
        // The index is written with the keys p, n, s, d and t in that order, and a.txt comes
        // first.
        QVERIFY2(raw.startsWith(QStringLiteral("[{\"p\":\"/docs/a.txt\",\"n\":\"a.txt\",\"s\":1,\"d\":false,\"t\":")),
                 qPrintable(raw));
        // The owning server is recorded as the server URL and the user name joined by "|".
        QVERIFY(raw.contains(QStringLiteral(",\"srv\":\"%1|ann\"}").arg(s->fixture.server.url())));

        // Entries are picked by name because the test does not rely on their order within a batch.
        const TrashEntry a = entries.at(0).name == u"a.txt" ? entries.at(0) : entries.at(1);
        const TrashEntry b = entries.at(0).name == u"b.txt" ? entries.at(0) : entries.at(1);
        QVERIFY(QCoro::waitFor(trash.restore(a)));
        QCOMPARE(s->fixture.read(QStringLiteral("/home/ann/docs/a.txt")), QByteArray("A"));
        // fixture.local maps a server path to the file that backs it on disk.
        QVERIFY(QFileInfo::exists(s->fixture.local(batch))); // b is still in it
        QVERIFY(QCoro::waitFor(trash.restore(b)));
        QVERIFY(!QFileInfo::exists(s->fixture.local(batch)));
        QCOMPARE(trash.list().size(), 0);
    }

    // Two deletes of the same path, separated in time, create two batches. Restoring the newest
    // one recreates its missing parent folder and brings back the second content.
    void restoreWhenTheFolderIsGoneAndTwoBatches()
    {
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/old/x.txt"), "1");
        login(*s, QStringLiteral("/old"));
        AppState &state = *s->state;
        select(state, {"x.txt"});
        QCoro::waitFor(state.deleteSelected());
        // The wait makes the second delete's deletedAt strictly later, so it forms its own batch
        // instead of joining the first.
        QTest::qWait(5); // a second batch of its own
        s->fixture.write(QStringLiteral("/home/ann/old/x.txt"), "2");
        // The file was rewritten behind the app's back, so the listing is reloaded before
        // selecting it again.
        QCoro::waitFor(state.refresh());
        select(state, {"x.txt"});
        QCoro::waitFor(state.deleteSelected());
        TrashService &trash = *state.trashService();
        QCOMPARE(trash.list().size(), 2);
        QVERIFY(trash.list().at(0).deletedAt > trash.list().at(1).deletedAt); // newest first

        QDir(s->fixture.local(QStringLiteral("/home/ann/old"))).removeRecursively();
        // at(0) is the newest batch, the one holding "2".
        QVERIFY(QCoro::waitFor(trash.restore(trash.list().at(0))));
        QCOMPARE(s->fixture.read(QStringLiteral("/home/ann/old/x.txt")), QByteArray("2")); // its folder made again
        QCOMPARE(trash.list().size(), 1);
        QVERIFY(QCoro::waitFor(trash.purge(trash.list().at(0))));
        QCOMPARE(trash.stats().count, 0);
    }

    // Only entries whose srv matches this server and user are listed, and entries with no srv are
    // shown for every server. Emptying the trash removes only the listed entries. readIndex still
    // returns the foreign one, and purging that entry returns false.
    void indexBelongsToItsServer()
    {
        auto s = open();
        login(*s, QStringLiteral("/"));
        TrashService &trash = *s->state->trashService();
        const QString others = QStringLiteral(
            "[{\"p\":\"/a\",\"n\":\"a\",\"s\":1,\"d\":false,\"t\":1700000000000,\"srv\":\"http://other|bob\"},"
            "{\"p\":\"/old\",\"n\":\"old\",\"s\":5,\"d\":false,\"t\":1600000000000}]");
        m_prefs->setText(TrashService::kIndexKey, others);
        QCOMPARE(trash.list().size(), 1); // the old entry without a server shows everywhere
        QCOMPARE(trash.list().first().path, QStringLiteral("/old"));
        QCoro::waitFor(trash.empty());
        const QList<TrashEntry> left = trash.readIndex();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().server, QStringLiteral("http://other|bob"));
        QVERIFY(!QCoro::waitFor(trash.purge(left.first())));

        // An element whose p is not a string is dropped from the list, and text that is not JSON
        // counts as an empty index.
        m_prefs->setText(TrashService::kIndexKey, QStringLiteral("[{\"p\": 5}]"));
        QCOMPARE(trash.list().size(), 0);
        m_prefs->setText(TrashService::kIndexKey, QStringLiteral("not json"));
        QCOMPARE(trash.stats().count, 0);
        s->fixture.server.clearRequests();
        // An empty move list returns moved = 0 without sending any request.
        QCOMPARE(QCoro::waitFor(trash.moveManyToTrash({}, QStringLiteral("/"))).moved, 0);
        QVERIFY(s->fixture.server.requests().isEmpty());
    }

    // Each name contains a percent sequence. If the name were percent-decoded anywhere, it would
    // become a different name, for example "%2F" would become a slash.
    void namesWithPercentSurviveTheRecycleBin_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"a%1.txt", "a%2Fb.pdf", "x%3Dy", "img%5B1%5D.png", "a%20b"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    void namesWithPercentSurviveTheRecycleBin()
    {
        QFETCH(QString, name);
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/docs/") + name, "percent");
        s->fixture.write(QStringLiteral("/home/ann/docs/other.txt"), "o");
        login(*s, QStringLiteral("/docs"));
        AppState &state = *s->state;
        // Another server's entry shares the index and must survive every write.
        const QString foreign = QStringLiteral(
            "[{\"p\":\"/z\",\"n\":\"z\",\"s\":1,\"d\":false,\"t\":1700000000000,\"srv\":\"http://other|bob\"}]");
        // The index is seeded with a foreign entry just before the delete, so the size check below
        // proves that the delete's write kept it.
        m_prefs->setText(TrashService::kIndexKey, foreign);

        select(state, {name});
        QCoro::waitFor(state.deleteSelected());
        QCOMPARE(names(state.items()), QStringList{"other.txt"});
        QCOMPARE(rawIndex(*m_prefs).size(), 2);
        TrashService &trash = *state.trashService();
        const QList<TrashEntry> entries = trash.list();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().name, name);
        QCOMPARE(entries.first().path, QStringLiteral("/docs/") + name);

        QVERIFY(QCoro::waitFor(trash.restore(entries.first())));
        QCOMPARE(s->fixture.read(QStringLiteral("/home/ann/docs/") + name), QByteArray("percent"));
        QCOMPARE(trash.list().size(), 0);
        // Only the other server's entry remains after the restore.
        QCOMPARE(trash.readIndex().size(), 1); // the other server's

        // The transfer log names the file as it is, in its start and end lines.
        CrashLog::init();
        QCoro::waitFor(state.refresh());
        const QString target = m_home.filePath(QStringLiteral("dl-%1").arg(QTest::currentDataTag()));
        for (const FileItem &item : state.items()) {
            if (item.name() == name)
                state.downloadOne(item, target);
        }
        // QTRY polls until the download finishes or the default timeout runs out.
        QTRY_COMPARE(state.transferManager()->finishedCount(), 1);
        QFile log(CrashLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        CrashLog::disable();
        // "7 B" is the size of the 7-byte content "percent", and the path after "<-" is the server
        // path of the file.
        QVERIFY2(text.contains(QStringLiteral("[DOWN] 开始 ") + name + QStringLiteral("  7 B  <- /docs/") + name),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("[DOWN] 结束 ") + name + QStringLiteral(" state=")));
    }

    // The first phase shows that a partial move indexes only what arrived. With b.txt deleted
    // directly on disk, the server moves a.txt and then stops, so c.txt is never moved. The index
    // holds only a.txt, the error counts 1 moved and 2 failed, and c.txt stays listed.
    void partialMoveIndexesWhatArrived()
    {
        auto s = open();
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            s->fixture.write(QStringLiteral("/home/ann/docs/") + QString::fromUtf8(name), "x");
        login(*s, QStringLiteral("/docs"));
        AppState &state = *s->state;
        select(state, {"a.txt", "b.txt", "c.txt"});
        // b.txt vanishes behind the listing's back: the server moves a.txt, then stops at b.txt.
        QVERIFY(QFile::remove(s->fixture.local(QStringLiteral("/home/ann/docs/b.txt"))));
        QCoro::waitFor(state.deleteSelected());

        TrashService &trash = *state.trashService();
        QCOMPARE(trashPaths(trash), QStringList{"/docs/a.txt"});
        QCOMPARE(state.error(), QStringLiteral("1 项已移到回收站，其余 2 项移动失败，未被删除"));
        // b.txt is gone from disk and a.txt is in the trash, so only c.txt remains listed.
        QCOMPARE(names(state.items()), QStringList{"c.txt"});
        QVERIFY(state.selected().isEmpty());
        QVERIFY(QCoro::waitFor(trash.restore(trash.list().first())));
        QCOMPARE(s->fixture.read(QStringLiteral("/home/ann/docs/a.txt")), QByteArray("x"));

        // Nothing arrived: nothing is indexed, no empty batch folder stays behind.
        state.clearSelection();
        QCoro::waitFor(state.refresh());
        select(state, {"c.txt"});
        QVERIFY(QFile::remove(s->fixture.local(QStringLiteral("/home/ann/docs/c.txt"))));
        QCoro::waitFor(state.deleteSelected());
        QCOMPARE(state.error(), AppState::kNothingMovedToTrash());
        QCOMPARE(trash.list().size(), 0);
        QCOMPARE(QDir(s->fixture.local(QStringLiteral("/home/ann/.qov-trash")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // Writes to the index keep elements the service cannot parse and entries of other servers, in
    // their original positions. They also keep entries added while another operation is waiting.
    void indexChangesKeepWhatOthersWrote()
    {
        auto s = open();
        for (const char *name : {"a.txt", "b.txt", "late.txt"})
            s->fixture.write(QStringLiteral("/home/ann/") + QString::fromUtf8(name), "x");
        login(*s, QStringLiteral("/"));
        AppState &state = *s->state;
        TrashService &trash = *state.trashService();
        // An element this version cannot read, and one of another server: both stay as they are.
        const QJsonObject unreadable{{"p", "/q"}, {"n", "q"}, {"s", "big"}, {"d", false}, {"t", 1600000000000.0}};
        const QJsonObject foreign{
            {"p", "/z"}, {"n", "z"}, {"s", 1}, {"d", false}, {"t", 1700000000000.0}, {"srv", "http://other|bob"}};
        m_prefs->setText(TrashService::kIndexKey,
                         QString::fromUtf8(QJsonDocument(QJsonArray{unreadable, foreign}).toJson()));
        const QList<FileItem> listed = state.items();
        // Looks up a FileItem by name in the listing snapshot taken above.
        const auto item = [&listed](const QString &name) {
            return *std::find_if(listed.cbegin(), listed.cend(),
                                 [&name](const FileItem &i) { return i.name() == name; });
        };
        QCOMPARE(QCoro::waitFor(trash.moveManyToTrash({item("a.txt"), item("b.txt")}, QStringLiteral("/"))).moved, 2);
        QCOMPARE(trash.list().size(), 2);

        // Emptying: a.txt's purge is refused, and late.txt arrives while b.txt's purge waits.
        s->fixture.server.addFault(Fault::jsonError(500, QStringLiteral("refused"))
                                       .on(QString(), QStringLiteral("^/api/fs/remove$"))
                                       .times(1));
        s->fixture.server.addFault(Fault::latency(600).on(QString(), QStringLiteral("^/api/fs/remove$")));
        // The empty operation is started but not awaited, so the test can act while its removes
        // are still waiting.
        auto emptying = failureOf(trash.empty());
        // Waits until both removes have been sent, so late.txt's move happens while b.txt's remove
        // is still delayed.
        QTRY_COMPARE(requestCount(s->fixture.server.requests(), QStringLiteral("/api/fs/remove")), 2);
        QCOMPARE(QCoro::waitFor(trash.moveManyToTrash({item("late.txt")}, QStringLiteral("/"))).moved, 1);
        // The test expects the outcome of empty to carry no error, even though one purge was
        // refused.
        QVERIFY(!QCoro::waitFor(std::move(emptying)).error);

        // a.txt stays because its purge was refused, b.txt is gone, and late.txt survives the
        // write made by empty after its delay.
        QCOMPARE(trashPaths(trash), (QStringList{"/a.txt", "/late.txt"}));
        const QJsonArray raw = rawIndex(*m_prefs);
        // The 4 elements are the unreadable one, the foreign one, a.txt and late.txt; the first
        // two keep their place and their exact content.
        QCOMPARE(raw.size(), 4);
        QCOMPARE(raw.at(0).toObject(), unreadable);
        QCOMPARE(raw.at(1).toObject(), foreign);

        // A value that is no array at all is kept aside before the next write replaces it.
        m_prefs->setText(TrashService::kIndexKey, QStringLiteral("not json"));
        QCOMPARE(trash.list().size(), 0);
        s->fixture.write(QStringLiteral("/home/ann/d.txt"), "x");
        QCoro::waitFor(state.refresh());
        select(state, {"d.txt"});
        QCoro::waitFor(state.deleteSelected());
        QCOMPARE(trashPaths(trash), QStringList{"/d.txt"});
        QCOMPARE(m_prefs->text(TrashService::kIndexKey + QStringLiteral(".damaged")), QStringLiteral("not json"));
    }

    // The trash folder is left out of the listing, select-all, tree search and scan by type, but
    // opening it by path still lists it.
    void housekeepingFolderStaysHidden()
    {
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/photo.jpg"), "x");
        s->fixture.write(QStringLiteral("/home/ann/keep.jpg"), "x");
        login(*s, QStringLiteral("/"));
        AppState &state = *s->state;
        select(state, {"photo.jpg"});
        QCoro::waitFor(state.deleteSelected());
        QVERIFY(QFileInfo(s->fixture.local(QStringLiteral("/home/ann/.qov-trash"))).isDir());

        QCOMPARE(names(state.items()), QStringList{"keep.jpg"});
        state.selectAll();
        QCOMPARE(state.selected(), QStringList{"keep.jpg"});
        QCOMPARE(names(QCoro::waitFor(state.searchTree(QStringLiteral("photo")))), QStringList{});
        const auto anyFile = [](const FileItem &) {
            return true;
        };
        // scanByType reports full paths, and photo.jpg no longer counts since it now lives in the
        // hidden folder.
        QCOMPARE(names(QCoro::waitFor(state.scanByType(anyFile))), QStringList{"/keep.jpg"});
        // Opened on purpose, it still lists.
        QCoro::waitFor(state.open(QStringLiteral("/.qov-trash")));
        // The single item is the one batch folder created by the delete.
        QCOMPARE(state.items().size(), 1);
    }

    // The present and absent columns list fixture paths that must, or must not, exist after the
    // operation runs on search results from two folders.
    void searchResultsActInTheirOwnFolders_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QStringList origins{"/home/ann/docs/a.txt", "/home/ann/docs/sub/b.txt"};
        const QStringList moved{"/home/ann/dest/a.txt", "/home/ann/dest/b.txt"};
        // A move to trash removes the originals and creates nothing in dest.
        QTest::newRow("recycle bin") << "trash" << QStringList{} << origins + moved;
        QTest::newRow("move") << "move" << moved << origins;
        QTest::newRow("copy") << "copy" << origins + moved << QStringList{};
        QTest::newRow("delete forever") << "forever" << QStringList{} << origins + moved;
    }
    void searchResultsActInTheirOwnFolders()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/docs/a.txt"), "a");
        s->fixture.write(QStringLiteral("/home/ann/docs/sub/b.txt"), "b");
        QDir().mkpath(s->fixture.local(QStringLiteral("/home/ann/dest")));
        login(*s, QStringLiteral("/docs"));
        AppState &state = *s->state;
        state.setQuery(QStringLiteral(".txt"));
        // The search reaches the file in docs/sub, so the results span two folders.
        QCoro::waitFor(state.runSearch(QStringLiteral(".txt")));
        state.selectAll();
        // In search results the selection holds full paths instead of bare names.
        QCOMPARE(state.selected(), (QStringList{"/docs/a.txt", "/docs/sub/b.txt"}));

        if (operation == u"trash")
            QCoro::waitFor(state.deleteSelected());
        else if (operation == u"move")
            QCoro::waitFor(state.moveSelected(QStringLiteral("/dest")));
        else if (operation == u"copy")
            QCoro::waitFor(state.copySelected(QStringLiteral("/dest")));
        else
            QCoro::waitFor(state.deleteForever(state.selected()));
        // error is optional, and an unset value means the operation reported nothing.
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        QVERIFY(state.selected().isEmpty());
        for (const QString &path : present)
            QVERIFY2(QFile::exists(s->fixture.local(path)), qPrintable(path));
        for (const QString &path : absent)
            QVERIFY2(!QFile::exists(s->fixture.local(path)), qPrintable(path));

        TrashService &trash = *state.trashService();
        // Only the trash operation leaves index entries, so every other row stops after checking
        // that the list is empty.
        if (operation != u"trash") {
            QCOMPARE(trash.list().size(), 0);
            return;
        }
        // One batch per folder, each entry restorable to where it was.
        QCOMPARE(trashPaths(trash), (QStringList{"/docs/a.txt", "/docs/sub/b.txt"}));
        // One batch per source folder, so the two entries have different deletedAt values.
        QVERIFY(trash.list().at(0).deletedAt != trash.list().at(1).deletedAt);
        for (const TrashEntry &entry : trash.list())
            QVERIFY(QCoro::waitFor(trash.restore(entry)));
        QCOMPARE(s->fixture.read(QStringLiteral("/home/ann/docs/a.txt")), QByteArray("a"));
        QCOMPARE(s->fixture.read(QStringLiteral("/home/ann/docs/sub/b.txt")), QByteArray("b"));
    }

    // Each operation is paired with the endpoint that will be delayed while it waits. Every pair
    // runs twice: once ending with logout, and once destroying the AppState.
    void sessionEndsWhileAnOperationWaits_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("destroy");
        const QList<QPair<const char *, const char *>> operations{{"folder walk", "/api/fs/list"},
                                                                  {"move to recycle bin", "/api/fs/move"},
                                                                  {"restore, checking the folder", "/api/fs/get"},
                                                                  {"restore, moving back", "/api/fs/move"},
                                                                  {"purge", "/api/fs/remove"},
                                                                  {"empty", "/api/fs/remove"}};
        for (const auto &[operation, endpoint] : operations) {
            QTest::addRow("%s, logout", operation) << operation << endpoint << false;
            QTest::addRow("%s, quit", operation) << operation << endpoint << true;
        }
    }
    void sessionEndsWhileAnOperationWaits()
    {
        QFETCH(QString, operation);
        QFETCH(QString, endpoint);
        QFETCH(bool, destroy);
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/dir/x.txt"), "x");
        s->fixture.write(QStringLiteral("/home/ann/dir/sub/y.txt"), "y");
        s->fixture.write(QStringLiteral("/home/ann/t.txt"), "t");
        s->fixture.write(QStringLiteral("/home/ann/keep/gone.txt"), "g");
        login(*s, QStringLiteral("/keep"));
        AppState &state = *s->state;
        // gone.txt is put in the trash first, so restore, purge and empty have an entry to work
        // on; the test then returns to the root.
        select(state, {"gone.txt"});
        QCoro::waitFor(state.deleteSelected());
        TrashService *trash = state.trashService();
        const TrashEntry entry = trash->list().first();
        QCoro::waitFor(state.open(QStringLiteral("/")));

        s->fixture.server.clearRequests();
        // Only requests whose whole path matches the endpoint are delayed, each by 800 ms.
        s->fixture.server.addFault(Fault::latency(800).on(QString(), u'^' + endpoint + u'$'));
        std::optional<QCoro::Task<Outcome>> waiting;
        if (operation == u"folder walk") {
            const FileItem dir = *std::find_if(state.items().cbegin(), state.items().cend(),
                                               [](const FileItem &i) { return i.name() == u"dir"; });
            // The download of dir is not awaited; it lists dir and its subfolder through the
            // delayed list endpoint.
            state.downloadOne(dir, m_home.filePath(QStringLiteral("walk-%1").arg(QTest::currentDataTag())));
        } else if (operation == u"move to recycle bin") {
            select(state, {"t.txt"});
            waiting = failureOf(state.deleteSelected());
        } else if (operation.startsWith(u"restore")) {
            // Both restore rows make the same call; only the delayed endpoint differs, so the wait
            // falls on a different step of the restore.
            waiting = failureOf(trash->restore(entry));
        } else if (operation == u"purge") {
            waiting = failureOf(trash->purge(entry));
        } else {
            waiting = failureOf(trash->empty());
        }
        // Once the delayed request has been sent, the operation is known to be waiting on it.
        QTRY_COMPARE(requestCount(s->fixture.server.requests(), endpoint), 1);

        // After reset, state and trash must not be used; the checks on them below run only in the
        // logout case.
        if (destroy)
            s->state.reset();
        else
            QCoro::waitFor(state.logout());
        if (waiting)
            QVERIFY(!QCoro::waitFor(std::move(*waiting)).error);
        if (!destroy) {
            QVERIFY(!state.loggedIn());
            QVERIFY(!state.trashService());
            QVERIFY(!state.error());
        }
        // Whatever was waiting has ended: nothing more reaches the server.
        s->fixture.server.clearRequests();
        // Waiting longer than the 800 ms delay gives any continuation time to send its next
        // request.
        QTest::qWait(1000);
        QVERIFY(s->fixture.server.requests().isEmpty());
        if (operation == u"move to recycle bin") {
            // The server carried out the move it had received; the index still knows the item.
            QVERIFY(!QFile::exists(s->fixture.local(QStringLiteral("/home/ann/t.txt"))));
            const QJsonArray index = rawIndex(*m_prefs);
            QVERIFY(std::any_of(index.cbegin(), index.cend(), [](const QJsonValue &entry) {
                return entry.toObject().value(QStringLiteral("p")).toString() == u"/t.txt";
            }));
        }
    }

    // Server refusals become AppState's error. A failed trash move deletes nothing and keeps the
    // selection. Empty selections send no move, and mkdir, copy and permanent delete complete.
    void refusalsBecomeTheError()
    {
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/a.txt"), "A");
        s->fixture.write(QStringLiteral("/home/ann/b.txt"), "B");
        login(*s, QStringLiteral("/"));
        AppState &state = *s->state;

        QCoro::waitFor(state.rename(state.items().at(0), QStringLiteral("b.txt")));
        QCOMPARE(state.error(), QStringLiteral("“b.txt” 已存在")); // the server's words go to the log

        // Nothing reached the recycle bin: nothing is deleted, and the user is told.
        s->fixture.server.addFault(Fault::jsonError(500, QStringLiteral("failed move"))
                                       .on(QString(), QStringLiteral("^/api/fs/move$"))
                                       .times(1));
        select(state, {"a.txt"});
        QCoro::waitFor(state.deleteSelected());
        QCOMPARE(state.error(), AppState::kNothingMovedToTrash());
        QCOMPARE(state.selected(), QStringList{"a.txt"});
        QVERIFY(QFile::exists(s->fixture.local(QStringLiteral("/home/ann/a.txt"))));

        s->fixture.server.clearRequests();
        state.clearSelection();
        // With nothing selected, the move sends no request to the server.
        QCoro::waitFor(state.moveSelected(QStringLiteral("/x")));
        QCOMPARE(requestCount(s->fixture.server.requests(), QStringLiteral("/api/fs/move")), 0);

        QCoro::waitFor(state.mkdir(QStringLiteral("新建文件夹")));
        QVERIFY(QFileInfo(s->fixture.local(QStringLiteral("/home/ann/新建文件夹"))).isDir());
        select(state, {"a.txt", "b.txt"});
        QCoro::waitFor(state.copySelected(QStringLiteral("/新建文件夹")));
        QVERIFY(state.selected().isEmpty());
        QCOMPARE(s->fixture.read(QStringLiteral("/home/ann/新建文件夹/b.txt")), QByteArray("B"));
        // deleteForever takes names relative to the open folder.
        QCoro::waitFor(state.deleteForever({"b.txt"}));
        QVERIFY(!QFile::exists(s->fixture.local(QStringLiteral("/home/ann/b.txt"))));
    }

    // The queue lists the loose file first and then the folders' files in the given folder order.
    // The whole upload causes exactly one folder reload, and the empty folder f1/inner is still
    // created on the server.
    void uploadsThenOneReload()
    {
        auto s = open();
        login(*s, QStringLiteral("/"));
        AppState &state = *s->state;
        const QString local = m_home.filePath(QStringLiteral("up"));
        QDir().mkpath(local + "/f1/inner");
        QDir().mkpath(local + "/f2");
        for (const char *file : {"/one.txt", "/f1/inner/x.txt", "/f2/y.txt"}) {
            QFile f(local + QString::fromUtf8(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("data");
        }
        s->fixture.server.clearRequests();
        QCoro::waitFor(state.uploadFiles({local + "/f1", local + "/one.txt", local + "/f2"}));
        TransferManager &queue = *state.transferManager();
        QStringList order;
        for (const auto &task : queue.tasks())
            order << task->name;
        QCOMPARE(order, (QStringList{"one.txt", "x.txt", "y.txt"}));
        QCOMPARE(queue.finishedCount(), 3);
        QCOMPARE(requestCount(s->fixture.server.requests(), QStringLiteral("/api/fs/list")), 1);
        QCOMPARE(names(state.items()), (QStringList{"f1", "f2", "one.txt"}));
        QVERIFY(QFileInfo(s->fixture.local(QStringLiteral("/home/ann/f1/inner"))).isDir());
    }

    // With zero concurrency the tasks are only planned and never run. The selected folder is
    // expanded into its files, and the planned sources come out as "/a.txt", "/b.txt",
    // "/dir/c.txt".
    void downloadsOfTheSelection()
    {
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/a.txt"), "A");
        s->fixture.write(QStringLiteral("/home/ann/b.txt"), "B");
        s->fixture.write(QStringLiteral("/home/ann/dir/c.txt"), "C");
        login(*s, QStringLiteral("/"));
        AppState &state = *s->state;
        state.transferManager()->setMaxConcurrent(0); // plan only
        select(state, {"b.txt", "dir", "a.txt"});
        const QString target = m_home.filePath(QStringLiteral("dl"));
        state.downloadSelected(target);
        // downloadSelected is not awaited, and expanding dir takes a server listing, so the test
        // polls until all three tasks exist.
        QTRY_COMPARE(state.transferManager()->tasks().size(), 3);
        QStringList sources;
        for (const auto &task : state.transferManager()->tasks())
            sources << task->sourcePath;
        QCOMPARE(sources, (QStringList{"/a.txt", "/b.txt", "/dir/c.txt"}));
        QCOMPARE(state.selected().size(), 3); // downloads keep the selection
    }
};

QTEST_GUILESS_MAIN(TstFileOperations)
#include "tst_file_operations.moc"
