// The server's background work as the client follows it: copies and moves between storages,
// offline downloads, and uploads in pieces to servers that keep them between requests.

#include "api_fixture.h"
#include "session_home.h"

#include "state/app_state.h"
#include "transfers/transfer_manager.h"

#include <QSet>
#include <QtTest>

using namespace qovtest;

// Registering Profile as a metatype lets QTest::addColumn<Profile> and QFETCH keep it in data
// rows. Without it, the data-driven tests below do not compile.
Q_DECLARE_METATYPE(qovtest::Profile)

namespace {

// Every size in these tests is a whole number of mebibytes. The qint64 type keeps products such as
// 64 * kMiB (67108864) in a 64-bit type.
constexpr qint64 kMiB = 1024 * 1024;

/// ann's home, with a second storage mounted inside it at /home/ann/云盘.
struct TwoStorages
{
    // The backing folder "cloud-store" sits beside ann's home in the fixture's directory, not
    // under it. Files the server writes through the mount therefore land in cloudDir. The copy
    // test checks exactly this split. The folder is created before addStorage mounts it.
    explicit TwoStorages(Profile profile)
        : fixture(profile)
    {
        cloudDir = fixture.dir.filePath(QStringLiteral("cloud-store"));
        QDir().mkpath(cloudDir);
        fixture.server.addStorage(QStringLiteral("/home/ann/云盘"), cloudDir);
    }
    // Gives the on-disk path of a file in the second storage, so a test can read back what the
    // server wrote there.
    QString cloud(const QString &name) const { return cloudDir + u'/' + name; }

    ApiFixture fixture;
    QString cloudDir;
};

// Yields a row only when the list exists and holds exactly one row. With no list, zero rows
// (before the first poll) or two rows, it yields null, so QVERIFY(onlyRow(...)) keeps failing or
// waiting.
const ServerTasks::Row *onlyRow(const AppState &state)
{
    const ServerTasks *tasks = state.serverTasks();
    return tasks && tasks->rows().size() == 1 ? &tasks->rows().first() : nullptr;
}

// Returns -1 when onlyRow finds no single row. A QTRY_COMPARE on a task state can then keep
// waiting instead of dereferencing null.
int stateOf(const AppState &state)
{
    const ServerTasks::Row *row = onlyRow(state);
    return row ? row->task.state : -1;
}

// Matches by name only, among the items of the folder the state has open at that moment.
bool shows(const AppState &state, const QString &name)
{
    return std::any_of(state.items().cbegin(), state.items().cend(),
                       [&name](const FileItem &item) { return item.name() == name; });
}

// Keeps the X-Chunk-Index of each chunk request in the order the server recorded them, and skips
// every other request. Repeats are kept, so a piece sent twice appears twice, and callers can
// count distinct pieces and resends separately.
QList<int> chunkIndexes(const QList<RecordedRequest> &requests)
{
    QList<int> indexes;
    for (const RecordedRequest &request : requests) {
        if (request.decodedPath == u"/api/fs/multipart/chunk")
            indexes << request.header("X-Chunk-Index").toInt();
    }
    return indexes;
}

} // namespace

// QtTest runs each private slot as a test function. init and cleanup bracket every one of them.
class TstServerTasks : public QObject
{
    Q_OBJECT

private:
    // Begun before and ended after each test function. Every sign-in made through it is therefore
    // scoped to one test.
    SessionHome m_session;

    // Signs in as ann against the given server and blocks on QCoro::waitFor until the folder is
    // open. Callers get a state whose items are already those of that folder.
    std::unique_ptr<AppState> annIn(TwoStorages &server, const QString &folder)
    {
        auto state = m_session.signIn(server.fixture.server.url(), QStringLiteral("ann"));
        QCoro::waitFor(state->open(folder));
        return state;
    }
    // Toggles every item with that name. The QCOMPARE then requires the selection to be exactly
    // that one name, which fails if the file is absent or anything else was already selected.
    void select(AppState &state, const QString &name)
    {
        for (const FileItem &item : state.items()) {
            if (item.name() == name)
                state.toggleSelect(item);
        }
        QCOMPARE(state.selected(), QStringList{name});
    }

private slots:
    void init() { m_session.begin(); }
    void cleanup() { m_session.end(); }

