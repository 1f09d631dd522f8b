#pragma once

#include "net/http_client.h"

#include <memory>

/// Cancellation flag and HTTP client of one transfer run.
class CancelToken final
{
    Q_DISABLE_COPY_MOVE(CancelToken)

public:
    static constexpr std::chrono::seconds kConnectTimeout{20};

    /// A client with a manager of its own.
    CancelToken();
    /// A client on a manager shared with other runs; cancelling ends only this run's requests.
    explicit CancelToken(std::shared_ptr<QNetworkAccessManager> shared);

    HttpClient &client() const { return *m_client; }
    bool cancelled() const { return m_cancelled; }
    bool closed() const { return m_closed; }

    /// Closes the client forcibly, so a transfer waiting on the network fails at once.
    void cancel();

private:
    std::unique_ptr<HttpClient> m_client;
    bool m_cancelled = false;
    bool m_closed = false;
};
