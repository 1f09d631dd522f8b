/*
 * Tests the HTTP wire helpers: the request line and Host header that httpRequestStart builds,
 * HttpHead::take on heads that are complete, partial or invalid, and ChunkedBody decoding with the
 * input split at any byte. It also runs TransferNetworkManager's direct replies against
 * PieceServer, a local server that answers each request with fixed pieces written with pauses
 * between them. The direct-reply tests count the server's connections to see whether a kept
 * connection was reused, or dropped and replaced after a reset.
 */
#include "net/direct_reply.h"
#include "net/http_wire.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

#include <chrono>
#include <thread>

namespace {

/// Answers each GET on a connection with `pieces`, written one by one with a pause between, so
/// the client reads them apart.
class PieceServer final : public QTcpServer
{
public:
    // For each accepted socket, the lambda counts it, keeps a pointer to it and buffers the
    // incoming bytes in a per-socket shared array that outlives each readyRead. Every complete
    // request head is answered with all the pieces.
    explicit PieceServer(QList<QByteArray> pieces)
        : m_pieces(std::move(pieces))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                m_sockets.append(socket);
                auto pending = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    *pending += socket->readAll();
                    // Several request heads can arrive in one read; each one, together with its
                    // four-byte blank line, is removed and answered in turn, and any request body
                    // is ignored.
                    for (qsizetype end; (end = pending->indexOf("\r\n\r\n")) >= 0;) {
                        pending->remove(0, end + 4);
                        for (const QByteArray &piece : m_pieces) {
                            socket->write(piece);
                            socket->flush();
                            // qWait runs the event loop for 15 ms between writes, so each piece
                            // reaches the client in a separate read.
                            QTest::qWait(15);
                        }
                    }
                });
            }
        });
    }
    // The tests compare this with 1 or 2 to tell a reused connection from a new one.
    int connections = 0;

#ifdef Q_OS_UNIX
    /// Ends every connection so far with a reset, not a close: a kept one is broken at once.
    void resetConnections()
    {
        for (QTcpSocket *socket : std::as_const(m_sockets)) {
            if (!socket)
                continue;
            // SO_LINGER on with a zero timeout makes the close send a reset rather than a normal
            // shutdown, and abort closes the socket at once.
            const linger now{1, 0};
            setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            socket->abort();
        }
    }
#endif

private:
    QList<QByteArray> m_pieces;
    // A QPointer becomes null once its socket is deleted, and resetConnections skips such entries.
    QList<QPointer<QTcpSocket>> m_sockets;
};

} // namespace

