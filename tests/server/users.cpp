/*
 * Holds user accounts, signed login tokens and per-IP sign-in failure counts behind one mutex. add
 * creates or replaces a user by name and moves the password timestamp forward when the password
 * changes. issueToken signs a JWT-shaped token with a random per-store key and records it in a
 * whitelist. authenticate maps the site token to the first admin; otherwise it needs a whitelisted
 * token whose exp and pwd_ts claims still fit the stored user. Clearing the whitelist through
 * forgetSessions rejects every earlier token.
 */
#include "users.h"

#include "storages.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace qovtest::detail {

namespace {

constexpr int kMaxFailures = 5;
constexpr auto kLockDuration = std::chrono::minutes(5);

QByteArray base64Url(const QByteArray &data)
{
    // URL-safe alphabet with no '=' padding, the form JWT segments use.
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // bounded(256) yields 0 to 255, one full random byte each time.
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

QString User::joinPath(const QString &request) const
{
    return joinBasePath(basePath, request);
}

QJsonValue roleJson(Profile profile, const User &user)
{
    // Admin is 2, guest 1 and any other user 0. Under AlistNew the value is wrapped in an array,
    // and 0 becomes 3, so a plain user gives [3].
    const int role = user.admin ? 2 : user.guest ? 1 : 0;
    if (profile == Profile::AlistNew)
        return QJsonArray{role == 0 ? 3 : role};
    return role;
}

UserStore::UserStore(Profile profile)
    : m_profile(profile)
    , m_jwtKey(randomBytes(16).toHex())
{ }

int UserStore::defaultPermission(bool admin) const
{
    if (admin) {
        switch (m_profile) {
        case Profile::Classic:
            return 0x33FF; // an install upgraded from before v3.42: WebDAV bits included
        case Profile::AlistNew:
            return 0xFFFF;
        case Profile::OpenList:
            return 0x71FF;
        }
    }
    // Users that are not admins get every listed bit except offline download.
    return perm::kAccessWithoutPassword | perm::kWrite | perm::kRename | perm::kMove | perm::kCopy | perm::kRemove
         | perm::kWebdavRead | perm::kWebdavManage;
}

void UserStore::add(const UserSpec &wanted)
{
    std::lock_guard lock(m_mutex);
    User user;
    user.name = wanted.name;
    user.password = wanted.password;
    // An empty base path means the root.
    user.basePath = cleanPath(wanted.basePath.isEmpty() ? QStringLiteral("/") : wanted.basePath);
    user.admin = wanted.admin;
    user.guest = !wanted.admin && wanted.name == QLatin1String("guest");
    user.permission = wanted.permission.value_or(defaultPermission(wanted.admin));
    if (m_profile == Profile::AlistNew && wanted.admin)
        user.permission = 0xFFFF; // forced for the admin role
    user.disabled = wanted.disabled;
    user.passwordSetAt = QDateTime::currentSecsSinceEpoch();
    // The guest holds id 2 on a real install.
    int id = 1;
    // The next id is one past the highest so far, and 2 is skipped because the guest holds it.
    // With one user of id 1, the next non-guest gets 3.
    for (const User &u : m_users)
        id = std::max(id, u.id + 1);
    if (id == 2)
        id = 3;
    if (user.guest)
        id = 2;
    // Replacing a user keeps its id, so a guest added a second time stays at 2.
    for (User &existing : m_users) {
        if (existing.name == wanted.name) {
            user.id = existing.id;
            // A new password makes every older token fail, even within the same second.
            if (existing.password != user.password)
                user.passwordSetAt = std::max(user.passwordSetAt, existing.passwordSetAt + 1);
            else
                user.passwordSetAt = existing.passwordSetAt;
            existing = user;
            return;
        }
    }
    user.id = id;
    m_users.append(user);
}

std::optional<User> UserStore::find(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    for (const User &user : m_users) {
        if (user.name == name)
            return user;
    }
    return std::nullopt;
}

std::optional<User> UserStore::firstAdmin() const
{
    std::lock_guard lock(m_mutex);
    for (const User &user : m_users) {
        if (user.admin)
            return user;
    }
    return std::nullopt;
}

QString UserStore::issueToken(const User &user)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    qint64 lifetime = 0;
    {
        std::lock_guard lock(m_mutex);
        // Only the lifetime is read under the lock; signing needs no shared state beyond the key,
        // which never changes. The default gives exp = now + 172800.
        lifetime = m_tokenLifetime;
    }
    const QJsonObject claims{
        {"username", user.name}, {"pwd_ts", user.passwordSetAt}, {"exp", now + lifetime}, {"nbf", now}, {"iat", now}};
    const QByteArray signingInput = base64Url(R"({"alg":"HS256","typ":"JWT"})") + '.'
                                  + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray mac = QMessageAuthenticationCode::hash(signingInput, m_jwtKey, QCryptographicHash::Sha256);
    // Base64url output is ASCII, so Latin-1 decoding is exact.
    const QString token = QString::fromLatin1(signingInput + '.' + base64Url(mac));
    std::lock_guard lock(m_mutex);
    m_tokens.insert(token);
    return token;
}

void UserStore::setTokenLifetime(qint64 seconds)
{
    std::lock_guard lock(m_mutex);
    m_tokenLifetime = seconds;
}

void UserStore::revokeToken(const QString &token)
{
    std::lock_guard lock(m_mutex);
    m_tokens.remove(token);
}

AuthResult UserStore::authenticate(const QByteArray &authorization, const QString &siteToken) const
{
    const QString token = QString::fromUtf8(authorization);
    // The site token is checked before the empty case, so an empty site token never matches.
    if (!token.isEmpty() && token == siteToken) {
        if (auto admin = firstAdmin())
            return {admin, {}};
        return {std::nullopt, QStringLiteral("failed find user: record not found")};
    }
    if (token.isEmpty())
        return {std::nullopt, QStringLiteral("Guest user is disabled, login please")};
    {
        // The lock is released before find, which takes the same non-recursive mutex itself.
        std::lock_guard lock(m_mutex);
        if (!m_tokens.contains(token))
            return {std::nullopt, QStringLiteral("token is invalidated")};
    }
    const QList<QByteArray> parts = authorization.split('.');
    const QJsonObject claims =
        QJsonDocument::fromJson(QByteArray::fromBase64(parts.value(1), QByteArray::Base64UrlEncoding)).object();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A token is still accepted during the second equal to exp.
    if (claims.value("exp").toInteger() < now)
        return {std::nullopt, QStringLiteral("token is expired")};
    const auto user = find(claims.value("username").toString());
    if (!user)
        return {std::nullopt, QStringLiteral("failed find user: record not found")};
    // pwd_ts must match exactly, so any password change made through add turns away tokens issued
    // before it.
    if (claims.value("pwd_ts").toInteger() != user->passwordSetAt)
        return {std::nullopt, QStringLiteral("Password has been changed, login please")};
    if (user->disabled)
        return {std::nullopt, QStringLiteral("Current user is disabled, replace please")};
    return {user, {}};
}

bool UserStore::isLockedOut(const QString &ip)
{
    std::lock_guard lock(m_mutex);
    auto it = m_failures.find(ip);
    if (it == m_failures.end())
        return false;
    const auto now = std::chrono::steady_clock::now();
    // Once the lock has run out, the entry is erased and counting starts again from zero: five
    // failures followed by six quiet minutes gives false.
    if (it->count >= kMaxFailures && it->lockedUntil < now) {
        m_failures.erase(it);
        return false;
    }
    if (it->count < kMaxFailures)
        return false;
    it->lockedUntil = now + kLockDuration; // every refused attempt re-arms the lock
    return true;
}

void UserStore::recordFailure(const QString &ip)
{
    std::lock_guard lock(m_mutex);
    // An IP not yet seen gets a new entry with count 0. Each failure also pushes the lock time
    // forward.
    Failures &failures = m_failures[ip];
    ++failures.count;
    failures.lockedUntil = std::chrono::steady_clock::now() + kLockDuration;
}

void UserStore::clearFailures(const QString &ip)
{
    std::lock_guard lock(m_mutex);
    m_failures.remove(ip);
}

void UserStore::forgetSessions()
{
    std::lock_guard lock(m_mutex);
    m_tokens.clear();
    m_failures.clear();
}

} // namespace qovtest::detail
