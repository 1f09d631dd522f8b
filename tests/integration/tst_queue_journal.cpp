// The queue kept across sessions: every state written and read back, a download resumed by the
// next session from its partial file, a damaged journal set aside, another server's journal
// never loaded, and the user's answer to what came back.

#include "api_fixture.h"
#include "coro_test.h"

#include "net/partial_file.h"
#include "state/app_state.h"
#include "transfers/queue_journal.h"
#include "transfers/transfer_manager.h"

#include <QProcess>
#include <QtTest>

using namespace qovtest;

namespace {

// Sizes in these tests are counted in this unit, so 32 * kMiB is 33,554,432 bytes.
constexpr qint64 kMiB = 1024 * 1024;

using TaskPtr = std::shared_ptr<TransferTask>;

// Builds a task partly done: 400 of 1000 bytes. A download reads /files/<name> into /tmp/dl, and
// an upload reads /tmp/<name> into /files, so source and target differ by kind and the round trip
// can show that both are kept as they were.
TaskPtr task(TransferKind kind, TransferState state, const QString &name)
{
    auto t = std::make_shared<TransferTask>();
    // Every task made here gets the same id. The restored task must come back as "t1", which shows
    // that ids are not carried across sessions.
    t->id = QStringLiteral("t9");
    t->kind = kind;
    t->state = state;
    t->name = name;
    t->sourcePath = kind == TransferKind::Download ? QStringLiteral("/files/") + name : QStringLiteral("/tmp/") + name;
    t->targetDir = kind == TransferKind::Download ? QStringLiteral("/tmp/dl") : QStringLiteral("/files");
    t->size = 1000;
    // A value between zero and the size, so a restore that reset or filled in the progress would
    // be caught.
    t->transferred = 400;
    return t;
}

/// Every file GET the server saw asked for a range that begins outside what `written` holds.
bool onlyMissingFetched(const AlistTestServer &server, const QList<ByteSpan> &written)
{
    // Only GETs under /dav/ fetch file bytes; listing and login calls are skipped.
    for (const RecordedRequest &request : server.requests()) {
        if (request.method != u"GET" || !request.decodedPath.startsWith(u"/dav/"))
            continue;
        const QByteArray range = request.header("Range");
        // A file GET without a byte range starts again from byte 0, which fetches what was already
        // written, so it counts as a failure.
        if (!range.startsWith("bytes="))
            return false;
        // Takes the first number of the range. For "bytes=8388608-" the '-' is at index 13, so
        // mid(6, 7) gives 8388608.
        const qint64 start = range.mid(6, range.indexOf('-') - 6).toLongLong();
        for (const ByteSpan &span : written) {
            // Spans are half-open: a start equal to span.end is the first byte not yet written, so
            // it passes. Only the start of each range is checked, not its length.
            if (start >= span.begin && start < span.end)
                return false;
        }
    }
    // Also true when no file GET was made at all.
    return true;
}

QByteArray readLocal(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so a comparison with the source bytes
    // then fails instead of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// These are needed before the enums can be data columns for QFETCH.
Q_DECLARE_METATYPE(TransferKind)
Q_DECLARE_METATYPE(TransferState)

class TstQueueJournal : public QObject
{
    Q_OBJECT

private:
    // Holds each session's config, the APPDATA folder and the download folders; it is removed when
    // the test object goes.
    QTemporaryDir m_home;
    // Counts the sessions, so each one gets a new config file (cfg-1.json, cfg-2.json, ...).
    // Anything a later session restores therefore cannot have come from an earlier session's
    // config file.
    int m_config = 0;

    // A new session with keepsQueue set before it is returned, so the queue is kept from its first
    // login on.
    std::unique_ptr<AppState> keepingState()
    {
        auto state =
            std::make_unique<AppState>(ConfigStore(m_home.filePath(QStringLiteral("cfg-%1.json").arg(++m_config))));
        state->keepsQueue = true;
        return state;
    }
    static ServerConfig admin(const ApiFixture &fixture)
    {
        return ServerConfig{fixture.server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
    }

private slots:
    // Points APPDATA into the temporary home before any test runs, so anything that finds its
    // folder through that variable writes inside m_home.
    void initTestCase() { qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8()); }

    // Each row gives the state written and the state expected after restore. Waiting and
    // Transferring both come back Paused. Paused, Failed, Success and Canceled come back as they
    // were.
    void everyStateComesBack_data()
    {
        QTest::addColumn<TransferKind>("kind");
        QTest::addColumn<TransferState>("state");
        QTest::addColumn<TransferState>("after");
        const auto D = TransferKind::Download;
        const auto U = TransferKind::Upload;
        QTest::newRow("waiting download") << D << TransferState::Waiting << TransferState::Paused;
        QTest::newRow("running download") << D << TransferState::Transferring << TransferState::Paused;
        QTest::newRow("paused download") << D << TransferState::Paused << TransferState::Paused;
        QTest::newRow("running upload") << U << TransferState::Transferring << TransferState::Paused;
        QTest::newRow("failed upload") << U << TransferState::Failed << TransferState::Failed;
        QTest::newRow("finished download") << D << TransferState::Success << TransferState::Success;
        QTest::newRow("canceled download") << D << TransferState::Canceled << TransferState::Canceled;
    }
    void everyStateComesBack()
    {
        QFETCH(TransferKind, kind);
        QFETCH(TransferState, state);
        QFETCH(TransferState, after);
        // Chinese text in the name and the error checks that non-ASCII text survives the encode
        // and decode.
        const TaskPtr before = task(kind, state, QStringLiteral("电影 1.mkv"));
        before->error = QStringLiteral("连接被重置");
        before->errorDetail = QStringLiteral("HTTP 502 Bad Gateway");
        before->listedSize = 1000;
        before->listedModified = QStringLiteral("2026-01-02T03:04:05Z");
        before->finishedAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
        // Port 1 is never contacted here. The URL only has to match between encode and decode, and
        // it names the manager's server.
        const QString server = QStringLiteral("http://127.0.0.1:1");
        // The same server and user "ann" are given to both calls. A journal written for another
        // server is refused, as aJournalThatCannotBeReadIsSetAside shows.
        const auto read = QueueJournal::decode(QueueJournal::encode({before}, server, QStringLiteral("ann")), server,
                                               QStringLiteral("ann"));
        QVERIFY(!read.damaged);
        QCOMPARE(read.tasks.size(), 1);

        TransferManager manager(std::make_shared<AlistApi>(ServerConfig{server, {}, {}}));
        // restore returns how many tasks wait for the user's answer: 1 for the rows that come back
        // Paused, 0 for failed, finished and canceled ones.
        QCOMPARE(manager.restore(read.tasks), after == TransferState::Paused ? 1 : 0);
        const TaskPtr back = manager.tasks().first();
        QCOMPARE(back->state, after);
        QCOMPARE(back->kind, kind);
        QCOMPARE(back->name, before->name);
        QCOMPARE(back->sourcePath, before->sourcePath);
        QCOMPARE(back->targetDir, before->targetDir);
        QCOMPARE(back->size, before->size);
        QCOMPARE(back->transferred, before->transferred);
        QCOMPARE(back->error, before->error);
        QCOMPARE(back->errorDetail, before->errorDetail);
        QCOMPARE(back->listedSize, before->listedSize);
        QCOMPARE(back->listedModified, before->listedModified);
        QCOMPARE(back->finishedAt, before->finishedAt);
        QCOMPARE(back->id, QStringLiteral("t1")); // ids are the new queue's own
        // The count kept by the manager agrees with what restore returned.
        QCOMPARE(manager.restoredWaiting(), after == TransferState::Paused ? 1 : 0);
    }

    // A folder download half done comes back as its folder task and the files still to fetch;
    // of the finished tasks only the newest are kept.
    void aFolderHalfDoneAndTheNewestFinished()
    {
        QList<TaskPtr> tasks;
        const TaskPtr folder = task(TransferKind::Download, TransferState::Transferring, QStringLiteral("照片"));
        folder->isFolder = true;
        // The order is the folder, then a.jpg (finished), then b.jpg (waiting), then the finished
        // uploads.
        tasks << folder << task(TransferKind::Download, TransferState::Success, QStringLiteral("a.jpg"))
              << task(TransferKind::Download, TransferState::Waiting, QStringLiteral("b.jpg"));
        for (int i = 0; i < QueueJournal::kFinishedKept + 20; ++i) {
            const TaskPtr old = task(TransferKind::Upload, TransferState::Success, QStringLiteral("f%1").arg(i));
            // Each upload finishes one second after the one before it, so f0 is the oldest.
            old->finishedAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i);
            tasks << old;
        }
        // a.jpg finishes in December, later than any upload, so it is the newest finished task
        // even though it sits early in the list.
        tasks[1]->finishedAt = QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);
        const QString server = QStringLiteral("http://127.0.0.1:1");
        const auto read = QueueJournal::decode(QueueJournal::encode(tasks, server, {}), server, {});
        // Two tasks are unfinished (the folder and b.jpg). Counting a.jpg, kFinishedKept + 21
        // tasks are finished, so keeping the newest kFinishedKept drops f0 through f20.
        QCOMPARE(read.tasks.size(), 2 + QueueJournal::kFinishedKept);
        // The kept tasks keep their order in the queue; the newest finished one is not moved to
        // the end.
        QVERIFY(read.tasks.at(0)->isFolder);
        QCOMPARE(read.tasks.at(1)->name, QStringLiteral("a.jpg")); // the newest finished
        QCOMPARE(read.tasks.at(2)->name, QStringLiteral("b.jpg"));
        QCOMPARE(read.tasks.at(3)->name, QStringLiteral("f21")); // the oldest 20 went
        // The last upload added is the newest, so it is always kept.
        QCOMPARE(read.tasks.last()->name, QStringLiteral("f%1").arg(QueueJournal::kFinishedKept + 19));
    }

