// Uploads go out on kept connections: a queue of them reuses its connections (counted on
// the server), a connection goes back to the pool only after a whole body and a whole answer, a
// server that closes after every answer still gets every file, and a kept connection the server
// closed meanwhile is replaced by a fresh one with the body sent again from its start.

#include "api_fixture.h"

#include "net/connection_pool.h"
#include "net/file_put.h"
#include "transfers/transfer_manager.h"
#include "utils/remote_paths.h"

#include <QCoroSignal>
#include <QtTest>

using namespace qovtest;

class TstUploadConnections : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_local;

    QString localFile(const QString &name, qint64 size, char salt)
    {
        const QString path = m_local.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray bytes = pattern(size);
        bytes[0] = salt;
        file.write(bytes);
        return path;
    }

    /// One PUT of `path` to /files/`name` on `pool`; `abortAfter` >= 0 gives up once that many
    /// body bytes have gone.
    static std::unique_ptr<FilePut> put(ApiFixture &api, ConnectionPool &pool, QFile &body, const QString &name,
                                        qint64 abortAfter = -1)
    {
        body.open(QIODevice::ReadOnly);
        const FilePut::Headers headers{
            {"Authorization", api.server.issueToken(QStringLiteral("admin")).toUtf8()},
            {"File-Path", QUrl::toPercentEncoding(QStringLiteral("/files/") + name)},
            {"As-Task", "false"},
        };
        ReplyLimits limits;
        limits.connect = std::chrono::seconds(10);
        limits.stall = std::chrono::seconds(10);
        limits.headers = std::chrono::seconds(10);
        auto request = std::make_unique<FilePut>(QUrl(api.server.url() + QStringLiteral("/api/fs/put")), headers, &body,
                                                 body.size(), limits, &pool);
        FilePut *raw = request.get();
        if (abortAfter >= 0) {
            auto *poll = new QTimer(raw);
            QObject::connect(poll, &QTimer::timeout, raw, [raw, abortAfter] {
                if (raw->bodyBytesSent() >= abortAfter)
                    raw->abort();
            });
            poll->start(1);
        }
        request->start();
        QTest::qWaitFor([raw] { return raw->isFinished(); }, 20000);
        return request;
    }

private slots:
    // Twenty files, small and large, at two at a time: two connections carry them, not twenty.
    void aQueueOfUploadsReusesConnections()
    {
        ApiFixture api;
        auto client = api.loggedIn(QStringLiteral("admin"));
        std::shared_ptr<AlistApi> shared(std::move(client));
        QList<PendingUpload> uploads;
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            const qint64 size = i % 2 ? 64 * 1024 : 3 * 1024 * 1024 / 2;
            uploads.append(
                {localFile(name, size, char('a' + i)), name, QStringLiteral("/files"), size, false, std::nullopt});
        }
        const int before = api.server.connectionsAccepted();
        api.server.clearRequests();
        TransferManager manager(shared);
        manager.setMaxConcurrent(2);
        manager.enqueueUploads(uploads);
        QTRY_COMPARE_WITH_TIMEOUT(manager.finishedCount(), 20, 60000);
        for (const PendingUpload &upload : uploads)
            QCOMPARE(sha256(api.local(QStringLiteral("/files/") + upload.name)), sha256(upload.localPath));
        const int opened = api.server.connectionsAccepted() - before;
        QVERIFY2(opened <= 4, qPrintable(QStringLiteral("%1 connections for 20 uploads").arg(opened)));
        // One request per file: nothing is looked up around an upload that got its answer.
        const QList<RecordedRequest> seen = api.server.requests();
        QCOMPARE(seen.size(), 20);
        QCOMPARE(requestCount(seen, QStringLiteral("/api/fs/put")), 20);
    }

    // Which answers leave their connection for the next upload.
    void keptOnlyAfterAWholeBodyAndAWholeAnswer_data()
    {
        QTest::addColumn<int>("keepAlive"); // requests a connection may carry
        QTest::addColumn<qint64>("abortAfter");
        QTest::addColumn<bool>("arrives");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a whole answer") << 1000 << qint64(-1) << true << true;
        QTest::newRow("the server closes after each answer") << 1 << qint64(-1) << true << false;
        QTest::newRow("given up mid-body") << 1000 << qint64(256 * 1024) << false << false;
    }
    void keptOnlyAfterAWholeBodyAndAWholeAnswer()
    {
        QFETCH(int, keepAlive);
        QFETCH(qint64, abortAfter);
        QFETCH(bool, arrives);
        QFETCH(bool, kept);
        ApiFixture api;
        api.server.setKeepAliveRequests(keepAlive);
        QVERIFY(api.server.restart());
        ConnectionPool pool;
        QFile body(localFile(QStringLiteral("one.bin"), 4 * 1024 * 1024, 'k'));
        const auto request = put(api, pool, body, QStringLiteral("one.bin"), abortAfter);
        QVERIFY(request->isFinished());
        QCOMPARE(request->answered(), arrives);
        if (arrives) {
            QCOMPARE(request->status(), 200);
            QCOMPARE(sha256(api.local(QStringLiteral("/files/one.bin"))), sha256(body.fileName()));
        }
        QAbstractSocket *idle = pool.take(ConnectionPool::keyOf(QUrl(api.server.url())));
        QCOMPARE(idle != nullptr, kept);
        delete idle;

        // Whatever the last one left, the next upload gets through whole.
        QFile again(localFile(QStringLiteral("two.bin"), 2 * 1024 * 1024, 't'));
        const auto next = put(api, pool, again, QStringLiteral("two.bin"));
        QCOMPARE(next->status(), 200);
        QCOMPARE(sha256(api.local(QStringLiteral("/files/two.bin"))), sha256(again.fileName()));
    }

    // The server closed the kept connection while it was idle (here: it restarted): the upload
    // goes again on a fresh one, its body from the first byte.
    void aKeptConnectionClosedMeanwhileIsReplaced()
    {
        ApiFixture api;
        ConnectionPool pool;
        QFile first(localFile(QStringLiteral("first.bin"), 2 * 1024 * 1024, 'f'));
        QCOMPARE(put(api, pool, first, QStringLiteral("first.bin"))->status(), 200);
        QVERIFY(api.server.restart());
        QFile second(localFile(QStringLiteral("second.bin"), 3 * 1024 * 1024, 's'));
        const auto request = put(api, pool, second, QStringLiteral("second.bin"));
        QCOMPARE(request->status(), 200);
        QVERIFY(request->retriedFresh());
        QCOMPARE(sha256(api.local(QStringLiteral("/files/second.bin"))), sha256(second.fileName()));
    }
};

QTEST_MAIN(TstUploadConnections)
#include "tst_upload_connections.moc"