    // Copy is tried on all three profiles, but move only on OpenList.
    void aTaskBetweenStoragesIsFollowedToItsEnd_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<bool>("move");
        QTest::newRow("classic copy") << Profile::Classic << false;
        QTest::newRow("alist-new copy") << Profile::AlistNew << false;
        QTest::newRow("openlist copy") << Profile::OpenList << false;
        QTest::newRow("openlist move") << Profile::OpenList << true;
    }
    // Follows one copy or move from its start, through visible progress, to success. It also
    // checks how often the client polls while the task runs and after it ends.
    void aTaskBetweenStoragesIsFollowedToItsEnd()
    {
        QFETCH(Profile, profile);
        QFETCH(bool, move);
        TwoStorages server(profile);
        // Six mebibytes at the rate set on the next line keeps the task running across several
        // polls.
        const QByteArray bytes = pattern(6 * kMiB);
        server.fixture.write(QStringLiteral("/home/ann/docs/big.bin"), bytes);
        server.fixture.server.setTaskRate(kMiB); // slow enough to be seen on its way
        auto state = annIn(server, QStringLiteral("/docs"));
        int started = 0;
        // Adds up the counts the signal reports, so one task started by one call gives exactly 1.
        connect(state.get(), &AppState::serverTasksStarted, this, [&started](int count) { started += count; });
        select(*state, QStringLiteral("big.bin"));
        QElapsedTimer clock;
        clock.start();
        // Both calls start the task on the server and return once it is started, not once it is
        // finished.
        if (move)
            QCoro::waitFor(state->moveSelected(QStringLiteral("/云盘")));
        else
            QCoro::waitFor(state->copySelected(QStringLiteral("/云盘")));
        // Checked right after the call returns, so the signal must have fired before the awaited
        // call finished.
        QCOMPARE(started, 1);
        QVERIFY(!state->error());
        QVERIFY(onlyRow(*state));
        QCOMPARE(onlyRow(*state)->task.kind, move ? QStringLiteral("move") : QStringLiteral("copy"));
        // A task started by this client remembers the folder it targets. Compare the task started
        // elsewhere, whose targetDir is empty.
        QCOMPARE(onlyRow(*state)->targetDir, QStringLiteral("/云盘"));
        // The user looks at the target while the server still fills it.
        QCoro::waitFor(state->open(QStringLiteral("/云盘")));
        // Waits up to 20000 ms for a row that has progressed but not ended. While it stays in that
        // state, the target folder must not list the file yet.
        QTRY_VERIFY_WITH_TIMEOUT(onlyRow(*state)->task.progress > 0 && !onlyRow(*state)->isFinished(), 20000);
        QVERIFY(!shows(*state, QStringLiteral("big.bin")));
        // Changes the rate set above before waiting for the task to succeed.
        server.fixture.server.setTaskRate(0);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(*state), int(ServerTask::Succeeded), 20000);
        // In the second storage's own folder, not in the folder of the first.
        QVERIFY(!QFile::exists(server.fixture.local(QStringLiteral("/home/ann/云盘/big.bin"))));
        QFile copied(server.cloud(QStringLiteral("big.bin")));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), bytes);
        // The source survives only a copy; after a move it is gone.
        QCOMPARE(QFile::exists(server.fixture.local(QStringLiteral("/home/ann/docs/big.bin"))), !move);
        // Its end reads the folder on screen again: the file shows without a refresh by hand.
        QTRY_VERIFY(shows(*state, QStringLiteral("big.bin")));
        // Asked at most every 2 seconds (the first look at sign-in asks each kind once).
        const QString undone = QStringLiteral("/api/task/%1/undone").arg(move ? "move" : "copy");
        // Counts polls of the endpoint for this task kind. It is used both for the rate bound and
        // for the check that polling stops.
        const int polls = requestCount(server.fixture.server.requests(), undone);
        // The bound allows one poll per two seconds, plus two for the sign-in look. For example,
        // 9000 ms elapsed gives 9000 / 2000 = 4 (integer division) + 2 = at most 6 polls.
        QVERIFY2(polls <= clock.elapsed() / 2000 + 2, qPrintable(QStringLiteral("%1 polls").arg(polls)));
        // Finished: nothing is asked any more.
        QTest::qWait(2500);
        // After 2500 ms, longer than one poll interval, the count must not have grown once the
        // task ended.
        QCOMPARE(requestCount(server.fixture.server.requests(), undone), polls);
    }

    void aFailedTaskShowsItsErrorAndARetryFinishesIt()
    {
        TwoStorages server(Profile::AlistNew);
        const QByteArray bytes = pattern(kMiB);
        server.fixture.write(QStringLiteral("/home/ann/docs/a.bin"), bytes);
        // The server makes any task on a.bin fail with this message. A retry later succeeds.
        server.fixture.server.failTasks(QStringLiteral("a.bin"), QStringLiteral("disk quota exceeded"));
        auto state = annIn(server, QStringLiteral("/docs"));
        select(*state, QStringLiteral("a.bin"));
        QCoro::waitFor(state->copySelected(QStringLiteral("/云盘")));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(*state), int(ServerTask::Failed), 20000);
        QCOMPARE(onlyRow(*state)->task.error, QStringLiteral("disk quota exceeded"));
        QVERIFY(onlyRow(*state)->task.canRetry());

        // Retries by the task's key. An empty lastError afterwards means the retry request itself
        // was accepted.
        QCoro::waitFor(state->serverTasks()->retry(onlyRow(*state)->task.key()));
        QCOMPARE(state->serverTasks()->lastError(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(*state), int(ServerTask::Succeeded), 20000);
        QFile copied(server.cloud(QStringLiteral("a.bin")));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), bytes);

        // An ended row leaves the list, and the server's list of finished tasks with it.
        QCoro::waitFor(state->serverTasks()->remove(onlyRow(*state)->task.key()));
        // The row goes as soon as remove returns. The delete request to the server is waited for
        // separately with QTRY, and it must happen exactly once.
        QVERIFY(state->serverTasks()->rows().isEmpty());
        QTRY_COMPARE(requestCount(server.fixture.server.requests(), QStringLiteral("/api/task/copy/delete")), 1);
    }

    void aCanceledTaskEndsCanceled()
    {
        TwoStorages server(Profile::OpenList);
        server.fixture.write(QStringLiteral("/home/ann/docs/big.bin"), pattern(8 * kMiB));
        // Half a mebibyte against 8 MiB keeps the task in Running long enough for the cancel to
        // reach it.
        server.fixture.server.setTaskRate(kMiB / 2);
        auto state = annIn(server, QStringLiteral("/docs"));
        select(*state, QStringLiteral("big.bin"));
        QCoro::waitFor(state->copySelected(QStringLiteral("/云盘")));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(*state), int(ServerTask::Running), 20000);
        QCoro::waitFor(state->serverTasks()->cancel(onlyRow(*state)->task.key()));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(*state), int(ServerTask::Canceled), 20000);
        // A canceled copy leaves no file, not even a partial one, in the second storage.
        QVERIFY(!QFile::exists(server.cloud(QStringLiteral("big.bin"))));
    }

    void tasksStartedElsewhereAreFollowedFromSignIn()
    {
        TwoStorages server(Profile::Classic);
        server.fixture.write(QStringLiteral("/home/ann/docs/big.bin"), pattern(4 * kMiB));
        server.fixture.server.setTaskRate(kMiB);
        // Another program (the web page) starts the copy.
        auto other = server.fixture.loggedIn(QStringLiteral("ann"));
        const QStringList names{"big.bin"};
        // The other login's copy returns one entry for the one name given.
        QCOMPARE(QCoro::waitFor(other->copy(QStringLiteral("/docs"), QStringLiteral("/云盘"), names)).size(), 1);
        // ann signs in only after the task is running, so the row must come from the server's own
        // list.
        auto state = annIn(server, QStringLiteral("/云盘"));
        QTRY_VERIFY(onlyRow(*state));
        // The client did not start this task, so it has no target folder for it.
        QCOMPARE(onlyRow(*state)->targetDir, QString());
        server.fixture.server.setTaskRate(0);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(*state), int(ServerTask::Succeeded), 20000);
        // The open folder is /云盘, so the end of the task must make the file appear there.
        QTRY_VERIFY(shows(*state, QStringLiteral("big.bin")));
    }

    void offlineDownloadsLandOrFailVisibly()
    {
        ApiFixture fixture(Profile::OpenList);
        const QByteArray bytes = pattern(3 * kMiB);
        fixture.write(QStringLiteral("/home/source.bin"), bytes);
        auto state = m_session.signIn(fixture.server.url(), QStringLiteral("admin"));
        // Offline download is offered to admin but not to ann on the same server.
        QVERIFY(state->api()->canOfflineDownload());
        QVERIFY(!fixture.loggedIn(QStringLiteral("ann"))->canOfflineDownload());
        QCoro::waitFor(state->open(QStringLiteral("/files")));
        // The server offers exactly one tool, so asking for any other must fail.
        QCOMPARE(QCoro::waitFor(state->offlineDownloadTools()), QStringList{"SimpleHttp"});

        // Both links are signed, so the missing file fails for being missing.
        const QString link = fixture.server.url() + QStringLiteral("/d/home/source.bin?sign=")
                           + fixture.server.sign(QStringLiteral("/home/source.bin"));
        const QString missing = fixture.server.url() + QStringLiteral("/d/home/missing.bin?sign=")
                              + fixture.server.sign(QStringLiteral("/home/missing.bin"));
        const QStringList both{link, missing};
        // An empty string means the request was accepted. A refusal returns text, as the aria2
        // case shows.
        QCOMPARE(QCoro::waitFor(state->addOfflineDownload(both, QStringLiteral("SimpleHttp"))), QString());
        // One row per link appears as soon as the call returns, before any poll.
        QCOMPARE(state->serverTasks()->rows().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(state->serverTasks()->unfinishedCount(), 0, 20000);
        const auto &rows = state->serverTasks()->rows();
        // Rows keep the order of the links: the existing file first, the missing one second.
        QCOMPARE(rows.at(0).task.state, int(ServerTask::Succeeded));
        // The download lands in /files, the folder open at the time.
        QCOMPARE(fixture.read(QStringLiteral("/files/source.bin")), bytes);
        QTRY_VERIFY(shows(*state, QStringLiteral("source.bin")));
        QCOMPARE(rows.at(1).task.state, int(ServerTask::Failed));
        // The server's own words, as it tells why.
        QVERIFY2(rows.at(1).task.error.startsWith(QLatin1String("failed to download")),
                 qPrintable(rows.at(1).task.error));

        // A tool the server does not have: nothing starts, and the user reads why.
        const QStringList one{link};
        // The unknown tool is refused with a message, sets the state's error, and leaves the row
        // count at 2.
        QVERIFY(!QCoro::waitFor(state->addOfflineDownload(one, QStringLiteral("aria2"))).isEmpty());
        QVERIFY(state->error());
        QCOMPARE(state->serverTasks()->rows().size(), 2);
    }

    void largeUploadsGoInPiecesOnlyWhereOffered_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pieces");
        // Classic and alist-new never report a piece size, even with pieces enabled on the server.
        QTest::newRow("classic") << Profile::Classic << true << false;
        QTest::newRow("alist-new") << Profile::AlistNew << true << false;
        QTest::newRow("openlist, off") << Profile::OpenList << false << false;
        QTest::newRow("openlist") << Profile::OpenList << true << true;
    }
    void largeUploadsGoInPiecesOnlyWhereOffered()
    {
        QFETCH(Profile, profile);
        QFETCH(bool, enabled);
        QFETCH(bool, pieces);
        ApiFixture fixture(profile);
        // Pieces of 4 MiB, enabled only where the row says so.
        fixture.server.setMultipart(enabled, 4 * kMiB);
        // TransferManager is built from a shared pointer, so the fixture's unique_ptr is released
        // into one.
        auto api = std::shared_ptr<AlistApi>(fixture.loggedIn(QStringLiteral("admin")).release());
        QCOMPARE(api->facts().multipartChunk, pieces ? 4 * kMiB : 0);
        TransferManager manager(api);
        const QString small = fixture.dir.filePath(QStringLiteral("small.bin"));
        const QString large = fixture.dir.filePath(QStringLiteral("large.bin"));
        // Exactly 4 MiB does not go in pieces, so with pieces it still takes one put.
        writeFileAt(small, pattern(4 * kMiB)); // one piece's size: a whole upload
        // 9 MiB over 4 MiB pieces is 2.25, so three pieces, indexed 0, 1 and 2.
        writeFileAt(large, pattern(9 * kMiB));
        QCoro::waitFor(manager.enqueueUpload({small, large}, QStringLiteral("/files")));
        QTRY_COMPARE_WITH_TIMEOUT(manager.finishedCount(), 2, 30000);
        QCOMPARE(sha256(fixture.local(QStringLiteral("/files/large.bin"))), sha256(large));
        QCOMPARE(sha256(fixture.local(QStringLiteral("/files/small.bin"))), sha256(small));
        const QList<RecordedRequest> log = fixture.server.requests();
        // With pieces only the small file uses put; without them both do.
        QCOMPARE(requestCount(log, QStringLiteral("/api/fs/put")), pieces ? 1 : 2);
        QCOMPARE(chunkIndexes(log), pieces ? (QList<int>{0, 1, 2}) : QList<int>());
    }

    void aPieceUploadCutTwiceGoesOnFromWhatTheServerHolds()
    {
        ApiFixture fixture(Profile::OpenList);
        auto api = std::shared_ptr<AlistApi>(fixture.loggedIn(QStringLiteral("admin")).release());
        TransferManager manager(api);
        // Short delays let the queue retry quickly after each restart cuts a run.
        for (auto &delay : manager.timings.retryDelays)
            delay = std::chrono::milliseconds(50);
        const QString local = fixture.dir.filePath(QStringLiteral("big.bin"));
        writeFileAt(local, pattern(64 * kMiB));
        // 64 MiB over 10 MiB pieces is 6.4, rounded up to 7.
        const int pieces = 7; // of 10 MiB
        // Each piece takes a moment on its way, so that a restart finds one half sent.
        fixture.server.setBodyRates(40 * kMiB, 0);
        QCoro::waitFor(manager.enqueueUpload({local}, QStringLiteral("/files")));
        const auto task = manager.tasks().first();
        // Restarts the server once three chunk requests are recorded, then again at six. Each cut
        // falls in the middle of the upload.
        for (const int cutAt : {3, 6}) {
            QTRY_VERIFY_WITH_TIMEOUT(chunkIndexes(fixture.server.requests()).size() >= cutAt, 30000);
            QVERIFY(fixture.server.restart());
        }
        // A restart that cuts an answer fails the run; the queue tries it again by itself.
        QTRY_VERIFY2_WITH_TIMEOUT(task->state == TransferState::Success, qPrintable(task->error.value_or(QString())),
                                  60000);
        QCOMPARE(sha256(fixture.local(QStringLiteral("/files/big.bin"))), sha256(local));

        const QList<RecordedRequest> log = fixture.server.requests();
        const QList<int> sent = chunkIndexes(log);
        // Every piece went, and never one the server held already: each new run went on from the
        // piece that was cut (sent again, maybe twice: once more with the token the restart
        // forgot), never from the start.
        QCOMPARE(QSet<int>(sent.cbegin(), sent.cend()).size(), pieces);
        // A non-decreasing order allows repeats but never a step back to a piece already held.
        QVERIFY2(std::is_sorted(sent.cbegin(), sent.cend()), qPrintable(QStringLiteral("%1").arg(sent.size())));
        // 7 + 4 = 11 allows each of the two cuts to resend its cut piece up to twice.
        QVERIFY2(sent.size() <= pieces + 4, qPrintable(QStringLiteral("%1 pieces sent").arg(sent.size())));
        // One init for the first run, and at least one more after each restart.
        QVERIFY(requestCount(log, QStringLiteral("/api/fs/multipart/init")) >= 3);
        QCOMPARE(requestCount(log, QStringLiteral("/api/fs/multipart/complete")), 1);
        // A 64 MiB file never falls back to a whole upload.
        QCOMPARE(requestCount(log, QStringLiteral("/api/fs/put")), 0);
    }

    void aFullWindowIsWaitedOutAndAnExpiredSessionBegunAgain()
    {
        ApiFixture fixture(Profile::OpenList);
        // Pieces of 2 MiB against 16 MiB give eight pieces.
        fixture.server.setMultipart(true, 2 * kMiB);
        auto api = std::shared_ptr<AlistApi>(fixture.loggedIn(QStringLiteral("admin")).release());
        TransferManager manager(api);
        const QString local = fixture.dir.filePath(QStringLiteral("big.bin"));
        writeFileAt(local, pattern(16 * kMiB));
        // Only the first chunk PUT is turned away with 429; later ones pass.
        fixture.server.addFault(Fault::jsonError(429, QStringLiteral("upload window is full, retry later"))
                                    .on(QStringLiteral("PUT"), QStringLiteral("^/api/fs/multipart/chunk$"))
                                    .times(1));
        fixture.server.setBodyRates(8 * kMiB, 0);
        QCoro::waitFor(manager.enqueueUpload({local}, QStringLiteral("/files")));
        const auto task = manager.tasks().first();
        // The sessions expire mid-upload, after at least four chunk requests.
        QTRY_VERIFY_WITH_TIMEOUT(chunkIndexes(fixture.server.requests()).size() >= 4, 30000);
        fixture.server.expireUploadSessions();
        QTRY_COMPARE_WITH_TIMEOUT(task->state, TransferState::Success, 60000);
        QCOMPARE(sha256(fixture.local(QStringLiteral("/files/big.bin"))), sha256(local));
        // Neither was a failure of the task: the run went on by itself.
        QCOMPARE(task->attempts, 0);
        const QList<RecordedRequest> log = fixture.server.requests();
        // One init at the start and exactly one more after expiry. The 429 did not begin a new
        // session.
        QCOMPARE(requestCount(log, QStringLiteral("/api/fs/multipart/init")), 2);
        // Both the turned-away piece and its resend are index 0, so they are the first two
        // entries.
        QCOMPARE(chunkIndexes(log).first(), 0);
        QCOMPARE(chunkIndexes(log).at(1), 0); // the piece the full window turned away
    }
};

// Runs the tests with a QCoreApplication and no GUI. Its event loop lets QTRY waits and
// QCoro::waitFor run.
QTEST_GUILESS_MAIN(TstServerTasks)
#include "tst_server_tasks.moc"
