#pragma once

#include "alist_test_server.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>

// Users, login tokens and the per-IP login lock-out.
namespace qovtest::detail {

namespace perm {
inline constexpr int kAccessWithoutPassword = 1 << 1; ///< folder passwords are not asked
inline constexpr int kOfflineDownload = 1 << 2;
inline constexpr int kWrite = 1 << 3;
inline constexpr int kRename = 1 << 4;
inline constexpr int kMove = 1 << 5;
inline constexpr int kCopy = 1 << 6;
inline constexpr int kRemove = 1 << 7;
inline constexpr int kWebdavRead = 1 << 8;
inline constexpr int kWebdavManage = 1 << 9;
} // namespace perm

struct User
{
    int id = 0;
    QString name;
    QString password;
    QString basePath = QStringLiteral("/");
    bool admin = false;
    bool guest = false; ///< the account named "guest", as on a real install
    int permission = 0;
    bool disabled = false;
    qint64 passwordSetAt = 0; ///< the pwd_ts claim

    bool can(int bits) const { return (permission & bits) == bits; }
    QString joinPath(const QString &request) const;
};

/// role / creator_role: an int, or an array of role ids in AList ≥ v3.46.
QJsonValue roleJson(Profile profile, const User &user);

/// Outcome of reading the Authorization header of an API request.
struct AuthResult
{
    std::optional<User> user;
    QString message; ///< the 401 text when user is empty
};

class UserStore
{
public:
    explicit UserStore(Profile profile);

    void add(const UserSpec &wanted);
    std::optional<User> find(const QString &name) const;
    std::optional<User> firstAdmin() const;
    int defaultPermission(bool admin) const;

    /// A JWT-shaped token (HS256 over username, pwd_ts, exp, nbf, iat), added to the whitelist.
    QString issueToken(const User &user);
    /// Lifetime of tokens issued from now on (48 hours unless set).
    void setTokenLifetime(qint64 seconds);
    void revokeToken(const QString &token);
    /// The API's auth middleware: site token, guest, whitelist, expiry, user, disabled flag.
    AuthResult authenticate(const QByteArray &authorization, const QString &siteToken) const;

    // Failed sign-ins per client IP; five of them lock the IP out for five minutes.
    bool isLockedOut(const QString &ip);
    void recordFailure(const QString &ip);
    void clearFailures(const QString &ip);

    /// What a process restart forgets: the token whitelist and the lock-outs.
    void forgetSessions();

private:
    struct Failures
    {
        int count = 0;
        std::chrono::steady_clock::time_point lockedUntil;
    };

    Profile m_profile;
    QByteArray m_jwtKey;
    mutable std::mutex m_mutex;
    QList<User> m_users;
    QSet<QString> m_tokens;
    qint64 m_tokenLifetime = 48 * 3600;
    QHash<QString, Failures> m_failures;
};

} // namespace qovtest::detail
