#pragma once

#include "net/reply_watch.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <chrono>

#include <QNetworkAccessManager>

/// A reply as it arrived: its HTTP status and whole body.
struct HttpResult
{
    int status = 0;
    QByteArray body;
};

/// One network manager with a connection time-out and a forced close that aborts every request.
class HttpClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpClient)

public:
    explicit HttpClient(std::chrono::milliseconds connectTimeout = std::chrono::seconds(20),
                        QObject *parent = nullptr);
    ~HttpClient() override;

    QNetworkAccessManager *manager() const { return m_manager; }
    std::chrono::milliseconds connectTimeout() const { return m_connectTimeout; }
    bool isClosed() const { return m_closed; }

    /// Stops taking requests; with `force`, tears down every request in flight at once.
    void close(bool force);

    /// Starts a request; throws TransportError when the client is closed. `body` must outlive
    /// the reply when it is a device.
    ReplyPtr start(const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body);
    ReplyPtr start(const QByteArray &verb, const QNetworkRequest &request, QIODevice *body);

    /// Sends a request and reads the whole reply. A reply without an HTTP status (no connection,
    /// a forced close, a time-out) throws TransportError; any HTTP status is a result.
    QCoro::Task<HttpResult> fetch(QByteArray verb, QNetworkRequest request, QByteArray body,
                                  ReplyLimits limits);
    QCoro::Task<HttpResult> fetch(QByteArray verb, QNetworkRequest request, QByteArray body);

    /// The TransportError for a reply that ended without an HTTP answer, if it did.
    static void throwIfNoAnswer(QNetworkReply *reply, const ReplyWatch *watch);

signals:
    void closed();

private:
    QPointer<QNetworkAccessManager> m_manager;
    std::chrono::milliseconds m_connectTimeout;
    bool m_closed = false;
};
