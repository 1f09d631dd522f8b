/*
 * Gives each transfer run its own HTTP client, on a private or shared manager; cancelling flags
 * the run and force-closes that client once.
 */
#include "net/cancel_token.h"

CancelToken::CancelToken()
    : m_client(std::make_unique<HttpClient>(kConnectTimeout))
{ }

CancelToken::CancelToken(std::shared_ptr<QNetworkAccessManager> shared)
    : m_client(std::make_unique<HttpClient>(std::move(shared), kConnectTimeout))
{ }

void CancelToken::cancel()
{
    // A repeated cancel returns here, so the client is closed only once.
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_closed = true;
    try {
        m_client->close(true);
    } catch (...) { }
}
