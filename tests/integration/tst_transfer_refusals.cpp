// Refused transfers end with their own reason and the right retry decision, counted in the
// requests the server saw; an early refusal cut short by a reset is still read; a failed
// connection speaks Chinese; a failure before the first byte leaves no empty partial file.

#include "api_fixture.h"
#include "coro_test.h"
#include "session_home.h"

#include "net/cancel_token.h"
#include "net/transfer_refusal.h"
#include "transfers/transfer_manager.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <sys/socket.h>

using namespace qovtest;

Q_DECLARE_METATYPE(TransferState)

namespace {

/// A server that refuses every upload as soon as it has read the request's head, then resets
/// the connection while the body is still coming (as nginx does past client_max_body_size).
class EarlyRefusal : public QObject
{
public:
    EarlyRefusal()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                    if (buffer->contains("\r\n\r\n"))
                        return socket->skip(socket->bytesAvailable()), void();
                    *buffer += socket->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 413 Request Entity Too Large\r\nContent-Type: text/html\r\n"
                                  "Content-Length: 76\r\nConnection: close\r\n\r\n"
                                  "<html><head><title>413 Request Entity Too Large</title></head></html>\r\n");
                    socket->flush();
                    // Unread body bytes in the kernel: closing now sends a reset.
                    const linger hard{1, 0};
                    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                    QTimer::singleShot(50, socket, [socket] {
                        socket->abort();
                        socket->deleteLater();
                    });
                });
            }
        });
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

int countOf(const AlistTestServer &server, const QString &method, const QString &pathPrefix)
{
    int n = 0;
    for (const RecordedRequest &request : server.requests())
        n += request.method == method && request.decodedPath.startsWith(pathPrefix);
    return n;
}

} // namespace

class TstTransferRefusals : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_local;

