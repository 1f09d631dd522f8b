/*
 * Integration tests that drive a TransferManager for "admin" against the fixture server, with
 * faults injected on its WebDAV GETs, uploads and listings: latency, stalls, cut bodies and error
 * statuses. They cover queue order and the concurrency limit, automatic and hand retries, pause,
 * cancel and remove, resumable partial files, the check made before an upload whose answer was
 * lost is sent again, local name reservation, and folder walks in both directions. Each test
 * builds a Session, whose manager retries after 50 ms and which records, at every changed signal,
 * the most tasks running at once and the order in which tasks first moved data. Downloads go to a
 * folder named after the running test function, so tests do not see each other's files.
 */
#include "api_fixture.h"
#include "coro_test.h"
#include "session_home.h"

#include "transfers/transfer_manager.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QDirIterator>
#include <QtTest>

using namespace qovtest;

// Registered so that TransferState and Fault can be columns of the data tables and be read back
// with QFETCH.
Q_DECLARE_METATYPE(TransferState)
Q_DECLARE_METATYPE(qovtest::Fault)

namespace {

// Gives the state name of each task in queue order, so a whole queue's states compare in one
// QCOMPARE.
QStringList states(const TransferManager &manager)
{
    QStringList list;
    for (const auto &task : manager.tasks())
        list << stateName(task->state);
    return list;
}

} // namespace

class TstTransferManager : public QObject
{
    Q_OBJECT

private:
    // Scratch space for download targets and upload sources, shared by every test in the class;
    // tests keep apart through downloads() or through distinct file names.
    QTemporaryDir m_local;

    /// A manager for "admin" whose automatic retries come quickly.
    struct Session
    {
        // Declared first, so the server is up and logged in before api is built from it, and
        // destroyed last, after the manager that uses it.
        ApiFixture fixture;
        // Shared because TransferManager takes a shared_ptr; the unique pointer from loggedIn is
        // released into it.
        std::shared_ptr<AlistApi> api;
        std::unique_ptr<TransferManager> manager;
        // Sampled only when changed is emitted, so it is the highest running() seen at a signal,
        // not at every instant.
        int mostRunning = 0;
        // An id is added only the first time, so a task that pauses and resumes keeps its first
        // place.
        QStringList started; ///< task ids in the order they first began moving data

        Session()
        {
            api = std::shared_ptr<AlistApi>(fixture.loggedIn(QStringLiteral("admin")).release());
            manager = std::make_unique<TransferManager>(api);
            // Every automatic retry waits 50 ms, so retries happen within the tests' waits; tests
            // that check the text of a delay set single entries back.
            for (auto &delay : manager->timings.retryDelays)
                delay = std::chrono::milliseconds(50);
            // The manager is the context object, so the connection ends with it; the lambda
            // captures this, so the Session must stay where it was built while its manager lives.
            QObject::connect(manager.get(), &TransferManager::changed, manager.get(), [this] {
                mostRunning = qMax(mostRunning, manager->running());
                for (const auto &task : manager->tasks()) {
                    if (task->state == TransferState::Transferring && !started.contains(task->id))
                        started << task->id;
                }
            });
        }
    };

