#include "net/cancel_token.h"

CancelToken::CancelToken()
    : m_client(std::make_unique<HttpClient>(kConnectTimeout))
{}

void CancelToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_closed = true;
    try {
        m_client->close(true);
    } catch (...) {
    }
}
