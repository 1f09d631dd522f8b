/*
 * Integration tests that drive AlistApi downloads and uploads against the ApiFixture server and
 * check the local files, the ".qovpart" partial files, the progress calls and the recorded
 * requests. Faults make the server break a body, go silent, redirect or reshape its answer, and
 * each fault applies to the requests it matches. Each test builds its own fixture and logs in.
 * init gives each test function a download directory of its own inside one QTemporaryDir.
 * Successes are awaited with QCoro::waitFor, and failures with waitForFailure, whose exception_ptr
 * failsWith checks by type and, if asked, by message. Most tests install faults, then call
 * clearRequests, then make the call under test, so only that call's requests are inspected.
 */
#include "api_fixture.h"
#include "tls_front.h"
#include "coro_test.h"

#include "models/errors.h"
#include "net/cancel_token.h"
#include "net/transfer_refusal.h"
#include "net/direct_reply.h"
#include "net/reply_watch.h"
#include "logging/crash_log.h"

#include <QtTest>

#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace qovtest;

// Lets QTest data columns hold a Fault, so rows can carry one into QFETCH.
Q_DECLARE_METATYPE(qovtest::Fault)

namespace {

// 5,000,000 bytes, so the 2,500,000 and 3,000,000 byte cuts and the 2 MiB (2,097,152 byte) cancel
// point all fall inside the body.
constexpr qint64 kFileSize = 5'000'000;

// Records every progress callback as a (done, total) pair, in the order the calls arrive.
struct Progress
{
    QList<QPair<qint64, qint64>> calls;
    ProgressFn fn()
    {
        // The lambda captures this, so the Progress must outlive the transfer that reports to it;
        // the tests keep it on the stack across the wait.
        return [this](qint64 done, qint64 total) {
            calls.append({done, total});
        };
    }
};

// A file that cannot be opened reads as an empty array, the same as an empty file, so tests that
// care about existence check it separately.
QByteArray readLocal(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent directories are created first, because init removes the download directory. A failed
// QVERIFY here returns only from this helper, and the calling test carries on.
void writeLocal(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Keeps the transfer traffic in recorded order: requests on the "redirect" listener and any whose
// decoded path starts with /dav/. first() is therefore the first transfer request made after the
// last clearRequests.
QList<RecordedRequest> davRequests(const AlistTestServer &server)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : server.requests()) {
        if (request.listener == u"redirect" || request.decodedPath.startsWith(u"/dav/"))
            found.append(request);
    }
    return found;
}

// Rethrows the stored exception and catches it as E, which also matches types derived from E. When
// text is given, errorText must equal it exactly. A null pointer (the call succeeded) gives false,
// and so does an exception of any other type.
template<typename E> bool failsWith(std::exception_ptr error, const QString &text = {})
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &e) {
        return text.isEmpty() || errorText(e) == text;
    } catch (...) { }
    return false;
}

} // namespace

// QTest runs each private slot as a test function, and each "_data" slot fills the rows of the
// slot with the same name minus that suffix.
class TstTransfers : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for the whole run, removed when the object is destroyed. It holds
    // the download directories, the local upload sources and the per-row APPDATA directories.
    QTemporaryDir m_local;
    QString m_downloads;

