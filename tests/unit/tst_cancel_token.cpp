/*
 * Tests how a cancel token's HTTP client ends requests: a cancel aborts every request in flight at
 * once and closes the client exactly once. Tokens built from a shared network session reuse
 * kept-alive connections, and a cancel reaches only that token's own requests. A small TCP server
 * answers HTTP by hand so that requests can be left waiting and connections can be counted. The
 * last test checks how a session spreads clients over managers.
 */
#include "net/cancel_token.h"

#include "models/errors.h"
#include "net/network_session.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

/// Answers every request with a short keep-alive reply, except "/silent", which never gets one,
/// and counts the connections it accepted.
class KeepAliveServer final : public QTcpServer
{
public:
    KeepAliveServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Each accepted socket gets its own buffer, kept alive by the read handler through the
            // shared pointer. Partial reads pile up until a blank line ends a request head, and
            // several heads arriving together are answered one by one; request bodies are never
            // read.
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                    QByteArray &pending = *buffer;
                    pending += socket->readAll();
                    for (qsizetype end; (end = pending.indexOf("\r\n\r\n")) >= 0;) {
                        // The "/silent" check is made before the head is removed from the buffer;
                        // such requests get no reply and keep their connection busy.
                        const bool silent = pending.startsWith("GET /silent ");
                        pending.remove(0, end + 4);
                        if (!silent)
                            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                    }
                });
            }
        });
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

    // A count of 1 after two sequential requests shows that the second reused the first one's
    // connection.
    int connections = 0;
};

int fetchStatus(CancelToken &token, const QUrl &url)
{
    return QCoro::waitFor(token.client().fetch("GET", QNetworkRequest(url), {})).status;
}

} // namespace

class TstCancelToken : public QObject
{
    Q_OBJECT

private slots:
    void cancelClosesOnceAndAbortsRequestsInFlight()
    {
        // A listener that accepts and never answers: the request waits until it is torn down.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));

        CancelToken token;
        // The connect timeout defaults to 20 s, so replies that finish right after the cancel can
        // only have been aborted.
        QCOMPARE(token.client().connectTimeout(), std::chrono::milliseconds(20000));
        QSignalSpy closed(&token.client(), &HttpClient::closed);
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/dav/big.iso").arg(silent.serverPort()));
        QNetworkReply *first = token.client().manager()->get(QNetworkRequest(url));
        QNetworkReply *second = token.client().manager()->get(QNetworkRequest(url));
        QSignalSpy firstDone(first, &QNetworkReply::finished);
        QSignalSpy secondDone(second, &QNetworkReply::finished);
        QTRY_VERIFY(silent.hasPendingConnections());

        QVERIFY(!token.cancelled());
        token.cancel();
        QVERIFY(token.cancelled());
        QVERIFY(token.closed());
        QCOMPARE(firstDone.count(), 1); // at once, not at a time-out
        QCOMPARE(secondDone.count(), 1);
        QCOMPARE(first->error(), QNetworkReply::OperationCanceledError);

        // A second cancel must not emit closed again.
        token.cancel();
        QCOMPARE(closed.count(), 1);
        first->deleteLater();
        second->deleteLater();
    }

    void sharedTokensReuseConnectionsAndCancelOnlyTheirOwn()
    {
        KeepAliveServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        NetworkSession session;

        // One run after another: the second goes over the connection the first one kept.
        {
            // This token lives only inside the block, so its request is complete and its
            // connection idle before the next token is made.
            CancelToken run(session.acquire());
            QCOMPARE(fetchStatus(run, server.url(QStringLiteral("/a"))), 200);
        }
        CancelToken next(session.acquire());
        QCOMPARE(fetchStatus(next, server.url(QStringLiteral("/b"))), 200);
        QCOMPARE(server.connections, 1);

        // Two runs waiting at once: cancelling one ends its request at once, not the other's.
        CancelToken cancelled(session.acquire());
        QVERIFY(cancelled.client().isShared());
        const ReplyPtr mine =
            cancelled.client().start("GET", QNetworkRequest(server.url(QStringLiteral("/silent"))), QByteArray());
        const ReplyPtr theirs =
            next.client().start("GET", QNetworkRequest(server.url(QStringLiteral("/silent"))), QByteArray());
        // Two silent requests waiting at once need two connections.
        QTRY_COMPARE(server.connections, 2);
        cancelled.cancel();
        QVERIFY(mine->isFinished());
        QCOMPARE(mine->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(theirs->isRunning());
        // Once cancelled, the client refuses new requests by throwing TransportError.
        QVERIFY_THROWS_EXCEPTION(
            TransportError,
            cancelled.client().start("GET", QNetworkRequest(server.url(QStringLiteral("/c"))), QByteArray()));
        // The session still serves the runs that follow.
        CancelToken later(session.acquire());
        QCOMPARE(fetchStatus(later, server.url(QStringLiteral("/d"))), 200);
        QVERIFY(theirs->isRunning());
        next.cancel();
        QVERIFY(theirs->isFinished());
    }

    void sessionSpreadsClientsOverManagersWithFreeConnections()
    {
        NetworkSession session;
        QList<std::shared_ptr<QNetworkAccessManager>> held;
        // The first kClientsPerManager clients share one manager, and one more gets a different
        // manager.
        for (int i = 0; i < NetworkSession::kClientsPerManager; ++i)
            held.append(session.acquire());
        QVERIFY(held.first() == held.last());
        const auto seventh = session.acquire();
        QVERIFY(seventh != held.first());
        // Once a client lets go, its manager has room again.
        held.removeLast();
        QVERIFY(session.acquire() == held.first());
    }
};

QTEST_GUILESS_MAIN(TstCancelToken)
#include "tst_cancel_token.moc"
