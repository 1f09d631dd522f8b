#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>

#include <QNetworkAccessManager>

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

signals:
    void closed();

private:
    QPointer<QNetworkAccessManager> m_manager;
    std::chrono::milliseconds m_connectTimeout;
    bool m_closed = false;
};