private slots:
    void init()
    {
        // QTest calls init before each data row as well. Every row of a data-driven test therefore
        // starts without a download directory, and no partial or final file carries over from an
        // earlier row.
        m_downloads = m_local.filePath(QStringLiteral("dl-%1").arg(QTest::currentTestFunction()));
        QDir(m_downloads).removeRecursively();
    }

    // A new download into a folder that already has big.bin and "big (1).bin" takes the next free
    // name, "big (2).bin", and reports it through the callback. The two existing files keep their
    // content.
    void freshDownloadNeverReplacesAFileThere()
    {
        ApiFixture fixture;
        const QByteArray source = pattern(kFileSize);
        fixture.write(QStringLiteral("/files/big.bin"), source);
        const QString finalPath = m_downloads + QStringLiteral("/big.bin");
        writeLocal(finalPath, "another program's file of that name");
        writeLocal(m_downloads + QStringLiteral("/big (1).bin"), "and one more");
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        Progress progress;
        CancelToken token;
        QString savedAs;
        const auto onSavedAs = [&savedAs](const QString &name) {
            savedAs = name;
        };
        // std::nullopt passes no listing. onSavedAs receives the file name the download settled
        // on.
        QVERIFY(
            QCoro::waitFor(admin->downloadFile(QStringLiteral("/files/big.bin"), m_downloads, QStringLiteral("big.bin"),
                                               progress.fn(), &token, std::nullopt, onSavedAs)));
        QCOMPARE(readLocal(finalPath), QByteArray("another program's file of that name"));
        QCOMPARE(readLocal(m_downloads + QStringLiteral("/big (1).bin")), QByteArray("and one more"));
        QCOMPARE(savedAs, QStringLiteral("big (2).bin"));
        QVERIFY(readLocal(m_downloads + QStringLiteral("/big (2).bin")) == source);
        // entryList sorts by name by default, which gives the order of the expected list.
        QCOMPARE(QDir(m_downloads).entryList(QDir::Files), (QStringList{"big (1).bin", "big (2).bin", "big.bin"}));
        // Every progress call reports the full size as its total, and the last call reports done
        // equal to total.
        QCOMPARE(progress.calls.last(), qMakePair(kFileSize, kFileSize));
        for (const auto &call : progress.calls)
            QCOMPARE(call.second, kFileSize);
        const auto requests = davRequests(fixture.server);
        // Nothing is resumed for the new name, so the first request asks for the whole file and
        // sends Basic credentials.
        QVERIFY(!requests.first().hasHeader("Range"));
        QVERIFY(requests.first().header("Authorization").startsWith("Basic "));
    }

    // Each row sets a fault on the resuming request, whether the partial is made complete first,
    // and whether the remote file is swapped for one of the same size. It also sets whether the
    // first request of the second download carries a Range, and whether that download succeeds.
    void resumesOnlyTheSameVersion_data()
    {
        QTest::addColumn<Fault>("fault"); // on the resuming request
        QTest::addColumn<bool>("wholePartial");
        QTest::addColumn<bool>("remoteReplaced");
        QTest::addColumn<bool>("resumes"); // the first request asks for the rest
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("206 continues the partial file") << Fault() << false << false << true << true;
        QTest::newRow("range ignored: 200 from the start") << Fault::ignoreRange() << false << false << true << true;
        // The partial already holds every byte, so the range starts at the file size. The 416
        // answer must count as a finished download.
        QTest::newRow("partial already whole: 416") << Fault() << true << false << true << true;
        QTest::newRow("416 naming another size: start over")
            << Fault::wrongRangeSize(4'000'000) << true << false << true << true;
        QTest::newRow("206 from another offset: start over") << Fault::shiftRange(0) << false << false << true << true;
        // An error page sent with status 200 is refused with an AlistApiException, and the partial
        // is discarded, not kept for a later resume.
        QTest::newRow("an error page as 200: refused, partial dropped")
            << Fault::htmlError(200) << false << false << true << false;
        QTest::newRow("remote file replaced, same name and size: not resumed")
            << Fault() << false << true << false << true;
    }
    void resumesOnlyTheSameVersion()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, wholePartial);
        QFETCH(bool, remoteReplaced);
        QFETCH(bool, resumes);
        QFETCH(bool, succeeds);

        ApiFixture fixture;
        QByteArray source = pattern(kFileSize);
        // fixture.write returns the file's path in the server's storage, used below to move its
        // modification time.
        const QString remoteFile = fixture.write(QStringLiteral("/files/big.bin"), source);
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        const QString finalPath = m_downloads + QStringLiteral("/big.bin");
        const QString partPath = finalPath + QStringLiteral(".qovpart");

        // A real partial file: a download whose connection breaks.
        fixture.server.addFault(Fault::cutBody(3'000'000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
        // The first download is cut once at 3,000,000 bytes, with no progress callback and no
        // token. It fails with a TransportError and leaves a partial that is a true prefix of the
        // source.
        QVERIFY(failsWith<TransportError>(waitForFailure(admin->downloadFile(
            QStringLiteral("/files/big.bin"), m_downloads, QStringLiteral("big.bin"), {}, nullptr))));
        QByteArray prefix = readLocal(partPath);
        QVERIFY(prefix.size() > 0 && source.startsWith(prefix));
        // Appending the missing tail makes the partial all 5,000,000 bytes, so the resume asks for
        // bytes=5000000- and meets the 416 case.
        if (wholePartial) {
            QFile part(partPath);
            QVERIFY(part.open(QIODevice::Append));
            part.write(source.mid(prefix.size()));
            part.close();
            prefix = source;
        }
        // Reversing keeps the name and the 5,000,000-byte size but changes the content, and the
        // modification time moves an hour ahead. The download must notice the new version and not
        // send a Range.
        if (remoteReplaced) {
            std::reverse(source.begin(), source.end());
            fixture.write(QStringLiteral("/files/big.bin"), source);
            QFile remote(remoteFile);
            QVERIFY(remote.open(QIODevice::ReadWrite));
            QVERIFY(remote.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
        }
        // Only faults of a kind other than Status are installed, once, on the next /dav/ GET,
        // which is the resuming request.
        if (fault.kind != Fault::Kind::Status)
            fixture.server.addFault(fault.on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
        // Clearing the failed attempt's requests makes davRequests(...).first() below the second
        // download's first request.
        fixture.server.clearRequests();

        Progress progress;
        CancelToken token;
        const auto download = [&] {
            return admin->downloadFile(QStringLiteral("/files/big.bin"), m_downloads, QStringLiteral("big.bin"),
                                       progress.fn(), &token);
        };
        if (succeeds) {
            QVERIFY(QCoro::waitFor(download()));
            QVERIFY(readLocal(finalPath) == source);
            QCOMPARE(progress.calls.last(), qMakePair(kFileSize, kFileSize));
        } else {
            QVERIFY(failsWith<AlistApiException>(waitForFailure(download())));
            QVERIFY(!QFile::exists(finalPath));
        }
        // In every row the partial is gone: used up into big.bin on success, or dropped on
        // refusal.
        QVERIFY(!QFile::exists(partPath));
        QCOMPARE(QDir(m_downloads).entryList(QDir::Files), succeeds ? QStringList{"big.bin"} : QStringList());

        const RecordedRequest first = davRequests(fixture.server).first();
        if (resumes) {
            // The range starts at the partial's length; for a whole partial that is
            // bytes=5000000-.
            QCOMPARE(QString::fromLatin1(first.header("Range")), QStringLiteral("bytes=%1-").arg(prefix.size()));
            // If-Range carries the quoted ETag from the first download, so the server honours the
            // range only while the file is unchanged.
            QVERIFY(first.header("If-Range").startsWith('"')); // the ETag of the first download
        } else {
            QVERIFY(!first.hasHeader("Range"));
        }
    }

    // Each row gives the size in a listing handed to downloadFile and says whether a partial
    // exists. It also gives the expected number of /api/fs/get lookups and of WebDAV GETs.
    void aListingSparesTheLookOnlyWithoutAPartialFile_data()
    {
        QTest::addColumn<qint64>("listedSize");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("looks"); // fs/get requests
        QTest::addColumn<int>("gets"); // WebDAV GETs
        QTest::newRow("listing current: straight to the file") << kFileSize << false << 0 << 1;
        // A listing one byte short of the real 5,000,000 causes a lookup and a second GET, because
        // the first answer does not match the listing.
        QTest::newRow("file changed since listed: looks, starts over") << kFileSize - 1 << false << 1 << 2;
        QTest::newRow("partial file: looks before resuming") << kFileSize << true << 1 << 1;
    }
    void aListingSparesTheLookOnlyWithoutAPartialFile()
    {
        QFETCH(qint64, listedSize);
        QFETCH(bool, partial);
        QFETCH(int, looks);
        QFETCH(int, gets);
        ApiFixture fixture;
        const QByteArray source = pattern(kFileSize);
        fixture.write(QStringLiteral("/files/big.bin"), source);
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        // stat supplies the server's real modification time, so the listing built below differs
        // from the file only in the size a row chooses.
        const auto now = QCoro::waitFor(admin->stat(QStringLiteral("/files/big.bin")));
        QVERIFY(now);
        if (partial) {
            fixture.server.addFault(
                Fault::cutBody(3'000'000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
            // A cut download leaves a partial, and with a partial the download must look the file
            // up even when the listing is current.
            QVERIFY(failsWith<TransportError>(waitForFailure(admin->downloadFile(
                QStringLiteral("/files/big.bin"), m_downloads, QStringLiteral("big.bin"), {}, nullptr))));
        }
        // Clearing here means the lookup and GET counts below cover only the download under test.
        fixture.server.clearRequests();

        const std::optional<FileItem> listed =
            FileItem(QStringLiteral("big.bin"), listedSize, false, now->modified(), {}, {}, {});
        CancelToken token;
        QVERIFY(QCoro::waitFor(admin->downloadFile(QStringLiteral("/files/big.bin"), m_downloads,
                                                   QStringLiteral("big.bin"), {}, &token, listed)));
        QVERIFY(readLocal(m_downloads + "/big.bin") == source);
        QCOMPARE(QDir(m_downloads).entryList(QDir::Files), QStringList{"big.bin"});
        // requestCount counts the /api/fs/get requests made since clearRequests.
        QCOMPARE(requestCount(fixture.server.requests(), QStringLiteral("/api/fs/get")), looks);
        QCOMPARE(davRequests(fixture.server).size(), gets);
        // With a partial, the single GET is the resume and carries a Range.
        if (partial)
            QVERIFY(davRequests(fixture.server).first().hasHeader("Range"));
    }

    // An empty remote file gives an empty local file. A missing remote file gives a worded refusal
    // and writes nothing locally.
    void zeroByteAndRefusedDownloads()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/empty.txt"), QByteArray());
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        CancelToken token;
        // An empty remote file is an empty local file.
        QVERIFY(QCoro::waitFor(admin->downloadFile(QStringLiteral("/files/empty.txt"), m_downloads,
                                                   QStringLiteral("empty.txt"), {}, &token)));
        // No partial stays behind after a zero-byte download.
        QVERIFY(!QFile::exists(m_downloads + "/empty.txt.qovpart"));
        QVERIFY(QFileInfo(m_downloads + "/empty.txt").isFile());
        QCOMPARE(QFileInfo(m_downloads + "/empty.txt").size(), 0);

        // A file that is not there is refused in words, and leaves nothing.
        QCOMPARE(errorText(waitForFailure(admin->downloadFile(QStringLiteral("/files/missing.txt"), m_downloads,
                                                              QStringLiteral("missing.txt"), {}, &token))),
                 QStringLiteral("下载失败：服务器上找不到这个文件（HTTP 404）"));
        QVERIFY(!QFile::exists(m_downloads + "/missing.txt.qovpart"));
        QVERIFY(!QFile::exists(m_downloads + "/missing.txt"));
    }

#ifdef Q_OS_UNIX
    // Limits the size of files this process may write to 50 bytes while a 100-byte file downloads.
    // The failed write must end in an AlistApiException, with neither the final file nor the
    // partial left in place.
    void aFileTheDiskCannotHoldIsNeverPutInPlace()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/notes.txt"), pattern(100));
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        CancelToken token;
        // Files may grow to 50 bytes only: the body's tail fails as the file is closed.
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored, it
        // makes the write fail with an error that the download must handle.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 50;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto error = waitForFailure(admin->downloadFile(QStringLiteral("/files/notes.txt"), m_downloads,
                                                              QStringLiteral("notes.txt"), {}, &token));
        // The limit and the signal handler are restored before any check, because a failed QVERIFY
        // returns from the function and would leave the whole test process limited.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
        QVERIFY(failsWith<AlistApiException>(error));
        QVERIFY(!QFile::exists(m_downloads + "/notes.txt"));
        QVERIFY(!QFile::exists(m_downloads + "/notes.txt.qovpart"));
    }
#endif

    // Names that are empty, a bare dot or double dot, or that contain a slash or a backslash.
    void badNamesAreRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("slash") << "a/b.txt";
        QTest::newRow("backslash") << "..\\b.txt";
    }
    void badNamesAreRefusedBeforeAnyRequest()
    {
        QFETCH(QString, name);
        ApiFixture fixture;
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        fixture.server.clearRequests();
        QVERIFY(failsWith<AlistApiException>(
            waitForFailure(admin->downloadFile(QStringLiteral("/files/x"), m_downloads, name, {}, nullptr))));
        // The name is rejected before any request, so the server records nothing, not even a
        // lookup.
        QVERIFY(fixture.server.requests().isEmpty());
    }

    // Ann's paths are relative to her home, /home/ann on the server. The WebDAV request must name
    // her own path under /dav/, with UTF-8 names, a space and a plus sign kept intact.
    void davPathsAreTheUsersOwn()
    {
        ApiFixture fixture;
        const QByteArray content = "照片内容";
        fixture.write(QStringLiteral("/home/ann/我的 照片/a+b.txt"), content);
        auto ann = fixture.loggedIn(QStringLiteral("ann"));
        QVERIFY(QCoro::waitFor(ann->downloadFile(QStringLiteral("/我的 照片/a+b.txt"), m_downloads,
                                                 QStringLiteral("a+b.txt"), {}, nullptr)));
        QCOMPARE(readLocal(m_downloads + "/a+b.txt"), content);
        const auto request = davRequests(fixture.server).first();
        QCOMPARE(request.decodedPath, QStringLiteral("/dav/我的 照片/a+b.txt"));
        // On the wire the path is percent-encoded, with the space sent as %20 and not as "+". Only
        // the start of the path is compared.
        QVERIFY2(request.path.startsWith(QStringLiteral("/dav/%E6%88%91%E7%9A%84%20")), qPrintable(request.path));
        // davUrl joins the server URL and /dav/, encodes the space as %20 and keeps the slashes.
        QCOMPARE(ann->davUrl(QStringLiteral("/a b/c")), fixture.server.url() + QStringLiteral("/dav/a%20b/c"));
    }

    void cancelKeepsACleanPrefixThatResumes()
    {
        ApiFixture fixture;
        const QByteArray source = pattern(kFileSize);
        fixture.write(QStringLiteral("/files/big.bin"), source);
        // A pause after 3 MB, so the cancellation comes before the whole body has arrived.
        fixture.server.addFault(
            Fault::stall(3'000'000, 5000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        const QString partPath = m_downloads + QStringLiteral("/big.bin.qovpart");

        CancelToken first;
        // The transfer is cancelled from inside its own progress callback once 2,097,152 bytes are
        // reported. The 5000 ms pause at 3,000,000 bytes keeps the rest of the body from arriving
        // first.
        const ProgressFn cancelAfterTwoMiB = [&first](qint64 done, qint64) {
            if (done >= 2 * 1024 * 1024)
                first.cancel();
        };
        // A cancelled download yields false instead of failing, and it keeps the partial for a
        // later resume.
        QVERIFY(!QCoro::waitFor(admin->downloadFile(QStringLiteral("/files/big.bin"), m_downloads,
                                                    QStringLiteral("big.bin"), cancelAfterTwoMiB, &first)));
        const QByteArray prefix = readLocal(partPath);
        // The partial holds at least what was reported before the cancel, never the whole file,
        // and only bytes of the source.
        QVERIFY(prefix.size() >= 2 * 1024 * 1024 && prefix.size() < kFileSize);
        QVERIFY(source.startsWith(prefix));

        CancelToken second;
        QVERIFY(QCoro::waitFor(admin->downloadFile(QStringLiteral("/files/big.bin"), m_downloads,
                                                   QStringLiteral("big.bin"), {}, &second)));
        QVERIFY(readLocal(m_downloads + "/big.bin") == source);
        // The last WebDAV request resumes from the kept length, for example bytes=2097152- if
        // exactly 2 MiB was kept.
        QCOMPARE(QString::fromLatin1(davRequests(fixture.server).last().header("Range")),
                 QStringLiteral("bytes=%1-").arg(prefix.size()));
    }

    // One row cuts the connection at 2,500,000 bytes. The other goes silent for 20,000 ms after
    // 1,500,000 bytes, and stall marks it.
    void brokenBodiesKeepACleanPrefix_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("stall");
        QTest::newRow("connection cut") << Fault::cutBody(2'500'000) << false;
        QTest::newRow("connection silent") << Fault::stall(1'500'000, 20000) << true;
    }
    void brokenBodiesKeepACleanPrefix()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, stall);
        ApiFixture fixture;
        const QByteArray source = pattern(kFileSize);
        fixture.write(QStringLiteral("/files/big.bin"), source);
        fixture.server.addFault(fault.on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        // One second with no body bytes ends the transfer, far less than the 20,000 ms silence of
        // the stall row.
        admin->transferLimits.stall = std::chrono::seconds(1); // stands in for 90 s

        CancelToken token;
        const auto error = waitForFailure(
            admin->downloadFile(QStringLiteral("/files/big.bin"), m_downloads, QStringLiteral("big.bin"), {}, &token));
        // A silent connection ends with the stall message as an AlistApiException. A cut one ends
        // with a TransportError.
        if (stall)
            QVERIFY(failsWith<AlistApiException>(error, AlistApi::kStallMessage()));
        else
            QVERIFY(failsWith<TransportError>(error));
        const QByteArray prefix = readLocal(m_downloads + "/big.bin.qovpart");
        QVERIFY(source.startsWith(prefix));
        // Written in pieces of at least 1 MiB, never past what arrived before the break.
        QVERIFY(prefix.size() >= 1024 * 1024 && prefix.size() <= fault.afterBytes);

        CancelToken again;
        // With no fault left, a new token resumes from the partial and yields the exact source.
        QVERIFY(QCoro::waitFor(
            admin->downloadFile(QStringLiteral("/files/big.bin"), m_downloads, QStringLiteral("big.bin"), {}, &again)));
        QVERIFY(readLocal(m_downloads + "/big.bin") == source);
    }

    // With redirectDav set, the server redirects WebDAV GETs to its "redirect" listener. That
    // listener is cut once at 2,500,000 bytes to leave a partial.
    void redirectsKeepTheRangeButNotTheCredentials()
    {
        StorageOptions cloud;
        cloud.redirectDav = true;
        ApiFixture fixture(Profile::Classic, cloud);
        const QByteArray source = pattern(kFileSize);
        fixture.write(QStringLiteral("/files/big.bin"), source);
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        fixture.server.addFault(Fault::cutBody(2'500'000).onListener(QStringLiteral("redirect")).times(1));
        QVERIFY(waitForFailure(admin->downloadFile(QStringLiteral("/files/big.bin"), m_downloads,
                                                   QStringLiteral("big.bin"), {}, nullptr)));
        // The partial's size is what the resumed request must ask for.
        const qint64 prefix = QFileInfo(m_downloads + "/big.bin.qovpart").size();
        QVERIFY(prefix > 0);
        fixture.server.clearRequests();

        QVERIFY(QCoro::waitFor(admin->downloadFile(QStringLiteral("/files/big.bin"), m_downloads,
                                                   QStringLiteral("big.bin"), {}, nullptr)));
        QVERIFY(readLocal(m_downloads + "/big.bin") == source);
        bool sawStorageHost = false;
        for (const RecordedRequest &request : davRequests(fixture.server)) {
            if (request.listener != u"redirect")
                continue;
            sawStorageHost = true;
            // The storage host never receives the Authorization header. The Range survives the
            // redirect unchanged, as bytes=N- with N the partial's size.
            QVERIFY(!request.hasHeader("Authorization"));
            QCOMPARE(request.header("Range"), "bytes=" + QByteArray::number(prefix) + '-');
        }
        // Checks that the loop above saw at least one request on the redirect listener and so
        // checked something.
        QVERIFY(sawStorageHost);
    }

    // Runs every download with answers that carry a Content-Length, then with chunked answers.
    void keptConnectionsCarryDownloadsByteExact_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("with lengths") << false;
        QTest::newRow("chunked") << true;
    }
    void keptConnectionsCarryDownloadsByteExact()
    {
        QFETCH(bool, chunked);
        ApiFixture fixture;
        // Sizes 0, 1, 100,000, 3,000,000 and 17 bytes. The empty and one-byte files test that
        // reuse survives answers with next to no body.
        const QList<int> sizes{0, 1, 100'000, 3'000'000, 17};
        for (int i = 0; i < sizes.size(); ++i)
            fixture.write(QStringLiteral("/files/k%1.bin").arg(i), pattern(sizes[i] + i).left(sizes[i]));
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        // With no times() limit, the chunked fault applies to every matching GET.
        if (chunked)
            fixture.server.addFault(Fault::chunked().on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        fixture.server.clearRequests();
        // The queue's runs share a manager like this one.
        const std::shared_ptr<QNetworkAccessManager> shared(new TransferNetworkManager, DeleteLater());
        const auto download = [&](int i) {
            const QString name = QStringLiteral("k%1.bin").arg(i);
            CancelToken token(shared);
            return QCoro::waitFor(admin->downloadFile(QStringLiteral("/files/") + name, m_downloads, name, {}, &token));
        };
        // The distinct client ports seen on WebDAV GETs, one per TCP connection used.
        const auto davPorts = [&] {
            QSet<int> ports;
            for (const RecordedRequest &request : fixture.server.requests()) {
                if (request.method == u"GET" && request.path.startsWith(QStringLiteral("/dav/")))
                    ports.insert(request.remotePort);
            }
            return ports;
        };

        // One after another, each answer read to its end: one connection carries them all.
        for (int i = 0; i < 3; ++i)
            QVERIFY(download(i));
        // Three downloads in a row, the empty one among them, travel over one connection, so each
        // answer was read exactly to its end.
        QCOMPARE(davPorts().size(), 1);

        // The server drops its connections: the next download opens a new one and succeeds.
        QVERIFY(fixture.server.restart());
        fixture.server.clearRequests();
        for (int i = 3; i < sizes.size(); ++i)
            QVERIFY(download(i));
        // The two downloads after the restart share one new connection.
        QCOMPARE(davPorts().size(), 1);
        // Every file matches its server copy byte for byte.
        for (int i = 0; i < sizes.size(); ++i) {
            const QString name = QStringLiteral("k%1.bin").arg(i);
            QCOMPARE(readLocal(m_downloads + u'/' + name), fixture.read(QStringLiteral("/files/") + name));
        }
    }

    // A reply on a kept connection is held to the header limit, not the 200 ms limit, so an answer
    // 700 ms late still arrives. A 300 ms header limit still expires it.
    void aSlowAnswerOnAKeptConnectionIsWaitedFor()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/a.bin"), pattern(1000));
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        TransferNetworkManager manager;
        // Returns the body, or "expired" if the ReplyWatch fired, or "unfinished" if nothing ended
        // within 10 s.
        const auto get = [&](std::chrono::milliseconds headers) {
            QNetworkRequest request(QUrl(admin->davUrl(QStringLiteral("/files/a.bin"))));
            request.setRawHeader("Authorization", admin->davAuth());
            QNetworkReply *reply = manager.getDirect(request);
            // A request written on a kept connection as the reply is made has the header
            // limit from then on, not the connect limit.
            auto *watch = new ReplyWatch(reply, {std::chrono::milliseconds(200), headers, {}});
            QSignalSpy finished(reply, &QNetworkReply::finished);
            // Read only once it has ended, as a reader of a whole answer may.
            if (!reply->isFinished() && !finished.wait(10000))
                return QByteArray("unfinished");
            const QByteArray body = reply->readAll();
            // Any reason of expiry other than None counts as expired, even if some of the body
            // arrived.
            const bool expired = watch->expired() != ReplyWatch::Expired::None;
            reply->deleteLater();
            return expired ? QByteArray("expired") : body;
        };
        // The first request opens the connection that the two later requests reuse.
        QCOMPARE(get(std::chrono::seconds(10)), pattern(1000)); // opens the connection kept
        fixture.server.clearRequests();
        fixture.server.addFault(Fault::latency(700).on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
        QCOMPARE(get(std::chrono::seconds(10)), pattern(1000));
        // Only one WebDAV request arrived, so the late answer was waited for and not retried.
        QCOMPARE(davRequests(fixture.server).size(), 1);
        // The header limit itself still holds.
        fixture.server.addFault(Fault::latency(700).on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
        // The 700 ms delay exceeds a 300 ms header limit, so the watch expires the reply.
        QCOMPARE(get(std::chrono::milliseconds(300)), QByteArray("expired"));
    }

    // A TLS front forwards to the fixture server. Login, downloads and uploads must first refuse
    // its certificate, then work over HTTPS once it is trusted.
    void transfersOverHttps()
    {
        ApiFixture fixture;
        // The front takes the fixture server's port, and tls.url() is the HTTPS address used in
        // the config.
        TlsFront tls(fixture.server.port());
        QVERIFY(tls.ok());
        const QByteArray small = pattern(70'000);
        const QByteArray large = pattern(3'000'017);
        fixture.write(QStringLiteral("/files/small.bin"), small);
        fixture.write(QStringLiteral("/files/large.bin"), large);
        const QString upLocal = m_local.filePath(QStringLiteral("tls-up.bin"));
        writeLocal(upLocal, large);
        const ServerConfig config{tls.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
        const std::shared_ptr<QNetworkAccessManager> shared(new TransferNetworkManager, DeleteLater());
        // Both lambdas return the exception_ptr of the call, which is null on success, and use the
        // shared manager so later rounds reuse connections.
        const auto download = [&](AlistApi &api, const QString &name) {
            CancelToken token(shared);
            return waitForFailure(api.downloadFile(QStringLiteral("/files/") + name, m_downloads, name, {}, &token));
        };
        const auto upload = [&](AlistApi &api, const QString &local, const QString &name) {
            CancelToken token(shared);
            return waitForFailure(api.uploadFile(local, QStringLiteral("/files"), name, {}, &token));
        };

        // A certificate nobody vouches for: every path refuses it, nothing arrives or is sent.
        {
            // A separate api without trust must fail at login, at download and at upload, each
            // with the same TLS message.
            AlistApi untrusted(config);
            const QString refused = QStringLiteral("安全连接（TLS）失败：服务器的证书不受信任或无效");
            QVERIFY(failsWith<TransportError>(waitForFailure(untrusted.login()), refused));
            QVERIFY(failsWith<TransportError>(download(untrusted, QStringLiteral("large.bin")), refused));
            QVERIFY(failsWith<TransportError>(upload(untrusted, upLocal, QStringLiteral("x.bin")), refused));
            // The refusal comes before any bytes move: no download is written and nothing is
            // stored on the server.
            QVERIFY(!QFile::exists(m_downloads + QStringLiteral("/large.bin")));
            QVERIFY(!QFile::exists(fixture.local(QStringLiteral("/files/x.bin"))));
        }

        // trustInThisProcess changes settings for the whole process, so the default SSL
        // configuration is saved first and restored at the end.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        tls.trustInThisProcess();
        AlistApi api(config);
        QCoro::waitFor(api.login());
        // Twice each: the second time over a kept connection.
        for (int round = 0; round < 2; ++round) {
            for (const QString &name : {QStringLiteral("small.bin"), QStringLiteral("large.bin")}) {
                QFile::remove(m_downloads + u'/' + name);
                // Each download returns a null exception_ptr on success, which the negation
                // checks.
                QVERIFY(!download(api, name));
                QCOMPARE(readLocal(m_downloads + u'/' + name), fixture.read(QStringLiteral("/files/") + name));
            }
        }
        const QString smallLocal = m_local.filePath(QStringLiteral("tls-small.bin"));
        writeLocal(smallLocal, small);
        // Uploads of both sizes must also pass over TLS and arrive byte for byte.
        QVERIFY(!upload(api, upLocal, QStringLiteral("up-large.bin")));
        QVERIFY(!upload(api, smallLocal, QStringLiteral("up-small.bin")));
        QVERIFY(fixture.read(QStringLiteral("/files/up-large.bin")) == large);
        QVERIFY(fixture.read(QStringLiteral("/files/up-small.bin")) == small);
        QSslConfiguration::setDefaultConfiguration(before);
    }

    // Redirect targets with file, ftp and data schemes.
    void redirectsOnlyToWebAddresses_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("a local file") << "file:///etc/passwd";
        QTest::newRow("ftp") << "ftp://127.0.0.1/big.bin";
        QTest::newRow("data") << "data:text/plain,hello";
    }
    void redirectsOnlyToWebAddresses()
    {
        QFETCH(QString, location);
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/a.txt"), "a");
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        // The first WebDAV GET is answered with a redirect to the row's location.
        fixture.server.addFault(Fault::redirect(location).on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
        // Following any of these schemes is refused with an AlistApiException, and nothing is
        // written locally.
        QVERIFY(failsWith<AlistApiException>(waitForFailure(
            admin->downloadFile(QStringLiteral("/files/a.txt"), m_downloads, QStringLiteral("a.txt"), {}, nullptr))));
        QVERIFY(!QFile::exists(m_downloads + "/a.txt"));
        QVERIFY(!QFile::exists(m_downloads + "/a.txt.qovpart"));
    }

    // A PUT whose body stops moving for longer than the stall limit must end with the upload stall
    // message.
    void uploadStallEndsTheRequest()
    {
        ApiFixture fixture;
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        // 500 ms without upload progress ends the request, far less than the 10,000 ms the server
        // waits before reading.
        admin->transferLimits.stall = std::chrono::milliseconds(500); // stands in for 90 s
        const QString localPath = m_local.filePath(QStringLiteral("stall.bin"));
        // 64 MiB is enough that the body cannot all be sent while the server is not reading.
        writeLocal(localPath, pattern(64 * 1024 * 1024));
        // The server takes the request but reads nothing for a while: the body stops moving.
        fixture.server.addFault(
            Fault::latency(10000).on(QStringLiteral("PUT"), QStringLiteral("^/api/fs/put$")).times(1));
        Progress progress;
        QVERIFY(failsWith<AlistApiException>(
            waitForFailure(admin->uploadFile(localPath, QStringLiteral("/files"), QStringLiteral("stall.bin"),
                                             progress.fn(), nullptr)),
            QStringLiteral("上传停滞超过 90 秒，已中断")));
        // Some progress was reported but never the full 67,108,864 bytes, so the upload stopped
        // partway.
        QVERIFY(!progress.calls.isEmpty() && progress.calls.last().first < 64 * 1024 * 1024);
    }

    // Each row gives the user, the remote folder, the name, the percent-encoded File-Path header
    // expected, the server-side file and the size. Sizes are 64 KiB + 17 bytes or 3 MiB + 17
    // bytes.
    void uploadsStreamTheFile_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("remoteDir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<QString>("serverFile");
        // Small bodies go through the kept connections, large ones on a connection of their own.
        QTest::addColumn<int>("size");
        QTest::newRow("space") << "admin"
                               << "/files"
                               << "a b.txt"
                               << "%2Ffiles%2Fa%20b.txt"
                               << "/files/a b.txt" << 64 * 1024 + 17;
        QTest::newRow("into the root, Chinese") << "ann"
                                                << "/"
                                                << "照片.jpg"
                                                << "%2F%E7%85%A7%E7%89%87.jpg"
                                                << "/home/ann/照片.jpg" << 3 * 1024 * 1024 + 17;
        QTest::newRow("plus and percent") << "ann"
                                          << "/docs"
                                          << "x+y%.txt"
                                          << "%2Fdocs%2Fx%2By%25.txt"
                                          << "/home/ann/docs/x+y%.txt" << 3 * 1024 * 1024 + 17;
    }
    void uploadsStreamTheFile()
    {
        QFETCH(QString, user);
        QFETCH(QString, remoteDir);
        QFETCH(QString, name);
        QFETCH(QString, filePath);
        QFETCH(QString, serverFile);
        QFETCH(int, size);
        // APPDATA is set to a per-row directory before CrashLog::init, the order the log setup
        // here depends on.
        qputenv("APPDATA", m_local.filePath(QStringLiteral("appdata-%1").arg(QTest::currentDataTag())).toUtf8());
        CrashLog::init();

        ApiFixture fixture;
        const QByteArray content = pattern(size);
        const QString localPath = m_local.filePath(QStringLiteral("upload.bin"));
        writeLocal(localPath, content);
        auto api = fixture.loggedIn(user);
        fixture.server.clearRequests();

        Progress progress;
        CancelToken token;
        QVERIFY(QCoro::waitFor(api->uploadFile(localPath, remoteDir, name, progress.fn(), &token)));
        QVERIFY(fixture.read(serverFile) == content);
        QCOMPARE(progress.calls.last(), qMakePair(qint64(content.size()), qint64(content.size())));

        // Requests were cleared after login, so the last recorded request is the upload's PUT.
        const RecordedRequest put = fixture.server.requests().last();
        QCOMPARE(put.method, QStringLiteral("PUT"));
        // The header holds the full remote path percent-encoded, with "/" as %2F, "+" as %2B and
        // "%" as %25.
        QCOMPARE(QString::fromLatin1(put.header("File-Path")), filePath);
        QCOMPARE(put.header("Content-Length"), QByteArray::number(content.size()));
        QCOMPARE(put.header("As-Task"), QByteArray("false"));
        // The PUT sends the login token itself as Authorization, not the Basic credentials the
        // WebDAV GETs use.
        QCOMPARE(QString::fromUtf8(put.header("Authorization")), *api->token());
        QVERIFY(!put.header("Last-Modified").isEmpty());

        const QString log = QString::fromUtf8(readLocal(CrashLog::filePath()));
        // The trace tells support what happened, in order: the steps that matter, not their count.
        qsizetype at = 0;
        for (const QString &step :
             {QStringLiteral("开始 localPath=") + localPath, QStringLiteral("写请求体完成 sent=%1").arg(content.size()),
              QStringLiteral("解析完成 code=200"), QStringLiteral("结束")}) {
            // Each step must sit on a line of the form "[UPTRACE] <digits> <step>", with the step
            // matched literally.
            const QRegularExpression line(QStringLiteral("\\[UPTRACE\\] \\d+ ") + QRegularExpression::escape(step));
            const QRegularExpressionMatch found = line.match(log, at);
            QVERIFY2(found.hasMatch(), qPrintable(step));
            at = found.capturedEnd();
        }
        // Disabled so later tests do not write to this log.
        CrashLog::disable();
    }

    // For a 64 KiB body and for a 5 MiB body, the same four answer forms are tried. The plain 500
    // is tried with the small body only.
    void uploadAnswersInEveryForm_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<Fault>("fault");
        // The outcome column can be empty (uploaded), "lost" (a lost answer), or the exact refusal
        // text.
        QTest::addColumn<QString>("outcome"); // "" uploaded, "lost" a lost answer, else the refusal
        for (const int size : {64 * 1024, 5 * 1024 * 1024}) {
            const QByteArray kind = size > 1024 * 1024 ? "large" : "small";
            QTest::newRow(kind + ", chunked") << size << Fault::chunked() << "";
            QTest::newRow(kind + ", html page")
                << size << Fault::htmlError(502) << "上传失败：服务器网关错误（HTTP 502）：反向代理后面的服务没有响应";
            QTest::newRow(kind + ", refused") << size << Fault::jsonError(403, "permission denied")
                                              << "上传失败：没有权限：服务器不允许这个账号进行此操作";
            // The answer breaks off after 10 bytes, so it is a lost answer and must not be read as
            // a refusal.
            QTest::newRow(kind + ", answer cut short") << size << Fault::cutBody(10) << "lost";
        }
        QTest::newRow("small, plain 500") << 64 * 1024 << Fault::status(500) << "上传失败：服务器内部错误（HTTP 500）";
    }
    void uploadAnswersInEveryForm()
    {
        QFETCH(int, size);
        QFETCH(Fault, fault);
        QFETCH(QString, outcome);
        ApiFixture fixture;
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        const QString localPath = m_local.filePath(QStringLiteral("answers.bin"));
        const QByteArray content = pattern(size);
        writeLocal(localPath, content);
        // The fault applies once, to the upload's PUT to /api/fs/put.
        fixture.server.addFault(fault.on(QStringLiteral("PUT"), QStringLiteral("^/api/fs/put$")).times(1));
        CancelToken token;
        auto upload = admin->uploadFile(localPath, QStringLiteral("/files"), QStringLiteral("a.bin"), {}, &token);
        if (outcome == u"lost") {
            // Accepted, then the answer broke off: a lost answer (retried), not a refusal.
            QVERIFY(failsWith<TransportError>(waitForFailure(std::move(upload))));
        } else if (!outcome.isEmpty()) {
            const std::exception_ptr error = waitForFailure(std::move(upload));
            // Refusals arrive as a RefusedTransfer, and their message is the row's exact text.
            QVERIFY(failsWith<RefusedTransfer>(error));
            QCOMPARE(errorText(error), outcome);
            QVERIFY(!QFile::exists(fixture.local(QStringLiteral("/files/a.bin")))); // nothing stored
        } else {
            QVERIFY(QCoro::waitFor(std::move(upload)));
            QVERIFY(fixture.read(QStringLiteral("/files/a.bin")) == content);
        }
    }

    void uploadFailures()
    {
        ApiFixture fixture;
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        const QString missing = m_local.filePath(QStringLiteral("nope.bin"));
        // A missing local file fails with a message that includes its path.
        QVERIFY(failsWith<AlistApiException>(waitForFailure(admin->uploadFile(missing, QStringLiteral("/files"),
                                                                              QStringLiteral("nope.bin"), {}, nullptr)),
                                             QStringLiteral("文件不存在：") + missing));

        // Refusals of the server: uploadAnswersInEveryForm.
        const QString localPath = m_local.filePath(QStringLiteral("small.txt"));
        // This file is uploaded later with a token that is already cancelled.
        writeLocal(localPath, "small");

        // A file of no bytes is an upload like any other.
        const QString empty = m_local.filePath(QStringLiteral("empty.txt"));
        writeLocal(empty, QByteArray());
        QVERIFY(
            QCoro::waitFor(admin->uploadFile(empty, QStringLiteral("/files"), QStringLiteral("e.txt"), {}, nullptr)));
        QVERIFY(QFile::exists(fixture.local(QStringLiteral("/files/e.txt"))));

        // A cancelled run's token: nothing is sent.
        CancelToken cancelled;
        // The token is cancelled before the upload starts. The upload yields false and sends no
        // request at all.
        cancelled.cancel();
        fixture.server.clearRequests();
        QVERIFY(!QCoro::waitFor(
            admin->uploadFile(localPath, QStringLiteral("/files"), QStringLiteral("c.txt"), {}, &cancelled)));
        QVERIFY(fixture.server.requests().isEmpty());
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstTransfers)
#include "tst_transfers.moc"
