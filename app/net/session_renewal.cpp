#include "net/session_renewal.h"

#include <QCoreApplication>
#include <QCoroSignal>

QString SessionRenewal::kExpiredMessage()
{
    return QCoreApplication::translate("SessionRenewal", "登录已失效，请重新登录");
}

namespace {

int codeOf(const QJsonObject &envelope)
{
    const QJsonValue code = envelope.value(QStringLiteral("code"));
    return code.isDouble() ? code.toInt() : 0;
}

} // namespace

bool SessionRenewal::isTokenRefusal(const QJsonObject &envelope)
{
    return codeOf(envelope) == 401;
}

bool SessionRenewal::refusesCredentials(const QJsonObject &envelope)
{
    // 400: AList's wrong password or unknown user; 401: OpenList's; 402: a second factor is
    // now required; 403: the user may no longer sign in. 429 and 500 pass with time.
    const int code = codeOf(envelope);
    return code == 400 || code == 401 || code == 402 || code == 403;
}

bool SessionRenewal::markLost()
{
    return !std::exchange(m_lost, true);
}

void SessionRenewal::begin()
{
    Q_ASSERT(!m_pending);
    m_pending = std::make_shared<Pending>();
}

void SessionRenewal::finish(std::exception_ptr failure)
{
    const std::shared_ptr<Pending> pending = std::exchange(m_pending, nullptr);
    if (!pending)
        return;
    pending->failure = failure;
    // Delivered through the event loop: the waiters resume after the renewing request is done.
    emit pending->done.settled();
}

QCoro::Task<> SessionRenewal::wait()
{
    // Each waiter keeps the renewal alive until it has resumed.
    const std::shared_ptr<Pending> pending = m_pending;
    if (!pending)
        co_return;
    co_await qCoro(&pending->done, &RenewalDone::settled);
    if (pending->failure)
        std::rethrow_exception(pending->failure);
}
