/*
 * Chooses the HttpClient a transfer runs over and turns a refused HTTP answer into a
 * RefusedTransfer, which is also written to the crash log.
 */
#include "net/transfer_client.h"

#include "logging/crash_log.h"
#include "net/cancel_token.h"
#include "net/transfer_refusal.h"

TransferClient::TransferClient(CancelToken *token, std::chrono::milliseconds connectTimeout)
{
    // A closed token's client is passed over in favour of a new owned one, so m_client is set on
    // both paths.
    if (token && !token->closed()) {
        m_client = &token->client();
    } else {
        m_own = std::make_unique<HttpClient>(connectTimeout);
        m_client = m_own.get();
    }
}

void TransferClient::closeOwn()
{
    // Only an owned client is closed, and only when it is still open, so calling this before the
    // destructor runs is harmless.
    if (m_own && !m_own->isClosed())
        m_own->close(false);
}

RefusedTransfer transferRefusal(bool upload, const HttpResult &answer)
{
    const RefusalVerdict verdict = TransferRefusal::judge(TransferRefusal::facts(
        upload, answer.status, answer.reason, answer.body, TransferRefusal::retryAfter(answer.retryAfter)));
    // The log tag UP or DOWN follows the direction.
    CrashLog::write(upload ? QStringLiteral("UP") : QStringLiteral("DOWN"),
                    QStringLiteral("拒绝：%1（%2）").arg(verdict.text, verdict.detail));
    return RefusedTransfer(verdict);
}
