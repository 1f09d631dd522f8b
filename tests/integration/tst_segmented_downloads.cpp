// Large files fetched over several connections: byte-exact through cuts, cancellations and a new
// session, one version only, one connection for a server without ranges, expired links followed
// again, and the speed limit.

#include "api_fixture.h"
#include "coro_test.h"

#include "models/errors.h"
#include "net/cancel_token.h"
#include "net/partial_file.h"
#include "net/segmented_download.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtTest>

using namespace qovtest;

Q_DECLARE_METATYPE(qovtest::Fault)

namespace {

constexpr qint64 kMiB = 1024 * 1024;
/// Four pieces of 8 MiB with four connections: [0, 8), [8, 16), [16, 24), [24, 32) MiB.
constexpr qint64 kSize = 32 * kMiB;
const char *const kDav = "^/dav/";

QByteArray readLocal(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The same length, other bytes: a mix of two versions differs from both.
QByteArray otherVersion(qint64 size)
{
    QByteArray bytes = pattern(size);
    for (char &c : bytes)
        c = char(~c);
    return bytes;
}

/// Replaces the remote file the way a NAS does when a new version is saved: a new file under
/// the name (answers already running keep reading the old one), a later time.
void replaceRemote(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    QVERIFY(file.commit());
    QFile stamped(path);
    QVERIFY(stamped.open(QIODevice::ReadWrite));
    QVERIFY(stamped.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
}

QList<RecordedRequest> fileGets(const AlistTestServer &server)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : server.requests()) {
        if (request.method == u"GET" && (request.listener == u"redirect" || request.decodedPath.startsWith(u"/dav/")))
            found.append(request);
    }
    return found;
}

qint64 rangeStart(const RecordedRequest &request)
{
    const QByteArray range = request.header("Range");
    return range.startsWith("bytes=") ? range.mid(6, range.indexOf('-') - 6).toLongLong() : -1;
}

} // namespace

class TstSegmentedDownloads : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_local;
    QString m_downloads;
    QString m_final;

    QCoro::Task<bool> download(AlistApi &api, CancelToken *token, ProgressFn progress = {})
    {
        return api.downloadFile(QStringLiteral("/files/big.bin"), m_downloads, QStringLiteral("big.bin"),
                                std::move(progress), token);
    }

