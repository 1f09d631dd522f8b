#pragma once

#include "net/http_wire.h"
#include "net/rate_limit.h"
#include "net/reply_watch.h"

#include <QByteArray>
#include <QList>
#include <QAbstractSocket>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class ConnectionPool;
class QAbstractSocket;
class QIODevice;

/// One PUT whose body is a local file, written by this thread straight to a connection. Qt's
/// network manager hands a body device to its network thread 16 KiB at a time, one round trip
/// between the threads for each, which holds a large upload to half of what the link carries;
/// here the body goes out in large writes behind a bounded buffer. HTTP/1.1 (TLS for https),
/// the answer read whole. With a pool, the connection is a kept one when there is one (a kept
/// connection the server had closed is replaced by a fresh one once, the body read again from
/// its start), and it goes back to the pool only when the whole body went and the answer ended
/// where its framing says; without one, one request per connection. The limits are those of a
/// ReplyWatch: `connect` until the connection is up, `stall` while the body goes out and while
/// the answer arrives, `headers` from the body's last byte to the answer, `maxBody` on the answer.
class FilePut final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilePut)

public:
    using Expired = ReplyWatch::Expired;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    /// `body` is open for reading and holds `size` bytes; the request reads it, from where it
    /// stands, while it runs (and again from there after a kept connection turned out closed).
    FilePut(QUrl url, Headers headers, QIODevice *body, qint64 size, ReplyLimits limits, ConnectionPool *pool = nullptr,
            QObject *parent = nullptr);
    ~FilePut() override;

    /// Connects and sends; finished() follows, never from inside this call.
    void start();
    /// Ends the request now, emitting finished() before it returns.
    void abort();

    bool isFinished() const { return m_finished; }
    /// An HTTP answer arrived whole (whatever its status), or a refusal's head arrived before
    /// the connection was cut (its body as far as it came).
    bool answered() const { return m_answered; }
    QByteArray reason() const { return m_head.reason; }
    /// The failure in the user's words (a socket's error as TransportWords says it).
    QString errorWords() const;
    /// The server's certificate the user chose to trust; set before start().
    void setCertificatePin(const QString &pin) { m_certificatePin = pin; }
    /// The speed limit the body goes out under (shared with other uploads); none for none.
    void setPace(RateLimit *pace);
    QByteArray header(const QByteArray &name) const;
    Expired expired() const { return m_expired; }
    /// Body bytes the connection has taken.
    qint64 bodyBytesSent() const { return m_sent; }
    /// A kept connection turned out closed, and the request went again on a fresh one.
    bool retriedFresh() const { return m_retried; }
    int status() const { return m_head.status; }
    QByteArray body() const { return m_body; }
    /// Why it ended without an answer.
    QString errorString() const { return m_error; }

signals:
    void finished();

private:
    enum class Phase { Connecting, Sending, Waiting, Reading, Done };

    void connectNew();
    void attach(QAbstractSocket *socket);
    void onSocketError(QAbstractSocket::SocketError error);
    /// A kept connection found closed before any answer: once more on a fresh one.
    bool retryFresh();
    void release(bool keep);
    void sendHead();
    void pump();
    void readAnswer();
    void closedByPeer();
    void fail(const QString &reason, Expired expired = Expired::None);
    void finish();

    QUrl m_url;
    Headers m_headers;
    QPointer<QIODevice> m_bodyDevice;
    qint64 m_size;
    ReplyLimits m_limits;
    QPointer<ConnectionPool> m_pool;
    QString m_key;
    QAbstractSocket *m_socket = nullptr;
    qint64 m_bodyStart = 0;
    bool m_reused = false;
    bool m_retried = false;
    PhaseTimer m_timer;
    Phase m_phase = Phase::Connecting;
    qint64 m_read = 0;
    qint64 m_sent = 0;
    QByteArray m_in;
    QByteArray m_body;
    HttpHead m_head;
    ChunkedBody m_chunks;
    bool m_headParsed = false;
    bool m_answered = false;
    bool m_finished = false;
    Expired m_expired = Expired::None;
    QString m_error;
    std::optional<QAbstractSocket::SocketError> m_socketError;
    QString m_certificatePin;
    RateLimit *m_pace = nullptr;
    std::unique_ptr<RateLimit::Mover> m_sharing;
    bool m_paceQueued = false;
};

using FilePutPtr = std::unique_ptr<FilePut, DeleteLater>;
