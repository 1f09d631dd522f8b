#pragma once

#include "net/file_put.h"
#include "net/reply_watch.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <QList>
#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

/// A reply as it arrived: its HTTP status and whole body.
struct HttpResult
{
    int status = 0;
    QByteArray body;
    QByteArray reason; ///< the status line's reason phrase
    QByteArray retryAfter; ///< the Retry-After header, when there was one
};

/// Requests through one network manager, with a connection time-out and a forced close that
/// aborts every request this client started. The manager is the client's own, or one it shares
/// with other clients so that they reuse each other's kept connections; a shared manager lives
/// on after the client, and its other clients' requests are never touched.
class HttpClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpClient)

public:
    explicit HttpClient(std::chrono::milliseconds connectTimeout = std::chrono::seconds(20), QObject *parent = nullptr);
    HttpClient(std::shared_ptr<QNetworkAccessManager> shared, std::chrono::milliseconds connectTimeout,
               QObject *parent = nullptr);
    ~HttpClient() override;

    /// Requests made on it directly are this client's only when the manager is its own.
    QNetworkAccessManager *manager() const { return m_manager.get(); }
    bool isShared() const { return m_shared; }
    std::chrono::milliseconds connectTimeout() const { return m_connectTimeout; }
    bool isClosed() const { return m_closed; }
    /// The server's own certificate the user chose to trust: accepted on every request started
    /// here from now on (see CertificatePin).
    void setCertificatePin(const QString &pin) { m_certificatePin = pin; }

    /// Stops taking requests; with `force`, tears down every request in flight at once.
    void close(bool force);

    /// Starts a request; throws TransportError when the client is closed. `body` must outlive
    /// the reply when it is a device.
    ReplyPtr start(const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body);
    ReplyPtr start(const QByteArray &verb, const QNetworkRequest &request, QIODevice *body);
    /// Starts a PUT of `size` bytes from `body` on a connection of its own (see FilePut), which
    /// a forced close ends like the other requests; throws TransportError when closed.
    FilePutPtr startFilePut(const QUrl &url, FilePut::Headers headers, QIODevice *body, qint64 size,
                            ReplyLimits limits);

    /// Sends a request and reads the whole reply. A reply without an HTTP status (no connection,
    /// a forced close, a time-out) throws TransportError; any HTTP status is a result.
    QCoro::Task<HttpResult> fetch(QByteArray verb, QNetworkRequest request, QByteArray body, ReplyLimits limits);
    QCoro::Task<HttpResult> fetch(QByteArray verb, QNetworkRequest request, QByteArray body);

    /// The TransportError for a reply that ended without an HTTP answer, if it did.
    static void throwIfNoAnswer(QNetworkReply *reply, const ReplyWatch *watch);

signals:
    void closed();

private:
    /// The request, carrying the certificate pin when there is one.
    QNetworkRequest pinned(const QNetworkRequest &request) const;
    ReplyPtr track(QNetworkReply *reply);

    std::shared_ptr<QNetworkAccessManager> m_manager;
    /// The requests started here that may still run: a forced close aborts exactly these.
    QList<QPointer<QNetworkReply>> m_started;
    QList<QPointer<FilePut>> m_puts;
    std::chrono::milliseconds m_connectTimeout;
    bool m_shared = false;
    bool m_closed = false;
    QString m_certificatePin;
};