    void aNewSessionResumesTheDownload_data()
    {
        QTest::addColumn<bool>("logout");
        // In both rows the first session ends partway through the download; they differ only in
        // whether it logs out first.
        QTest::newRow("the program quit") << false;
        QTest::newRow("logged out") << true;
    }
    void aNewSessionResumesTheDownload()
    {
        QFETCH(bool, logout);
        ApiFixture fixture;
        const QByteArray source = pattern(32 * kMiB);
        fixture.write(QStringLiteral("/files/big.bin"), source);
        // Slows the file bodies so the first session stops partway: at 8 MiB a second the 32 MiB
        // file takes about 4 s.
        fixture.server.setBodyRates(0, 8 * kMiB);
        // Each row has its own folder, so the second row does not find the first row's partial
        // file.
        const QString downloads = m_home.filePath(QStringLiteral("dl-%1").arg(QTest::currentDataTag()));
        const QString finalPath = downloads + QStringLiteral("/big.bin");
        {
            auto state = keepingState();
            QCoro::waitFor(state->login(admin(fixture)));
            QVERIFY(state->loggedIn());
            state->transferManager()->enqueueDownload({{QStringLiteral("big.bin"), source.size()}},
                                                      QStringLiteral("/files"), downloads);
            // Waits until at least a quarter of the file is written, for up to 20 s.
            QTRY_VERIFY_WITH_TIMEOUT(state->transferManager()->tasks().first()->transferred >= 8 * kMiB, 20000);
            // A plain logout must leave the journal, just as quitting does. Only logout(false) in
            // clearingWhatCameBack clears it.
            if (logout)
                QCoro::waitFor(state->logout());
        }
        // The written spans are read before the second session, because a finished download
        // removes its .qovid file.
        const auto identity = PartialFile::Identity::read(finalPath + ".qovid");
        QVERIFY(identity && identity->done && !identity->done->isEmpty());

        fixture.server.setBodyRates(0, 0);
        // Only the second session's requests are left to check.
        fixture.server.clearRequests();
        auto state = keepingState();
        QCoro::waitFor(state->login(admin(fixture)));
        TransferManager *manager = state->transferManager();
        QCOMPARE(manager->tasks().size(), 1);
        // A restored download does not start by itself; it stays paused until resumeRestored.
        QCOMPARE(manager->tasks().first()->state, TransferState::Paused);
        QCOMPARE(manager->restoredWaiting(), 1);
        for (const RecordedRequest &request : fixture.server.requests())
            QVERIFY(!request.decodedPath.startsWith(u"/dav/")); // nothing fetched before the answer
        // This call is the user's answer: it starts the waiting tasks and brings the waiting count
        // to zero.
        manager->resumeRestored();
        QCOMPARE(manager->restoredWaiting(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(manager->tasks().first()->state, TransferState::Success, 20000);
        QVERIFY(readLocal(finalPath) == source);
        // Only what was missing was fetched.
        QVERIFY(onlyMissingFetched(fixture.server, *identity->done));
    }

#ifdef Q_OS_UNIX
    // A process killed mid-download (kill -9: nothing of it runs at the end) leaves its journal
    // and its partial file; the next one resumes byte-exact from what the identity lists.
    void aKilledProcessLeavesWhatTheNextResumes()
    {
        ApiFixture fixture;
        const QByteArray source = pattern(32 * kMiB);
        fixture.write(QStringLiteral("/files/big.bin"), source);
        // 32 MiB at 4 MiB a second takes about 8 s, so the kill comes well before the end.
        fixture.server.setBodyRates(0, 4 * kMiB); // 8 s in all, over however many connections
        const QString downloads = m_home.filePath(QStringLiteral("dl-killed"));
        const QString finalPath = downloads + QStringLiteral("/big.bin");
        // Runs a separate program named by QOV_QUEUE_CHILD with the server, the remote file, its
        // size and the download folder. It prints "queued" once the download is in its queue.
        QProcess child;
        // The child's error output goes to the test log, while its standard output stays readable
        // for the "queued" line.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(QOV_QUEUE_CHILD), {fixture.server.url(), QStringLiteral("/files/big.bin"),
                                                      QString::number(source.size()), downloads});
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readAll().trimmed(), QByteArray("queued"));
        // Adds up the spans the identity file lists as written. This is 0 while the file or its
        // list does not exist yet.
        const auto written = [&finalPath] {
            const auto identity = PartialFile::Identity::read(finalPath + ".qovid");
            qint64 sum = 0;
            for (const ByteSpan &span : identity && identity->done ? *identity->done : QList<ByteSpan>())
                sum += span.length();
            return sum;
        };
        // 6 MiB of 32 is far from the end, so the file is still partial when the process is
        // killed.
        QTRY_VERIFY_WITH_TIMEOUT(written() >= 6 * kMiB, 20000);
        QTest::qWait(1100); // the journal's once-a-second write of progress
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(5000));
        // CrashExit confirms the process was killed rather than having ended on its own.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // The spans recorded at the moment of the kill are what the next session must not fetch
        // again.
        const auto identity = PartialFile::Identity::read(finalPath + ".qovid");
        QVERIFY(identity && identity->done);

        fixture.server.setBodyRates(0, 0);
        fixture.server.clearRequests();
        auto state = keepingState();
        QCoro::waitFor(state->login(admin(fixture)));
        TransferManager *manager = state->transferManager();
        QCOMPARE(manager->restoredWaiting(), 1);
        // The restored task carries the progress from the killed process's journal.
        QVERIFY(manager->tasks().first()->transferred > 0);
        manager->resumeRestored();
        QTRY_COMPARE_WITH_TIMEOUT(manager->tasks().first()->state, TransferState::Success, 20000);
        QVERIFY(readLocal(finalPath) == source);
        QVERIFY(onlyMissingFetched(fixture.server, *identity->done));
    }
