#pragma once

#include "models/errors.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <exception>
#include <memory>

/// Wakes the requests that wait for a renewal in flight.
class RenewalDone final : public QObject
{
    Q_OBJECT

signals:
    void settled();
};

/// A reply that refused the token it was sent with (uploads report it this way).
class TokenRefused final : public QovError
{
public:
    using QovError::QovError;
    /// `acceptedBefore`: the same token did go through earlier in the same upload (an upload in
    /// pieces that outlived the server's memory of it), so a refusal after a renewal does not
    /// mean the server refuses every new token.
    TokenRefused(const QString &message, bool acceptedBefore)
        : QovError(message)
        , m_acceptedBefore(acceptedBefore)
    { }
    bool acceptedBefore() const { return m_acceptedBefore; }

private:
    bool m_acceptedBefore = false;
};

/// The bookkeeping of renewing a session's token when the server stops accepting it: at most
/// one renewal at a time, which every request refused meanwhile waits for, and the end of the
/// session once the server refuses the login itself.
class SessionRenewal final
{
    Q_DISABLE_COPY_MOVE(SessionRenewal)

public:
    static QString kExpiredMessage();

    SessionRenewal() = default;

    /// Code 401 of the JSON API. Every server generation answers a token it does not accept,
    /// or none at all, this way ("token is expired", "token is invalidated", "token not active
    /// yet", "couldn't handle this token", "Guest user is disabled, login please", "session
    /// inactive", "Password has been changed, login please", ...). Only the code is trusted:
    /// the texts differ by version and the server's privacy masking may rewrite them.
    static bool isTokenRefusal(const QJsonObject &envelope);
    /// A login refused for its credentials (wrong password, unknown or disabled user, a second
    /// factor), as opposed to one the server could not serve just now (lock-out, start-up).
    static bool refusesCredentials(const QJsonObject &envelope);

    bool running() const { return m_pending != nullptr; }
    bool lost() const { return m_lost; }
    /// Marks the session as over; false when it already was.
    bool markLost();

    /// A renewal starts; none may be running.
    void begin();
    /// The renewal ends; the requests waiting for it resume later, with `failure` if set.
    void finish(std::exception_ptr failure);
    /// Waits for the renewal in flight and rethrows its failure.
    QCoro::Task<> wait();

private:
    struct Pending
    {
        RenewalDone done;
        std::exception_ptr failure;
    };

    std::shared_ptr<Pending> m_pending;
    bool m_lost = false;
};
