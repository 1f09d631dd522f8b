#pragma once

#include <QList>

#include <memory>

class QNetworkAccessManager;

/// The network managers one session's transfer runs share, so that each run reuses the kept
/// connections of the runs before it instead of opening its own. A manager serves at most
/// `kClientsPerManager` clients at a time: a request that waited behind another client's
/// long transfer for a free connection would run into its own connect time-out.
class NetworkSession final
{
    Q_DISABLE_COPY_MOVE(NetworkSession)

public:
    /// Qt's HTTP/1.1 connections to one host and port.
    static constexpr long kClientsPerManager = 6;

    NetworkSession() = default;
    ~NetworkSession();

    /// A manager with room for one more client; the caller holds it as long as it uses it.
    std::shared_ptr<QNetworkAccessManager> acquire();

private:
    QList<std::shared_ptr<QNetworkAccessManager>> m_managers;
};