#endif

    // Cleared, the tasks go with their partial files; the journal then holds none. Either on
    // the transfer page's line after a login, or when logging out.
    void clearingWhatCameBack_data()
    {
        QTest::addColumn<bool>("atLogout");
        QTest::newRow("全部清除 after the login") << false;
        QTest::newRow("清除任务 when logging out") << true;
    }
    void clearingWhatCameBack()
    {
        QFETCH(bool, atLogout);
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/big.bin"), pattern(24 * kMiB));
        fixture.server.setBodyRates(0, 8 * kMiB);
        // int(atLogout) gives the folders dl-clear-0 and dl-clear-1, one for each row.
        const QString downloads = m_home.filePath(QStringLiteral("dl-clear-%1").arg(int(atLogout)));
        {
            auto state = keepingState();
            QCoro::waitFor(state->login(admin(fixture)));
            state->transferManager()->enqueueDownload({{QStringLiteral("big.bin"), 24 * kMiB}},
                                                      QStringLiteral("/files"), downloads);
            // Stops after 2 MiB of 24, so a partial file is left to be cleared.
            QTRY_VERIFY_WITH_TIMEOUT(state->transferManager()->tasks().first()->transferred >= 2 * kMiB, 20000);
            if (atLogout) {
                // logout(false) removes the journal before it returns. The partial file may go a
                // little later, hence QTRY_VERIFY.
                QCoro::waitFor(state->logout(false));
                QVERIFY(!QFile::exists(QueueJournal::fileFor(fixture.server.url(), QStringLiteral("admin"))));
                QTRY_VERIFY(!QFile::exists(downloads + "/big.bin.qovpart"));
            }
        }
        if (!atLogout) {
            // After a quit without clearing, the partial file is still there for the next session.
            QVERIFY(QFile::exists(downloads + "/big.bin.qovpart"));
            auto state = keepingState();
            QCoro::waitFor(state->login(admin(fixture)));
            QCOMPARE(state->transferManager()->restoredWaiting(), 1);
            // clearRestored takes the waiting task out of the queue and deletes both its .qovpart
            // and .qovid files.
            state->transferManager()->clearRestored();
            QVERIFY(state->transferManager()->tasks().isEmpty());
            QVERIFY(!QFile::exists(downloads + "/big.bin.qovpart"));
            QVERIFY(!QFile::exists(downloads + "/big.bin.qovid"));
        }
        // In both rows a later login restores nothing, which shows the journal was written without
        // the cleared task.
        auto state = keepingState();
        QCoro::waitFor(state->login(admin(fixture)));
        QVERIFY(state->transferManager()->tasks().isEmpty());
    }

    void aJournalThatCannotBeReadIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("otherServer");
        // The first row is JSON cut off partway; the second is well formed but has a version
        // number the reader does not take.
        QTest::newRow("not JSON") << QByteArray("{\"version\":1,\"tasks\":[{\"kind\"") << false;
        QTest::newRow("a future version") << QByteArray("{\"version\":7,\"tasks\":[]}") << false;
        // The empty content in this row is replaced by a journal encoded for another server.
        QTest::newRow("another server's, under this name") << QByteArray() << true;
    }
    void aJournalThatCannotBeReadIsSetAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, otherServer);
        ApiFixture fixture;
        // This is where the journal for this server and user "admin" is looked for at login.
        const QString path = QueueJournal::fileFor(fixture.server.url(), QStringLiteral("admin"));
        if (otherServer) {
            // The journal is written for another server URL but stored under this server's file
            // name, so it must be refused because of the server recorded inside it.
            content = QueueJournal::encode({task(TransferKind::Upload, TransferState::Paused, QStringLiteral("x"))},
                                           QStringLiteral("http://nas.example:5244"), QStringLiteral("admin"));
        }
        // The journal's folder may not exist yet in a new home.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        auto state = keepingState();
        // A journal that cannot be read must not stop the login.
        QCoro::waitFor(state->login(admin(fixture)));
        QVERIFY(state->loggedIn());
        QVERIFY(state->transferManager()->tasks().isEmpty());
        // The file is moved byte for byte to a ".damaged" name, leaving no journal under the usual
        // name.
        QCOMPARE(readLocal(path + ".damaged"), content);
        QVERIFY(!QFile::exists(path));
    }

    // Each server and account has a journal of its own: another login never sees this one's.
    void anotherServerOrAccountSeesNothing()
    {
        ApiFixture first;
        // Two fixtures give two servers with different URLs.
        ApiFixture second;
        const QString downloads = m_home.filePath(QStringLiteral("dl-other"));
        {
            auto state = keepingState();
            QCoro::waitFor(state->login(admin(first)));
            // The file is never written on the server; the test only needs a task in this
            // account's journal, whatever its state.
            state->transferManager()->enqueueDownload({{QStringLiteral("missing.bin"), 10}}, QStringLiteral("/files"),
                                                      downloads);
        }
        // The journal outlives the session that wrote it.
        QVERIFY(QFile::exists(QueueJournal::fileFor(first.server.url(), QStringLiteral("admin"))));
        // The first pass uses the same user on the other server; the second uses another user on
        // the same server. Neither finds a task.
        for (const auto &[fixture, user] :
             {std::pair{&second, QStringLiteral("admin")}, std::pair{&first, QStringLiteral("ann")}}) {
            auto state = keepingState();
            QCoro::waitFor(
                state->login(ServerConfig{fixture->server.url(), user,
                                          user == u"admin" ? QStringLiteral("admin123") : QStringLiteral("ann123")}));
            QVERIFY(state->loggedIn());
            QVERIFY(state->transferManager()->tasks().isEmpty());
        }
        // Those logins did not remove or replace the first account's journal; it still brings back
        // its one task.
        auto state = keepingState();
        QCoro::waitFor(state->login(admin(first)));
        QCOMPARE(state->transferManager()->tasks().size(), 1);
    }
};

// Runs the tests with a Qt application but no GUI.
QTEST_GUILESS_MAIN(TstQueueJournal)
#include "tst_queue_journal.moc"