private slots:
    // Each refusal with its words, and retried only when it can pass.
    void refusalsEndWithTheirReason_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<TransferState>("ends");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");
        const QString everyPut = QStringLiteral("^/api/fs/put$");
        const QString everyGet = QStringLiteral("^/dav/");
        QTest::newRow("upload, body limit")
            << true << Fault::status(413).on(QStringLiteral("PUT"), everyPut) << TransferState::Failed
            << "上传失败：文件超过服务器或反向代理允许的大小（HTTP 413）" << 1;
        QTest::newRow("upload, the server's own refusal")
            << true
            << Fault::jsonError(500, QStringLiteral("failed to put: quota exceeded"))
                   .on(QStringLiteral("PUT"), everyPut)
            << TransferState::Failed << "上传失败：服务器拒绝：failed to put: quota exceeded" << 1;
        QTest::newRow("upload, a proxy's 502 passes")
            << true << Fault::htmlError(502).on(QStringLiteral("PUT"), everyPut).times(1) << TransferState::Success
            << "" << 2;
        QTest::newRow("download, not found")
            << false << Fault::status(404).on(QStringLiteral("GET"), everyGet) << TransferState::Failed
            << "下载失败：服务器上找不到这个文件（HTTP 404）" << 1;
        QTest::newRow("download, a proxy's 502 passes")
            << false << Fault::htmlError(502).on(QStringLiteral("GET"), everyGet).times(1) << TransferState::Success
            << "" << 2;
        QTest::newRow("download, a redirect loop")
            << false << Fault::redirect(QStringLiteral("/dav/files/a.bin")).on(QStringLiteral("GET"), everyGet)
            << TransferState::Failed << "下载失败：跳转次数过多（可能是跳转循环）" << 6;
    }
    void refusalsEndWithTheirReason()
    {
        QFETCH(bool, upload);
        QFETCH(Fault, fault);
        QFETCH(TransferState, ends);
        QFETCH(QString, text);
        QFETCH(int, requests);
        ApiFixture fixture;
        const QByteArray bytes = pattern(200'000);
        fixture.write(QStringLiteral("/files/a.bin"), bytes);
        auto api = std::shared_ptr<AlistApi>(fixture.loggedIn(QStringLiteral("admin")).release());
        TransferManager manager(api);
        for (auto &delay : manager.timings.retryDelays)
            delay = std::chrono::milliseconds(50);
        fixture.server.addFault(fault);
        const QString local = m_local.filePath(QStringLiteral("%1/a.bin").arg(QTest::currentDataTag()));
        if (upload) {
            QDir().mkpath(QFileInfo(local).absolutePath());
            QFile file(local);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            manager.enqueueUploads({PendingUpload{local, QStringLiteral("b.bin"), QStringLiteral("/files"),
                                                  bytes.size(), false, std::nullopt}});
        } else {
            manager.enqueueDownload({{QStringLiteral("a.bin"), bytes.size()}}, QStringLiteral("/files"),
                                    QFileInfo(local).absolutePath());
        }
        const auto task = manager.tasks().first();
        QTRY_VERIFY_WITH_TIMEOUT(
            !manager.hasActive() && task->isFinished()
                && (task->state != TransferState::Failed || task->attempts >= TransferManager::kMaxAutoRetries),
            15000);
        QCOMPARE(task->state, ends);
        if (!text.isEmpty()) {
            QCOMPARE(task->statusText(), text);
            QVERIFY(!task->errorDetail.isEmpty());
        }
        QCOMPARE(countOf(fixture.server, upload ? QStringLiteral("PUT") : QStringLiteral("GET"),
                         upload ? QStringLiteral("/api/fs/put") : QStringLiteral("/dav/")),
                 requests);
    }

    // The download's folder cannot be made (a file holds its name): tried once more, and when
    // the same words come back the task stops there instead of using up its retries.
    void aFailureRepeatedWordForWordStopsTheRetries()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/a.bin"), pattern(1000));
        auto api = std::shared_ptr<AlistApi>(fixture.loggedIn(QStringLiteral("admin")).release());
        TransferManager manager(api);
        for (auto &delay : manager.timings.retryDelays)
            delay = std::chrono::milliseconds(50);
        const QString blocker = m_local.filePath(QStringLiteral("blocker"));
        writeFileAt(blocker, "a file, not a folder");
        int failures = 0; // counted from the start: the first run may end before enqueueing returns
        TransferState last = TransferState::Waiting;
        connect(&manager, &TransferManager::changed, this, [&] {
            const TransferState now = manager.tasks().isEmpty() ? last : manager.tasks().first()->state;
            failures += now == TransferState::Failed && last != TransferState::Failed;
            last = now;
        });
        manager.enqueueDownload({{QStringLiteral("a.bin"), 1000}}, QStringLiteral("/files"),
                                blocker + QStringLiteral("/inside"));
        const auto task = manager.tasks().first();
        QTRY_VERIFY_WITH_TIMEOUT(
            !manager.hasActive() && task->isFinished()
                && (task->state != TransferState::Failed || task->attempts >= TransferManager::kMaxAutoRetries),
            15000);
        QTest::qWait(300); // a retry would have started by now
        QCOMPARE(task->state, TransferState::Failed);
        QVERIFY2(task->statusText().contains(QStringLiteral("无法创建文件夹")), qPrintable(task->statusText()));
        QCOMPARE(failures, 2);
    }

    // A bare 401 on an upload renews the session like any other request, and the upload goes.
    void aRefusedTokenOnAnUploadIsRenewed()
    {
        ApiFixture fixture;
        auto api = fixture.loggedIn(QStringLiteral("admin"));
        fixture.server.addFault(Fault::status(401).on(QStringLiteral("PUT"), QStringLiteral("^/api/fs/put$")).times(1));
        const QString local = m_local.filePath(QStringLiteral("renew.bin"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pattern(50'000));
        file.close();
        QVERIFY(
            QCoro::waitFor(api->uploadFile(local, QStringLiteral("/files"), QStringLiteral("renew.bin"), {}, nullptr)));
        QCOMPARE(requestCount(fixture.server.requests(), QStringLiteral("/api/auth/login")), 2);
        QCOMPARE(sha256(fixture.local(QStringLiteral("/files/renew.bin"))), sha256(local));
    }

    // nginx answers 413 as soon as it has the head and resets the connection: the 413 counts.
    void anEarlyRefusalIsReadDespiteTheReset_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("a small file") << qint64(200'000);
        QTest::newRow("a large file") << qint64(16 * 1024 * 1024);
    }
    void anEarlyRefusalIsReadDespiteTheReset()
    {
        QFETCH(qint64, size);
        EarlyRefusal server;
        AlistApi api(ServerConfig{server.url(), QStringLiteral("admin"), QStringLiteral("x")});
        const QString local = m_local.filePath(QStringLiteral("early-%1.bin").arg(size));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pattern(size));
        file.close();
        const std::exception_ptr error =
            waitForFailure(api.uploadFile(local, QStringLiteral("/files"), QStringLiteral("x.bin"), {}, nullptr));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const RefusedTransfer &refused) {
            QCOMPARE(refused.verdict().text,
                     QStringLiteral("上传失败：文件超过服务器或反向代理允许的大小（HTTP 413）"));
            QVERIFY(!refused.verdict().retry);
        } catch (const std::exception &other) {
            QFAIL(qPrintable(QStringLiteral("not the 413: ") + errorText(other)));
        }
    }

    // A connection refused: Chinese for the user, the system's own words as the detail.
    void aFailedConnectionSpeaksChinese()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        AlistApi api(ServerConfig{QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("admin"),
                                  QStringLiteral("x")});
        CancelToken token;
        const std::exception_ptr error = waitForFailure(api.downloadFile(
            QStringLiteral("/files/a.bin"), m_local.filePath(QStringLiteral("refused")), QStringLiteral("a.bin"), {},
            &token, FileItem(QStringLiteral("a.bin"), 10, false, QStringLiteral("2026-01-01T00:00:00Z"), {}, {}, {})));
        try {
            std::rethrow_exception(error);
        } catch (const TransportError &transport) {
            QCOMPARE(transport.text(), QStringLiteral("无法连接服务器：连接被拒绝（服务没有运行，或端口不对）"));
            QVERIFY2(transport.detail().contains(QLatin1String("refused"), Qt::CaseInsensitive),
                     qPrintable(transport.detail()));
        } catch (const std::exception &other) {
            QFAIL(qPrintable(QStringLiteral("not a transport error: ") + errorText(other)));
        }
    }

    // A download that stalls before its first byte leaves nothing behind to resume from.
    void aStallBeforeTheFirstByteLeavesNoEmptyFile()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/big.bin"), pattern(2'000'000));
        fixture.server.addFault(Fault::stall(0, 5000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")).times(1));
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        admin->transferLimits.stall = std::chrono::milliseconds(500);
        const QString folder = m_local.filePath(QStringLiteral("stall"));
        CancelToken token;
        QVERIFY(waitForFailure(
            admin->downloadFile(QStringLiteral("/files/big.bin"), folder, QStringLiteral("big.bin"), {}, &token)));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstTransferRefusals)
#include "tst_transfer_refusals.moc"