private slots:
    void init()
    {
        m_downloads = m_local.filePath(
            QStringLiteral("dl-%1-%2").arg(QTest::currentTestFunction(), QString::fromLatin1(QTest::currentDataTag())));
        QDir(m_downloads).removeRecursively();
        m_final = m_downloads + QStringLiteral("/big.bin");
    }

    void piecesResumeByteExact_data()
    {
        QTest::addColumn<bool>("redirected");
        QTest::addColumn<int>("connectionsAfter");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("cuts, then a new session") << false << 4 << 1u;
        QTest::newRow("other cuts, then a new session") << false << 4 << 2u;
        QTest::newRow("cuts on a storage's links") << true << 4 << 3u;
        QTest::newRow("resumed over one connection") << false << 1 << 4u;
    }
    // Cut connections go on where they broke; a cancelled download leaves the spans it wrote,
    // and a new session (as after a restart) fetches only the rest.
    void piecesResumeByteExact()
    {
        QFETCH(bool, redirected);
        QFETCH(int, connectionsAfter);
        QFETCH(quint32, seed);
        StorageOptions options;
        options.redirectDav = redirected;
        ApiFixture fixture(Profile::Classic, options);
        const QByteArray source = pattern(kSize);
        fixture.write(QStringLiteral("/files/big.bin"), source);
        // Three connections are cut somewhere in their piece; slow links, so the cancellation
        // finds the download half done.
        QRandomGenerator random(seed);
        for (int i = 0; i < 3; ++i) {
            Fault cut = Fault::cutBody(kMiB + random.bounded(6 * kMiB)).times(1);
            fixture.server.addFault(redirected ? cut.onListener(QStringLiteral("redirect"))
                                               : cut.on(QStringLiteral("GET"), QString::fromLatin1(kDav)));
        }
        fixture.server.setBodyRates(12 * kMiB, 0);

        {
            auto first = fixture.loggedIn(QStringLiteral("admin"));
            QCOMPARE(first->pace.connectionsPerFile, 4);
            CancelToken token;
            const ProgressFn cancelHalfWay = [&token](qint64 done, qint64) {
                if (done >= kSize / 2)
                    token.cancel();
            };
            QVERIFY(!QCoro::waitFor(download(*first, &token, cancelHalfWay)));
        }
        QCOMPARE(QFileInfo(m_final + ".qovpart").size(), kSize);
        const auto identity = PartialFile::Identity::read(m_final + ".qovid");
        QVERIFY(identity && identity->done);
        const QByteArray part = readLocal(m_final + ".qovpart");
        qint64 written = 0;
        for (const ByteSpan &span : *identity->done) {
            QVERIFY(part.mid(span.begin, span.length()) == source.mid(span.begin, span.length()));
            written += span.length();
        }
        QVERIFY2(written >= kSize / 2 - 4 * SegmentedDownload::kBuffer && written < kSize,
                 qPrintable(QString::number(written)));

        fixture.server.setBodyRates(0, 0);
        fixture.server.clearFaults();
        fixture.server.clearRequests();
        auto second = fixture.loggedIn(QStringLiteral("admin"));
        second->pace.connectionsPerFile = connectionsAfter;
        CancelToken token;
        QVERIFY(QCoro::waitFor(download(*second, &token)));
        QVERIFY(readLocal(m_final) == source);
        QVERIFY(!QFile::exists(m_final + ".qovpart"));
        QVERIFY(!QFile::exists(m_final + ".qovid"));
        // Only what was missing was asked for, each time under the version begun.
        for (const RecordedRequest &request : fileGets(fixture.server)) {
            if (request.listener == u"main" && redirected)
                continue; // the redirect itself
            const qint64 start = rangeStart(request);
            QVERIFY(start >= 0);
            QVERIFY(request.header("If-Range").startsWith('"'));
            for (const ByteSpan &span : *identity->done)
                QVERIFY2(start < span.begin || start >= span.end, qPrintable(QString::number(start)));
            if (request.listener == u"redirect")
                QVERIFY(!request.hasHeader("Authorization"));
        }
    }

    void aChangedFileIsNeverMixedIn_data()
    {
        QTest::addColumn<bool>("whileRunning");
        QTest::newRow("changed between two runs") << false;
        QTest::newRow("changed while pieces are fetched") << true;
    }
    void aChangedFileIsNeverMixedIn()
    {
        QFETCH(bool, whileRunning);
        ApiFixture fixture;
        const QString remote = fixture.write(QStringLiteral("/files/big.bin"), pattern(kSize));
        const QByteArray changed = otherVersion(kSize);
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        ProgressFn progress;
        bool replaced = false;
        if (whileRunning) {
            // The file changes once the first bytes are written, and the third piece pauses after
            // 1 MiB: the connections that come for its back half name the version begun and get
            // the whole new file instead.
            fixture.server.addFault(Fault::stall(kMiB, 1500)
                                        .on(QStringLiteral("GET"), QString::fromLatin1(kDav))
                                        .withRange(QStringLiteral("bytes=%1-").arg(16 * kMiB))
                                        .times(1));
            progress = [&](qint64, qint64) {
                if (!std::exchange(replaced, true))
                    replaceRemote(remote, changed);
            };
        } else {
            CancelToken token;
            const ProgressFn cancelEarly = [&token](qint64 done, qint64) {
                if (done >= 4 * kMiB)
                    token.cancel();
            };
            fixture.server.setBodyRates(8 * kMiB, 0);
            QVERIFY(!QCoro::waitFor(download(*admin, &token, cancelEarly)));
            fixture.server.setBodyRates(0, 0);
            replaceRemote(remote, changed);
        }
        CancelToken token;
        QVERIFY(QCoro::waitFor(download(*admin, &token, progress)));
        QVERIFY(readLocal(m_final) == changed);
        QCOMPARE(QDir(m_downloads).entryList(QDir::Files), QStringList{"big.bin"});
    }

    void aServerWithoutRangesGetsOneConnection_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("ranges ignored") << Fault::ignoreRange();
        QTest::newRow("other bytes than asked for") << Fault::shiftRange(100);
    }
    void aServerWithoutRangesGetsOneConnection()
    {
        QFETCH(Fault, fault);
        ApiFixture fixture;
        const QByteArray source = pattern(kSize);
        fixture.write(QStringLiteral("/files/big.bin"), source);
        fixture.server.addFault(fault.on(QStringLiteral("GET"), QString::fromLatin1(kDav)));
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        CancelToken token;
        QVERIFY(QCoro::waitFor(download(*admin, &token)));
        QVERIFY(readLocal(m_final) == source);
        const QList<RecordedRequest> gets = fileGets(fixture.server);
        QCOMPARE(gets.size(), 2);
        QVERIFY(gets.first().hasHeader("Range"));
        QVERIFY(!gets.last().hasHeader("Range"));
    }

    void anExpiredLinkIsFollowedAgain()
    {
        StorageOptions cloud;
        cloud.redirectDav = true;
        ApiFixture fixture(Profile::Classic, cloud);
        const QByteArray source = pattern(kSize);
        fixture.write(QStringLiteral("/files/big.bin"), source);
        // The link the storage gave out expires for the third piece's connection.
        fixture.server.addFault(Fault::status(403)
                                    .onListener(QStringLiteral("redirect"))
                                    .withRange(QStringLiteral("bytes=%1-").arg(16 * kMiB))
                                    .times(1));
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        CancelToken token;
        QVERIFY(QCoro::waitFor(download(*admin, &token)));
        QVERIFY(readLocal(m_final) == source);
        int fromServer = 0;
        int fromLink = 0;
        for (const RecordedRequest &request : fileGets(fixture.server)) {
            (request.listener == u"main" ? fromServer : fromLink) += 1;
            if (request.listener == u"redirect")
                QVERIFY(!request.hasHeader("Authorization"));
            // The second and fourth pieces went to the link the first one resolved.
            if (request.listener == u"main")
                QVERIFY(rangeStart(request) != 8 * kMiB && rangeStart(request) != 24 * kMiB);
        }
        // Resolved for the first piece and again after the link expired (a connection that
        // started while the server was being asked again asks it too).
        QVERIFY2(fromServer >= 2 && fromServer <= 4, qPrintable(QString::number(fromServer)));
        QVERIFY(fromLink >= 5);
    }
};

QTEST_GUILESS_MAIN(TstSegmentedDownloads)
#include "tst_segmented_downloads.moc"