    // One folder per test function under m_local; rows of one data-driven test share it unless the
    // test adds its own subfolder.
    QString downloads() const { return m_local.filePath(QTest::currentTestFunction()); }

private slots:
    void startsInOrderUpToTheLimit()
    {
        Session s;
        QList<TransferManager::DownloadRecord> records;
        for (int i = 1; i <= 3; ++i) {
            s.fixture.write(QStringLiteral("/files/f%1.bin").arg(i), pattern(100'000 * i));
            records.append({QStringLiteral("f%1.bin").arg(i), 100'000 * i});
        }
        // Every WebDAV GET answers 300 ms late, so the first downloads are still running when the
        // queue's states are read right after the enqueue.
        s.fixture.server.addFault(Fault::latency(300).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        s.manager->enqueueDownload(records, QStringLiteral("/files"), downloads());
        // The enqueue itself starts tasks: two start at once and the third waits, and two is also
        // the most ever seen running below.
        QCOMPARE(states(*s.manager), (QStringList{"transferring", "transferring", "waiting"}));
        QCOMPARE(s.manager->running(), 2);
        // Ids are handed out from t1 in enqueue order, and the source path joins the remote folder
        // and the name.
        QCOMPARE(s.manager->tasks().first()->id, QStringLiteral("t1"));
        QCOMPARE(s.manager->tasks().first()->sourcePath, QStringLiteral("/files/f1.bin"));

        // Pausing the waiting one keeps its place; resumed, it starts before later tasks.
        s.manager->pause(QStringLiteral("t3"));
        s.fixture.write(QStringLiteral("/files/f4.bin"), pattern(10));
        s.manager->enqueueDownload({{QStringLiteral("f4.bin"), 10}}, QStringLiteral("/files"), downloads());
        // t4 was queued while t3 was paused; the start order checked below shows that t3, once
        // resumed, still goes before t4.
        s.manager->resume(QStringLiteral("t3"));
        QTRY_VERIFY_WITH_TIMEOUT(!s.manager->hasActive(), 10000);
        QCOMPARE(states(*s.manager), (QStringList{"success", "success", "success", "success"}));
        QCOMPARE(s.mostRunning, 2);
        QCOMPARE(s.started, (QStringList{"t1", "t2", "t3", "t4"}));
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(sha256(downloads() + QStringLiteral("/f%1.bin").arg(i)),
                     sha256(s.fixture.local(QStringLiteral("/files/f%1.bin").arg(i))));
        QCOMPARE(s.manager->finishedCount(), 4);
        // The sum of the four sizes: 100,000 + 200,000 + 300,000 + 10 = 600,010 bytes.
        QCOMPARE(s.manager->transferredBytes(), qint64(100'000 + 200'000 + 300'000 + 10));
    }

    // A new limit on a queue that is moving data: a larger one starts waiting tasks at once, a
    // smaller one lets the running ones finish and starts none until they are below it.
    void aNewLimitAppliesToTheRunningQueue_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("runningAfter");
        QTest::newRow("1 to 3") << 1 << 3 << 3;
        QTest::newRow("2 to 5") << 2 << 5 << 5;
        // Lowering the limit stops nothing: all four that run keep running, so runningAfter stays
        // 4 rather than 2.
        QTest::newRow("4 to 2") << 4 << 2 << 4;
    }
    void aNewLimitAppliesToTheRunningQueue()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, runningAfter);
        Session s;
        QList<TransferManager::DownloadRecord> records;
        for (int i = 1; i <= 7; ++i) {
            s.fixture.write(QStringLiteral("/files/c%1.bin").arg(i), pattern(300'000));
            records.append({QStringLiteral("c%1.bin").arg(i), 300'000});
        }
        // Every answer holds after its first bytes, so whatever starts stays running.
        s.fixture.server.addFault(Fault::stall(100'000, 60'000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        // Set before the enqueue, so exactly `from` tasks start during it.
        s.manager->setMaxConcurrent(from);
        s.manager->enqueueDownload(records, QStringLiteral("/files"), downloads());
        QCOMPARE(s.manager->running(), from);
        s.manager->setMaxConcurrent(to);
        // refresh makes the manager apply the new limit now; in "1 to 3", two waiting tasks start
        // at once.
        s.manager->refresh();
        QCOMPARE(s.manager->running(), runningAfter);
        int transferring = 0;
        for (const auto &task : s.manager->tasks())
            transferring += task->state == TransferState::Transferring;
        QCOMPARE(transferring, runningAfter);
        // The task right after the running ones keeps its turn and waits; with seven tasks and at
        // most five running, that task always exists.
        QCOMPARE(s.manager->tasks().at(runningAfter)->state, TransferState::Waiting); // the next in order waits
        // The stalled answers hold for a minute, so everything is canceled and the test waits
        // until nothing runs before the fixture goes away.
        s.manager->cancelAll();
        QTRY_COMPARE_WITH_TIMEOUT(s.manager->running(), 0, 10000);
    }

    void cutDownloadIsRetriedAndEndsIdentical()
    {
        Session s;
        s.fixture.write(QStringLiteral("/files/big.bin"), pattern(3'000'000));
        s.fixture.server.addFault(
            Fault::cutBody(1'700'000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
        // The only GET is cut once after 1,700,000 of its 3,000,000 bytes.
        s.manager->enqueueDownload({{QStringLiteral("big.bin"), 3'000'000}}, QStringLiteral("/files"), downloads());
        const auto task = s.manager->tasks().first();
        QTRY_COMPARE_WITH_TIMEOUT(task->state, TransferState::Success, 10000);
        // One retry covers the cut, and in the end the task counts all 3,000,000 bytes and the
        // file matches the server's copy byte for byte.
        QCOMPARE(task->attempts, 1);
        QCOMPARE(task->transferred, qint64(3'000'000));
        QCOMPARE(sha256(downloads() + "/big.bin"), sha256(s.fixture.local(QStringLiteral("/files/big.bin"))));
    }

    void automaticRetriesThenGivesUp()
    {
        Session s;
        // No times() limit: every GET gets a 503, so each attempt fails.
        s.fixture.server.addFault(Fault::status(503).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        // A first delay of 2 s both appears in the status text and leaves time for a retry by hand
        // before the timer fires.
        s.manager->timings.retryDelays[0] = std::chrono::seconds(2);
        s.manager->enqueueDownload({{QStringLiteral("gone.bin"), 5}}, QStringLiteral("/files"), downloads());
        const auto task = s.manager->tasks().first();
        QTRY_COMPARE(task->state, TransferState::Failed);
        QCOMPARE(task->statusText(), QStringLiteral("下载失败：服务器暂时不可用（HTTP 503）（2 秒后自动重试 1/3）"));

        // A retry by hand during the wait: the timer then finds the task busy and stays out.
        s.manager->timings.retryDelays[1] = std::chrono::seconds(5);
        // The hand retry fails again; its message then names the second delay and 2/3, and at that
        // moment attempts is still 1.
        s.manager->retry(task->id);
        QTRY_COMPARE(task->error.value_or(QString()),
                     QStringLiteral("下载失败：服务器暂时不可用（HTTP 503）（5 秒后自动重试 2/3）"));
        QCOMPARE(task->attempts, 1);

        s.manager->timings.retryDelays[1] = std::chrono::milliseconds(50);
        s.manager->retry(task->id); // attempts 2; one automatic retry is left
        // With the second delay back at 50 ms the one automatic retry left runs quickly and brings
        // attempts to 3.
        QTRY_COMPARE_WITH_TIMEOUT(task->attempts, 3, 5000);
        QTRY_COMPARE(task->state, TransferState::Failed);
        // Six times the 50 ms delay, so a fourth attempt would have shown by now; after the last
        // attempt the text carries no retry note.
        QTest::qWait(300);
        QCOMPARE(task->attempts, 3);
        QCOMPARE(task->statusText(), QStringLiteral("下载失败：服务器暂时不可用（HTTP 503）"));
        // The task that gave up counts as failed.
        QCOMPARE(s.manager->failedCount(), 1);
    }

    void pauseAndCancelWhileRunning()
    {
        Session s;
        s.fixture.write(QStringLiteral("/files/big.bin"), pattern(3'000'000));
        // The answer stops for 5 s after 1,200,000 bytes, so the pause comes while the download is
        // mid-body.
        s.fixture.server.addFault(Fault::stall(1'200'000, 5000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        s.manager->enqueueDownload({{QStringLiteral("big.bin"), 3'000'000}}, QStringLiteral("/files"), downloads());
        const auto download = s.manager->tasks().first();
        QTRY_VERIFY(download->transferred > 0);
        s.manager->pause(download->id);
        QTRY_COMPARE(download->state, TransferState::Paused);
        // A pause is no failure: no error is set, and the status text starts with the paused mark.
        QCOMPARE(download->error, std::nullopt);
        QVERIFY(download->statusText().startsWith(QStringLiteral("已暂停 · ")));
        QTest::qWait(200);
        // Four times the retry delay has passed, and a paused task is not retried automatically.
        QCOMPARE(download->state, TransferState::Paused); // no automatic retry
        QCOMPARE(s.manager->running(), 0);
        // The partial file lies beside the saved path with ".qovpart" added.
        const QString part = download->savedPath() + QStringLiteral(".qovpart");
        QVERIFY(QFileInfo(part).size() > 0); // a paused download keeps its partial file

        // An upload canceled while it runs ends canceled.
        const QString local = m_local.filePath(QStringLiteral("up.bin"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pattern(4'000'000));
        file.close();
        // Every PUT is held 2 s, so the upload is still running when it is canceled.
        s.fixture.server.addFault(Fault::latency(2000).on(QStringLiteral("PUT"), QStringLiteral("^/api/fs/put$")));
        // The download is paused, so a slot is free and the upload is already transferring once
        // the awaited enqueue returns.
        QCoro::waitFor(s.manager->enqueueUpload({local}, QStringLiteral("/files")));
        const auto upload = s.manager->tasks().last();
        QCOMPARE(upload->size, qint64(4'000'000));
        QCOMPARE(upload->state, TransferState::Transferring);
        s.manager->cancel(upload->id);
        QTRY_COMPARE(upload->state, TransferState::Canceled);
        QCOMPARE(upload->statusText(), QStringLiteral("已取消"));

        // Removing a running task only cancels it; removing it again takes it out.
        s.manager->resume(download->id);
        QTRY_COMPARE(download->state, TransferState::Transferring);
        // The download runs again, so this remove only cancels it and the task stays listed.
        s.manager->remove(download->id);
        QTRY_COMPARE(download->state, TransferState::Canceled);
        QVERIFY(s.manager->byId(download->id));
        // A cancellation deletes both the partial file and its ".qovid" companion.
        QVERIFY(!QFile::exists(part)); // a canceled one leaves nothing
        QVERIFY(!QFile::exists(download->savedPath() + QStringLiteral(".qovid")));
        // On a task that is no longer running, remove takes it out of the list.
        s.manager->remove(download->id);
        QVERIFY(!s.manager->byId(download->id));
    }

    void pauseBeforeTheFirstWriteKeepsAResumablePrefix()
    {
        // Less than one write's worth has arrived when the pause comes: what did arrive is kept,
        // with what it is a prefix of, and the resume asks only for the rest.
        Session s;
        const QByteArray content = pattern(700'000);
        s.fixture.write(QStringLiteral("/files/small.bin"), content);
        // Only the first GET stalls after 300,000 of its 700,000 bytes; the resumed GET is
        // answered normally.
        s.fixture.server.addFault(
            Fault::stall(300'000, 5000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
        s.manager->enqueueDownload({{QStringLiteral("small.bin"), 700'000}}, QStringLiteral("/files"), downloads());
        const auto task = s.manager->tasks().first();
        const QString part = task->savedPath() + QStringLiteral(".qovpart");
        // The server has sent the first 300,000 bytes and holds the rest: the client has them
        // once its loop has read what the socket holds.
        QTRY_COMPARE_WITH_TIMEOUT(s.fixture.server.stalledAnswers(), 1, 10000);
        // Time for the client's loop to read what the socket holds before the pause comes.
        QTest::qWait(100);
        s.manager->pause(task->id);
        QTRY_COMPARE(task->state, TransferState::Paused);
        const qint64 kept = QFileInfo(part).size();
        // Whatever was kept is no more than the server sent before it stalled, and not nothing.
        QVERIFY2(kept > 0 && kept <= 300'000, qPrintable(QString::number(kept)));
        // The ".qovid" companion stays with a paused partial file and is gone once the download
        // succeeds.
        QVERIFY(QFile::exists(task->savedPath() + QStringLiteral(".qovid")));

        // Cleared so that the last request recorded is one sent after the resume.
        s.fixture.server.clearRequests();
        s.manager->resume(task->id);
        QTRY_COMPARE_WITH_TIMEOUT(task->state, TransferState::Success, 10000);
        QCOMPARE(sha256(task->savedPath()), QCryptographicHash::hash(content, QCryptographicHash::Sha256));
        QVERIFY(!QFile::exists(part));
        QVERIFY(!QFile::exists(task->savedPath() + QStringLiteral(".qovid")));
        const auto gets = s.fixture.server.requests();
        QVERIFY(!gets.isEmpty());
        // The resume asks from the first byte missing: with 300,000 bytes kept, the header reads
        // "bytes=300000-".
        QCOMPARE(gets.last().header("Range"), "bytes=" + QByteArray::number(kept) + '-');
    }

    void stoppingAnUploadMidBody_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<TransferState>("running");
        QTest::addColumn<TransferState>("waiting");
        // Waiting: the other upload is not touched and goes on.
        QTest::newRow("pause") << "pause" << TransferState::Paused << TransferState::Waiting;
        QTest::newRow("cancel") << "cancel" << TransferState::Canceled << TransferState::Waiting;
        QTest::newRow("remove") << "remove" << TransferState::Canceled << TransferState::Waiting;
        QTest::newRow("pause all") << "pauseAll" << TransferState::Paused << TransferState::Paused;
        QTest::newRow("cancel all") << "cancelAll" << TransferState::Canceled << TransferState::Canceled;
        QTest::newRow("clear all") << "clearAll" << TransferState::Canceled << TransferState::Canceled;
    }
    void stoppingAnUploadMidBody()
    {
        QFETCH(QString, action);
        QFETCH(TransferState, running);
        QFETCH(TransferState, waiting);
        Session s;
        // One at a time, so the second upload waits while the first one sends.
        s.manager->setMaxConcurrent(1);
        QStringList files;
        // The first more than the sockets between client and server hold, the second small.
        for (const auto &[name, size] : {std::pair{"first.bin", 48 * 1024 * 1024}, std::pair{"second.bin", 100'000}}) {
            files << m_local.filePath(QString::fromLatin1(name));
            QFile file(files.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pattern(size));
        }
        // The server reads nothing for a while, so the body is half sent when the stop comes.
        s.fixture.server.addFault(Fault::latency(3000).on(QStringLiteral("PUT"), QStringLiteral("^/api/fs/put$")));
        // Both uploads are queued in file order; the first starts, the second waits.
        QCoro::waitFor(s.manager->enqueueUpload(files, QStringLiteral("/files")));
        const auto first = s.manager->tasks().at(0);
        const auto second = s.manager->tasks().at(1);
        // Counts the PUT requests recorded so far, so the test can see whether any upload request
        // follows the stop.
        const auto puts = [&] {
            int count = 0;
            for (const RecordedRequest &request : s.fixture.server.requests())
                count += request.method == u"PUT";
            return count;
        };
        // The server has the request, and the body is on its way.
        QTRY_VERIFY(first->transferred > 0 && puts() == 1);
        // The body is only partly sent, so the stop hits a request in progress.
        QVERIFY(first->transferred < first->size);

        if (action == u"pause")
            s.manager->pause(first->id);
        else if (action == u"cancel")
            s.manager->cancel(first->id);
        else if (action == u"remove")
            s.manager->remove(first->id);
        else if (action == u"pauseAll")
            s.manager->pauseAll();
        else if (action == u"cancelAll")
            s.manager->cancelAll();
        else
            s.manager->clearAll();
        QTRY_COMPARE(first->state, running);
        // Only the whole-queue actions reach the waiting upload.
        if (waiting != TransferState::Waiting) {
            QCOMPARE(second->state, waiting);
            QCOMPARE(second->error, std::nullopt); // it never started, so nothing failed
            QTest::qWait(300); // the aborted request's reply goes away meanwhile
            // Still one PUT: the waiting upload was never sent, and nothing is running.
            QCOMPARE(puts(), 1);
            QCOMPARE(s.manager->running(), 0);
        } else {
            // One task stopped: the next one takes its place and completes.
            s.fixture.server.clearFaults();
            QTRY_COMPARE_WITH_TIMEOUT(second->state, TransferState::Success, 20000);
            // The stopped upload keeps its state after the next one completes: nothing restarts
            // it.
            QCOMPARE(first->state, running);
        }
    }

    void uploadWhoseAnswerWasLostIsCheckedBeforeSendingAgain_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("replace"); // over an older file of that size, as the user chose
        QTest::addColumn<int>("puts");
        // The file is stored, then the connection breaks inside the answer: found, not resent.
        QTest::newRow("answer lost after the store") << Fault::cutBody(10) << false << 1;
        // A proxy's 502 with the whole body sent (the server may have stored it): the file there
        // is an older one of the same size, so the upload goes again.
        QTest::newRow("refused; an older file of that size") << Fault::htmlError(502) << true << 2;
    }
    void uploadWhoseAnswerWasLostIsCheckedBeforeSendingAgain()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, replace);
        QFETCH(int, puts);
        Session s;
        const QString local = m_local.filePath(QStringLiteral("answer.bin"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pattern(300'000));
        file.close();
        // The older file has the same size but its bytes reversed and a modification time a day
        // earlier, so only its content and time tell it apart from the one uploaded.
        if (replace) {
            QByteArray older = pattern(300'000);
            std::reverse(older.begin(), older.end());
            // fixture.write returns the local path of the file it wrote, which is opened here.
            QFile old(s.fixture.write(QStringLiteral("/files/answer.bin"), older));
            QVERIFY(old.open(QIODevice::ReadWrite));
            QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
            old.close();
        }
        // Only the first PUT is hit by the row's fault.
        s.fixture.server.addFault(fault.on(QStringLiteral("PUT"), QStringLiteral("^/api/fs/put$")).times(1));

        // Queued with size 300,000 and the row's replace flag.
        s.manager->enqueueUploads({PendingUpload{local, QStringLiteral("answer.bin"), QStringLiteral("/files"), 300'000,
                                                 replace, std::nullopt}});
        const auto task = s.manager->tasks().first();
        QTRY_COMPARE_WITH_TIMEOUT(task->state, TransferState::Success, 10000);
        // In both rows the first PUT, whose answer failed, costs one attempt, whether the upload
        // is sent again or not.
        QCOMPARE(task->attempts, 1);
        int sent = 0;
        for (const RecordedRequest &request : s.fixture.server.requests())
            sent += request.method == u"PUT";
        QCOMPARE(sent, puts);
        // In both rows the server ends with the new file: in the second the reversed older one is
        // overwritten.
        QCOMPARE(sha256(s.fixture.local(QStringLiteral("/files/answer.bin"))), sha256(local));
    }

    void localTargetsAreReserved_data()
    {
        QTest::addColumn<QStringList>("existing"); // local files there before
        QTest::addColumn<QStringList>("remote"); // queued one after another
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QStringList>("names"); // the tasks' names, in order
        // The same name from two folders: the second one queued gets " (1)" before its extension.
        QTest::newRow("one name from two folders")
            << QStringList() << QStringList{"/files/A/cover.bin", "/files/B/cover.bin"} << false
            << QStringList{"cover.bin", "cover (1).bin"};
        // The same remote file twice gives a single task.
        QTest::newRow("the same file twice") << QStringList() << QStringList{"/files/A/cover.bin", "/files/A/cover.bin"}
                                             << false << QStringList{"cover.bin"};
        // Files already on disk count as taken, so the new download becomes "cover (2).bin" and
        // the user's files stay as they are.
        QTest::newRow("an existing file is kept")
            << QStringList{"cover.bin", "cover (1).bin"} << QStringList{"/files/A/cover.bin"} << false
            << QStringList{"cover (2).bin"};
        // With no extension the number goes at the end of the name.
        QTest::newRow("no extension") << QStringList() << QStringList{"/files/A/README", "/files/B/README"} << false
                                      << QStringList{"README", "README (1)"};
        // Under Windows naming, case is ignored and a trailing dot is dropped, so "cover.bin."
        // clashes with "Cover.bin" and becomes "cover (1).bin".
        QTest::newRow("windows: case and a trailing dot")
            << QStringList() << QStringList{"/files/A/Cover.bin", "/files/B/cover.bin."} << true
            << QStringList{"Cover.bin", "cover (1).bin"};
        // Under Linux naming, names that differ only in case are two files.
        QTest::newRow("linux: case differs, two files")
            << QStringList() << QStringList{"/files/A/Cover.bin", "/files/B/cover.bin"} << false
            << QStringList{"Cover.bin", "cover.bin"};
    }
    void localTargetsAreReserved()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, remote);
        QFETCH(bool, windows);
        QFETCH(QStringList, names);
        Session s;
        // Chooses the naming rules independently of the platform the test runs on.
        s.manager->windowsNames = windows;
        // One folder per row; ':' from a data tag is replaced with '_' because Windows paths
        // cannot hold it.
        const QString target = downloads() + u'/' + QString::fromLatin1(QTest::currentDataTag()).replace(u':', u'_');
        QDir().mkpath(target);
        for (const QString &name : existing) {
            QFile file(target + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mine");
        }
        // Every GET is held 200 ms, so each enqueue happens while the downloads queued before it
        // have not yet finished.
        s.fixture.server.addFault(Fault::latency(200).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        for (const QString &path : remote) {
            // Each file's content is its own path repeated 1000 times, so every saved file can be
            // matched to its source and its size is the path's byte length times 1000.
            s.fixture.write(path, path.toUtf8().repeated(1000));
            const QString name = path.section(u'/', -1);
            // section(0, -2) drops the last segment and gives the remote folder.
            s.manager->enqueueDownload({{name, qint64(path.toUtf8().size() * 1000)}}, path.section(u'/', 0, -2),
                                       target);
        }
        QStringList queued;
        for (const auto &task : s.manager->tasks())
            queued << task->name;
        QCOMPARE(queued, names);
        QTRY_VERIFY_WITH_TIMEOUT(!s.manager->hasActive(), 10000);
        QCOMPARE(s.manager->finishedCount(), int(names.size()));
        for (const auto &task : s.manager->tasks()) {
            QFile file(task->savedPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Each saved file holds its own source's content, so no two tasks wrote into the same
            // file.
            QCOMPARE(file.readAll(), task->sourcePath.toUtf8().repeated(1000));
        }
        for (const QString &name : existing) {
            QFile file(target + u'/' + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("mine"));
        }

        // Asked again once done: nothing while the file is there, a new download once it is gone.
        const auto first = s.manager->tasks().first();
        const QString remoteDir = first->sourcePath.section(u'/', 0, -2);
        // Asked again while its file is still there: no new task.
        s.manager->enqueueDownload({{first->sourcePath.section(u'/', -1), first->size}}, remoteDir, target);
        QCOMPARE(s.manager->tasks().size(), names.size());
        // With the file deleted, the same request queues a new task, and it takes the same name
        // again.
        QVERIFY(QFile::remove(first->savedPath()));
        s.manager->enqueueDownload({{first->sourcePath.section(u'/', -1), first->size}}, remoteDir, target);
        QCOMPARE(s.manager->tasks().size(), names.size() + 1);
        QCOMPARE(s.manager->tasks().last()->name, first->name);
    }

    void folderDownloadReportsWhatItLeftOut()
    {
        Session s;
        // Windows naming rules apply, and the walk goes at most two folders deep.
        s.manager->windowsNames = true;
        s.manager->walkLimits.depth = 2;
        const QString base = QStringLiteral("/files/tree");
        s.fixture.write(base + "/top.txt", "top");
        // A colon, a device name, a control character and a name of dots only: the first three are
        // changed into usable names, the last is skipped.
        s.fixture.write(base + "/a:b.txt", "colon");
        s.fixture.write(base + "/CON.txt", "device");
        s.fixture.write(base + QStringLiteral("/bad\x01name.txt"), "control");
        s.fixture.write(base + "/...", "dots only");
        s.fixture.write(base + "/broken/inner.txt", "inner");
        // Three levels below the root: l1/l2 is still created, l3 and deep.txt are left out by the
        // depth limit.
        s.fixture.write(base + "/l1/l2/l3/deep.txt", "deep");
        const QString root = downloads() + QStringLiteral("/tree");
        QDir().mkpath(root);
        {
            // The user's own top.txt is in the way, so the download from the server lands as "top
            // (1).txt".
            QFile mine(root + "/top.txt");
            QVERIFY(mine.open(QIODevice::WriteOnly));
            mine.write("mine");
        }
        // Only the listing whose request body names the broken folder fails; the other listings
        // work.
        s.fixture.server.addFault(Fault::jsonError(500, QStringLiteral("storage offline"))
                                      .on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$"))
                                      .withBody(QStringLiteral("/files/tree/broken")));

        const int queued = QCoro::waitFor(s.manager->enqueueDownloadFolder(base, downloads()));
        // Four files queued: top.txt, a:b.txt, CON.txt and the one with the control character;
        // "..." is skipped, broken is not readable and deep.txt is beyond the depth limit.
        QCOMPARE(queued, 4);
        QTRY_VERIFY_WITH_TIMEOUT(!s.manager->hasActive(), 10000);
        QCOMPARE(QFile(root + "/top.txt").size(), 4); // the user's own file stays
        QCOMPARE(QFile(root + "/top (1).txt").size(), 3);
        QCOMPARE(QFile(root + "/a_b.txt").size(), 5);
        QCOMPARE(QFile(root + "/_CON.txt").size(), 6);
        QCOMPARE(QFile(root + "/bad_name.txt").size(), 7);
        QVERIFY(QFileInfo(root + "/l1/l2").isDir());
        QVERIFY(!QFileInfo::exists(root + "/l1/l2/l3"));

        // Folders show up as tasks too: one for the folder that could not be read and one carrying
        // the report for the whole tree.
        TransferManager::TaskPtr broken;
        TransferManager::TaskPtr report;
        for (const auto &task : s.manager->tasks()) {
            if (task->isFolder && task->sourcePath == base + "/broken")
                broken = task;
            if (task->isFolder && task->sourcePath == base)
                report = task;
        }
        QVERIFY(broken && report);
        // A listing that cannot be read is retried automatically the same number of times as a
        // transfer before it fails.
        QTRY_COMPARE(broken->attempts, TransferManager::kMaxAutoRetries); // retried like a transfer
        QTRY_COMPARE(broken->state, TransferState::Failed);
        QCOMPARE(*broken->error, QStringLiteral("无法读取文件夹“/files/tree/broken”：storage offline"));
        QCOMPARE(report->state, TransferState::Failed);
        // The report counts one name skipped, named in brackets, and one item left out by the
        // depth or count limits.
        QCOMPARE(*report->error, QStringLiteral("文件夹“tree”未完整下载：1 个名称无法在本地使用，已跳过（...）；"
                                                "超出层级或数量上限，略去 1 项"));

        // Once the folder can be read, a retry by hand fetches what it holds, and only that.
        s.fixture.server.clearFaults();
        // A retry by hand on the folder task lists it again and queues inner.txt.
        s.manager->retry(broken->id);
        QTRY_COMPARE_WITH_TIMEOUT(broken->state, TransferState::Success, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!s.manager->hasActive(), 10000);
        QCOMPARE(QFile(root + "/broken/inner.txt").size(), 5);
        const int before = int(s.manager->tasks().size());
        // Asking for the whole tree again queues nothing, since every file is already handled.
        QCOMPARE(QCoro::waitFor(s.manager->enqueueDownloadFolder(base, downloads())), 0);
        QCOMPARE(int(s.manager->tasks().size()), before); // nothing queued twice
    }

    void clearAllWhileRunningKeepsTheLimit()
    {
        Session s;
        QList<TransferManager::DownloadRecord> records;
        for (int i = 1; i <= 4; ++i) {
            s.fixture.write(QStringLiteral("/files/f%1.bin").arg(i), pattern(50'000));
            records.append({QStringLiteral("f%1.bin").arg(i), 50'000});
        }
        s.fixture.server.addFault(Fault::latency(300).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        s.manager->enqueueDownload(records, QStringLiteral("/files"), downloads());
        // Cleared right after the enqueue, while two downloads are under way.
        s.manager->clearAll();
        QVERIFY(s.manager->isEmpty());
        // The list is empty at once, but runs end only as their connections are torn down, so some
        // may still count as running.
        QVERIFY(s.manager->running() <= 2); // runs end as their connections are torn down
        s.manager->enqueueDownload(records, QStringLiteral("/files"), downloads());
        QTRY_VERIFY_WITH_TIMEOUT(!s.manager->hasActive(), 10000);
        QCOMPARE(s.manager->running(), 0);
        // The runs still ending and the new queue together never went past the limit of two.
        QVERIFY(s.mostRunning <= 2);
        QCOMPARE(s.manager->finishedCount(), 4);
    }

    void sortedAndQueries()
    {
        Session s;
        // With the limit at 0 no task starts, so every state comes only from the calls below.
        s.manager->setMaxConcurrent(0); // nothing starts
        QList<TransferManager::DownloadRecord> records;
        for (int i = 1; i <= 10; ++i)
            records.append({QStringLiteral("f%1").arg(i), 1});
        s.manager->enqueueDownload(records, QStringLiteral("/files"), downloads());
        s.manager->pause(QStringLiteral("t1"));
        s.manager->cancel(QStringLiteral("t2"));
        QStringList order;
        for (const auto &task : s.manager->sorted())
            order << task->id;
        // Waiting tasks come first, their ids compared as text from highest to lowest, so t10
        // falls after t3; then the paused t1, then the canceled t2.
        QCOMPARE(order, (QStringList{"t9", "t8", "t7", "t6", "t5", "t4", "t3", "t10", "t1", "t2"}));
        // Active are the eight waiting tasks; downloadingCount adds the paused one to get 9; the
        // canceled one is not counted as failed.
        QCOMPARE(s.manager->active().size(), 8);
        QCOMPARE(s.manager->paused().size(), 1);
        QCOMPARE(s.manager->downloadingCount(), 9);
        QCOMPARE(s.manager->failedCount(), 0);
        // retryAllFailed puts canceled tasks back in the queue as well.
        s.manager->retryAllFailed(); // canceled ones too
        QCOMPARE(s.manager->byId(QStringLiteral("t2"))->state, TransferState::Waiting);
        // No task succeeded, so clearing the finished ones leaves all ten.
        s.manager->clearFinished();
        QCOMPARE(s.manager->tasks().size(), 10);
        s.manager->dispose();
    }

    void openWhenDone()
    {
        Session s;
        s.fixture.write(QStringLiteral("/files/clip.mp4"), pattern(1000));
        QStringList opened;
        // Replaces the opening of files, so nothing is opened for real and each path is recorded.
        s.manager->openFile = [&opened](const QString &path) {
            opened << path;
        };
        s.manager->enqueueDownloadAndOpen(QStringLiteral("clip.mp4"), QStringLiteral("/files"), downloads(), 1000);
        QTRY_COMPARE(opened.size(), 1);
        // The path is built with the platform's separator.
        QCOMPARE(opened.first(), downloads() + QDir::separator() + "clip.mp4");
    }

    void folderDownloadsRecreateTheTree()
    {
        Session s;
        s.fixture.write(QStringLiteral("/files/tree/top.txt"), "top");
        s.fixture.write(QStringLiteral("/files/tree/sub1/a.txt"), "a");
        QDir().mkpath(s.fixture.local(QStringLiteral("/files/tree/sub2/deeper")));
        // A name holding "..\" would reach outside the target if the backslash were taken as a
        // separator.
        s.fixture.write(QStringLiteral("/files/tree/..\\escape.txt"), "hostile"); // a backslash in a name

        s.fixture.server.clearRequests();
        const int planned =
            QCoro::waitFor(s.manager->enqueueDownloadFolder(QStringLiteral("/files/tree"), downloads()));
        // Two files: top.txt and sub1/a.txt; the backslash name is not used, and sub2/deeper,
        // being empty, is created as a folder but not counted.
        QCOMPARE(planned, 2); // the name with a backslash is not used
        QTRY_VERIFY_WITH_TIMEOUT(!s.manager->hasActive(), 10000);
        // The walk's listings said what each file is: no run had to look again.
        for (const RecordedRequest &request : s.fixture.server.requests())
            QVERIFY2(request.decodedPath != u"/api/fs/get", request.body.constData());
        const QString root = downloads() + QStringLiteral("/tree");
        QCOMPARE(QFile(root + "/top.txt").size(), 3);
        QCOMPARE(QFile(root + "/sub1/a.txt").size(), 1);
        QVERIFY(QFileInfo(root + "/sub2/deeper").isDir());
        // Nothing was written beside the target folder.
        QVERIFY(!QFile::exists(downloads() + "/escape.txt"));
        // Breadth first: the file at the top comes before the ones in subfolders.
        QCOMPARE(s.manager->tasks().first()->name, QStringLiteral("top.txt")); // breadth first

        // Nothing to download at the root itself: the call fails and plans nothing.
        QVERIFY(waitForFailure(s.manager->enqueueDownloadFolder(QStringLiteral("/"), downloads())));
    }

    void folderUploadsKeepEmptyFolders()
    {
        Session s;
        const QString photos = m_local.filePath(QStringLiteral("data/photos"));
        QDir().mkpath(photos + "/2024");
        // An empty folder, to see it created on the server though it holds no file.
        QDir().mkpath(photos + "/empty");
        for (const auto &[path, bytes] :
             {std::pair{QStringLiteral("/2024/a.jpg"), 7}, std::pair{QStringLiteral("/b.txt"), 3}}) {
            QFile file(photos + path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(bytes, 'x'));
        }
        // Two files planned; the empty folder is not counted, though it is created.
        const int planned = QCoro::waitFor(s.manager->enqueueUploadFolder(photos, QStringLiteral("/files")));
        QCOMPARE(planned, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!s.manager->hasActive(), 10000);
        QCOMPARE(s.manager->finishedCount(), 2);
        QCOMPARE(QFile(s.fixture.local(QStringLiteral("/files/photos/2024/a.jpg"))).size(), 7);
        QCOMPARE(QFile(s.fixture.local(QStringLiteral("/files/photos/b.txt"))).size(), 3);
        QVERIFY(QFileInfo(s.fixture.local(QStringLiteral("/files/photos/empty"))).isDir());
        for (const auto &task : s.manager->tasks()) {
            // Each upload's target mirrors its local subfolder under /files/photos.
            if (task->name == u"a.jpg")
                QCOMPARE(task->targetDir, QStringLiteral("/files/photos/2024"));
        }

        // A folder that is not there plans nothing and creates nothing.
        QCOMPARE(QCoro::waitFor(s.manager->enqueueUploadFolder(m_local.filePath(QStringLiteral("nope")),
                                                               QStringLiteral("/files"))),
                 0);
    }

    // Links inside a folder being uploaded are not followed out of it: a link to a private key
    // or to a folder of them sends nothing from there.
    void folderUploadsDoNotFollowLinksOut()
    {
        Session s;
        const QString secrets = m_local.filePath(QStringLiteral("home/.ssh"));
        QDir().mkpath(secrets);
        writeFileAt(secrets + QStringLiteral("/id_ed25519"), "PRIVATE KEY");
        const QString album = m_local.filePath(QStringLiteral("home/album"));
        QDir().mkpath(album);
        writeFileAt(album + QStringLiteral("/photo.jpg"), "photo");
        // A link to a file outside the album, a link to a folder outside it and a link to nothing.
        QVERIFY(QFile::link(secrets + QStringLiteral("/id_ed25519"), album + QStringLiteral("/key.jpg")));
        QVERIFY(QFile::link(secrets, album + QStringLiteral("/ssh")));
        QVERIFY(QFile::link(album + QStringLiteral("/missing"), album + QStringLiteral("/dangling")));

        const int planned = QCoro::waitFor(s.manager->enqueueUploadFolder(album, QStringLiteral("/files")));
        // Only photo.jpg is planned: none of the three links is sent.
        QCOMPARE(planned, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!s.manager->hasActive(), 10000);
        // Hidden entries are included, so a dot-named file that had been sent would be found too.
        QDirIterator sent(s.fixture.local(QStringLiteral("/files/album")),
                          QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList names;
        while (sent.hasNext())
            names << sent.next().section(u'/', -1);
        QCOMPARE(names, QStringList{QStringLiteral("photo.jpg")});
        // No request body holds the private key's text.
        for (const RecordedRequest &request : s.fixture.server.requests())
            QVERIFY2(!request.body.contains("PRIVATE KEY"), qPrintable(request.path));
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TstTransferManager)
#include "tst_transfer_manager.moc"