class TstHttpWire : public QObject
{
    Q_OBJECT

private slots:
    void requestStart_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("start");
        // The rows show that a default port is left out of Host and any other port kept, that IPv6
        // hosts keep their brackets, that an empty path becomes "/", and that a non-ASCII path is
        // sent percent-encoded as UTF-8.
        QTest::newRow("default port") << "http://nas.local/dav/a%20b.bin"
                                      << QByteArray("GET /dav/a%20b.bin HTTP/1.1\r\nHost: nas.local\r\n");
        QTest::newRow("own port, query") << "http://127.0.0.1:5244/p?sign=x%2By"
                                         << QByteArray("GET /p?sign=x%2By HTTP/1.1\r\nHost: 127.0.0.1:5244\r\n");
        QTest::newRow("IPv6 literal") << "https://[::1]:8443/d"
                                      << QByteArray("GET /d HTTP/1.1\r\nHost: [::1]:8443\r\n");
        QTest::newRow("https default port, no path")
            << "https://nas.example" << QByteArray("GET / HTTP/1.1\r\nHost: nas.example\r\n");
        QTest::newRow("Chinese path") << "http://h/dav/照片.jpg"
                                      << QByteArray("GET /dav/%E7%85%A7%E7%89%87.jpg HTTP/1.1\r\nHost: h\r\n");
    }
    void requestStart()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, start);
        QCOMPARE(httpRequestStart("GET", QUrl(url)), start);
    }

    void heads_data()
    {
        QTest::addColumn<QByteArray>("wire");
        // The int values match the int cast of HttpHead::take's result.
        QTest::addColumn<int>("take"); // 0 incomplete, 1 done, 2 invalid
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("plain") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello") << 1 << 200
                               << qint64(5) << false << false << QByteArray("hello");
        // A 1xx head is skipped, and the fields come from the head that follows it.
        QTest::newRow("interim answer first")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 206 Partial Content\r\ncontent-length: 2\r\n\r\nab")
            << 1 << 206 << qint64(2) << false << false << QByteArray("ab");
        // With chunked encoding the length is -1, whatever Content-Length says.
        QTest::newRow("chunked wins over a length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n") << 1 << 200
            << qint64(-1) << true << false << QByteArray();
        // An HTTP/1.0 answer with no length has length -1 and closes, so its body runs until the
        // connection ends.
        QTest::newRow("HTTP/1.0 closes") << QByteArray("HTTP/1.0 200 OK\r\n\r\nbody") << 1 << 200 << qint64(-1) << false
                                         << true << QByteArray("body");
        QTest::newRow("connection close")
            << QByteArray("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n") << 1 << 404
            << qint64(0) << false << true << QByteArray();
        // A 304 has no body, so the length is 0 despite the header.
        QTest::newRow("no body on 304") << QByteArray("HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n") << 1
                                        << 304 << qint64(0) << false << false << QByteArray();
        // An incomplete head consumes nothing: the wire is left exactly as it was.
        QTest::newRow("half a head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << 0 << 0 << qint64(-1) << false
                                     << false << QByteArray("HTTP/1.1 200 OK\r\nContent-Le");
        QTest::newRow("not HTTP") << QByteArray("<html>\r\n\r\n") << 2 << 0 << qint64(-1) << false << false
                                  << QByteArray("<html>\r\n\r\n");
        // Lines ending in a bare LF, as curl accepts them.
        QTest::newRow("bare LF") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nab") << 1 << 200 << qint64(2)
                                 << false << false << QByteArray("ab");
        QTest::newRow("CRLF lines, LF blank line") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\nab") << 1
                                                   << 200 << qint64(2) << false << false << QByteArray("ab");
        QTest::newRow("a body with blank lines after a CRLF head")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\n\n\n\n") << 1 << 200 << qint64(4) << false
            << false << QByteArray("\n\n\n\n");
        // A proxy's long cookies: heads of 100 KiB are read; past 256 KiB it is no answer.
        const QByteArray cookies = "Set-Cookie: a=" + QByteArray(100 * 1024, 'x') + "\r\n";
        QTest::newRow("a 100 KiB head") << QByteArray("HTTP/1.1 204 No Content\r\n" + cookies + "\r\n") << 1 << 204
                                        << qint64(0) << false << false << QByteArray();
        // 300 KiB with no blank line is past the 256 KiB limit, so it is refused instead of
        // waiting for more.
        const QByteArray endless = "HTTP/1.1 200 OK\r\nX: " + QByteArray(300 * 1024, 'x');
        QTest::newRow("a head past the limit") << endless << 2 << 0 << qint64(-1) << false << false << endless;
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << 2 << 0
                                         << qint64(-1) << false << false << QByteArray();
    }
    void heads()
    {
        QFETCH(QByteArray, wire);
        QFETCH(int, take);
        QFETCH(int, status);
        QFETCH(qint64, length);
        QFETCH(bool, chunked);
        QFETCH(bool, closes);
        QFETCH(QByteArray, rest);
        HttpHead head;
        // On success take removes the head from wire, which leaves just the body bytes for the
        // rest comparison below.
        QCOMPARE(int(HttpHead::take(wire, head)), take);
        // For an invalid head the fields and the wire are not checked.
        if (take == 2)
            return;
        QCOMPARE(head.status, status);
        QCOMPARE(head.contentLength, length);
        QCOMPARE(head.chunked, chunked);
        QCOMPARE(head.closes, closes);
        QCOMPARE(wire, rest);
    }

    void chunkedBodyArrivesInAnyPieces()
    {
        // A chunk of 5 with an extension, a chunk of 0x1A = 26 bytes, the zero chunk with a
        // trailer, and "NEXT", which belongs to whatever follows the body. That makes 5 + 26 = 31
        // body bytes.
        const QByteArray wire("5;ext=1\r\nhello\r\n1A\r\n abcdefghijklmnopqrstuvwxy\r\n0\r\nTrailer: x\r\n\r\nNEXT");
        const QByteArray body("hello abcdefghijklmnopqrstuvwxy");
        // Every split point, byte by byte included: framing never leaks into the body.
        for (qsizetype step : {qsizetype(1), qsizetype(3), qsizetype(7), wire.size()}) {
            ChunkedBody chunks;
            QByteArray in;
            QByteArray out;
            // decode takes bytes out of in and appends data to out; the loop stops once done(), so
            // with small steps "NEXT" may never be fed, while the last step feeds the whole wire
            // at once.
            for (qsizetype at = 0; at < wire.size() && !chunks.done(); at += step) {
                in += wire.mid(at, step);
                QVERIFY(chunks.decode(in, out));
            }
            QVERIFY2(chunks.done(), qPrintable(QString::number(step)));
            QCOMPARE(out, body);
        }
        ChunkedBody broken;
        QByteArray in("zz\r\nhello\r\n");
        QByteArray out;
        // "zz" is not a hexadecimal size, so decoding fails.
        QVERIFY(!broken.decode(in, out));
        ChunkedBody overlong;
        QByteArray in2("2\r\nabXX\r\n"); // data longer than its size said
        // "XX" stands where the CRLF after two bytes of data must be, so decoding fails.
        QVERIFY(!overlong.decode(in2, out));
    }

    // The direct reply takes only the head off the connection and leaves the body to the
    // reader: however the answer is cut, the body is whole and nothing is left over for the next
    // request on the same connection.
    void directReplyReadsAnswersCutAnywhere_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        const QByteArray head("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n");
        QTest::newRow("in one piece") << QList<QByteArray>{head + "hello world"};
        QTest::newRow("head, then body") << QList<QByteArray>{head, "hello world"};
        const QByteArray interim("HTTP/1.1 100 Continue\r\n\r\n");
        // chopped(3) cuts between the last header line's CR and LF; chopped(2) below leaves only
        // the blank line's CRLF for the next piece.
        QTest::newRow("blank line cut after CR")
            << QList<QByteArray>{head.chopped(3), head.right(3) + "hello", " world"};
        QTest::newRow("blank line cut in half") << QList<QByteArray>{head.chopped(2), head.right(2), "hello world"};
        QTest::newRow("interim answer and answer in one piece") << QList<QByteArray>{interim + head + "hello world"};
        QTest::newRow("after an interim answer")
            << QList<QByteArray>{interim + head.left(20), head.mid(20) + "hello wor", "ld"};
        QTest::newRow("head byte by byte") << [&head] {
            QList<QByteArray> pieces;
            for (char c : head)
                pieces.append(QByteArray(1, c));
            pieces.append("hello world");
            return pieces;
        }();
    }
    void directReplyReadsAnswersCutAnywhere()
    {
        QFETCH(QList<QByteArray>, pieces);
        PieceServer server(pieces);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TransferNetworkManager manager;
        // Two rounds on one manager, and a single connection at the end, show that the first reply
        // left no bytes behind that could spoil the second answer.
        for (int round = 0; round < 2; ++round) {
            const QUrl url(QStringLiteral("http://127.0.0.1:%1/f").arg(server.serverPort()));
            QNetworkRequest request(url);
            // kDirect on a plain get gives the same direct path that getDirect gives in the tests
            // below.
            request.setAttribute(TransferNetworkManager::kDirect, true);
            std::unique_ptr<QNetworkReply> reply(manager.get(request));
            QByteArray body;
            // The body is collected as it arrives, and whatever is left is read once the reply has
            // finished.
            connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] { body += reply->readAll(); });
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
            body += reply->readAll();
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QCOMPARE(body, QByteArray("hello world"));
        }
        QCOMPARE(server.connections, 1);
    }

    void directReplyServesEveryReader_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<qint64>("bufferSize");
        QTest::addColumn<qint64>("readEach"); ///< bytes taken per readyRead; -1 all, 0 none
        QTest::newRow("reads all as it comes") << false << qint64(0) << qint64(-1);
        QTest::newRow("reads a little, small buffer") << false << qint64(64 * 1024) << qint64(4096);
        QTest::newRow("reads only at the end") << false << qint64(0) << qint64(0);
        QTest::newRow("chunked, a little, small buffer") << true << qint64(64 * 1024) << qint64(4096);
        QTest::newRow("chunked, only at the end") << true << qint64(0) << qint64(0);
    }
    void directReplyServesEveryReader()
    {
        QFETCH(bool, chunked);
        QFETCH(qint64, bufferSize);
        QFETCH(qint64, readEach);
        // A 1 MiB body whose bytes depend on their position, so a lost, repeated or reordered
        // piece changes the result.
        QByteArray body(1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i * 7 + i / 251);
        QList<QByteArray> pieces;
        if (chunked) {
            pieces.append("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // 300 KiB chunks split 1024 KiB into three full chunks and a last one of 124 KiB, each
            // size written in hexadecimal.
            for (qsizetype at = 0; at < body.size(); at += 300 * 1024) {
                const QByteArray chunk = body.mid(at, 300 * 1024);
                pieces.append(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
            }
            pieces.append("0\r\n\r\n");
        } else {
            // The head and the first 400 KiB go in one piece and the other 624 KiB in a second.
            pieces.append("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                          + body.left(400 * 1024));
            pieces.append(body.mid(400 * 1024));
        }
        PieceServer server(pieces);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TransferNetworkManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/f").arg(server.serverPort())));
        std::unique_ptr<QNetworkReply> reply(manager.getDirect(request));
        // A buffer size of 0 means no limit. With 64 KiB and 4096 bytes read on each readyRead,
        // the reply has to keep delivering after the reader falls behind; with readEach 0 all data
        // is read only after finishing.
        reply->setReadBufferSize(bufferSize);
        QByteArray got;
        connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                [&] { got += readEach < 0 ? reply->readAll() : reply->read(readEach); });
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        got += reply->readAll();
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(got.size(), body.size());
        QVERIFY(got == body);
    }

#ifdef Q_OS_UNIX
    // After the server resets its kept connection, a new direct request must not be written onto
    // it. Instead it connects again, which the two counted connections confirm.
    void aKeptConnectionFoundResetIsLeftForAFreshOne()
    {
        PieceServer server({QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world")});
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TransferNetworkManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/f").arg(server.serverPort())));
        const auto fetch = [&](QNetworkReply *reply) {
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll(), QByteArray("hello world"));
        };
        std::unique_ptr<QNetworkReply> first(manager.getDirect(request));
        fetch(first.get());
        // The server breaks the kept connection; the client has not looked at it since.
        server.resetConnections();
        // A plain sleep lets the reset arrive without running the event loop, so the client has
        // not yet seen that the connection is broken.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The cast reaches requestWritten, which QNetworkReply does not have.
        std::unique_ptr<DirectReply> second(static_cast<DirectReply *>(manager.getDirect(request)));
        // Its request did not go: the reply is connecting afresh, under the connect limit.
        QVERIFY(!second->requestWritten());
        fetch(second.get());
        QCOMPARE(server.connections, 2);
    }
#endif
};

QTEST_GUILESS_MAIN(TstHttpWire)
#include "tst_http_wire.moc"
