/*
 * Serves the login, logout, current-user, public-settings and storage-list endpoints, shaping each
 * reply to the active profile. Login binds the request, checks the per-IP lockout in UserStore,
 * compares salted SHA-256 digests and issues a token. Each failed attempt is counted, and a
 * success clears the count. The other authenticated handlers call requireUser, plus requireAdmin
 * for storages, and return at once if those have already replied.
 */
#include "api_common.h"
#include "handlers.h"
#include "wire_format.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace qovtest::detail {

namespace {

// Login compares these hex digests rather than plain texts, so the hashed login route expects the
// client to send this same hex string.
QString staticHash(const QString &password)
{
    // The salt every AList and OpenList version uses for /api/auth/login/hash.
    const QByteArray salted = password.toUtf8() + "-https://github.com/alist-org/alist";
    return QString::fromLatin1(QCryptographicHash::hash(salted, QCryptographicHash::Sha256).toHex());
}

// Only Classic uses the caller's status and message. The other profiles send one fixed reply
// whether the user is unknown or the password is wrong.
void refuseLogin(Exchange &ex, int classicCode, const QString &classicMessage)
{
    switch (ex.core.profile) {
    case Profile::Classic:
        ex.replyError(classicCode, classicMessage);
        return;
    case Profile::AlistNew:
        ex.replyError(400, QStringLiteral("username or password is incorrect"));
        return;
    case Profile::OpenList:
        ex.replyError(401, QStringLiteral("Invalid username or password"));
        return;
    }
}

QString version(Profile profile)
{
    switch (profile) {
    case Profile::Classic:
        return QStringLiteral("v3.45.0");
    case Profile::AlistNew:
        return QStringLiteral("v3.63.0");
    case Profile::OpenList:
        return QStringLiteral("v4.2.5");
    }
    return {};
}

} // namespace

void handleLogin(Exchange &ex, bool hashedPassword)
{
    const auto bound = bindRequest(ex, "LoginReq",
                                   {{"username", "Username", FieldType::String},
                                    {"password", "Password", FieldType::String},
                                    {"otp_code", "OtpCode", FieldType::String}});
    if (!bound)
        return;
    const QString name = bound->string("username");
    // An empty username fails as the validator would, before the lockout check, so it is neither
    // counted as a failure nor refused with 429.
    if (name.isEmpty()) {
        ex.replyError(400, QStringLiteral("Key: 'LoginReq.Username' Error:Field validation for "
                                          "'Username' failed on the 'required' tag"));
        return;
    }
    const QString ip = ex.clientIp();
    UserStore &users = ex.core.users;
    // Keyed by client IP and checked before the user lookup, so a locked-out address gets 429 even
    // with correct credentials.
    if (users.isLockedOut(ip)) {
        ex.replyError(429, QStringLiteral("Too many unsuccessful sign-in attempts have been made "
                                          "using an incorrect username or password, Try again later."));
        return;
    }
    const auto user = users.find(name);
    if (!user) {
        users.recordFailure(ip);
        refuseLogin(ex, 400, QStringLiteral("failed find user: record not found"));
        return;
    }
    const QString given = bound->string("password");
    // On the hashed route the client already sent the digest; otherwise the plain text is hashed
    // here. Either way, the value is compared with the digest of the stored password.
    const QString hash = hashedPassword ? given : staticHash(given);
    if (hash != staticHash(user->password)) {
        users.recordFailure(ip);
        refuseLogin(ex, 400,
                    hash.isEmpty() ? QStringLiteral("password is empty") : QStringLiteral("password is incorrect"));
        return;
    }

    QJsonObject data{{"token", users.issueToken(*user)}};
    if (ex.core.isAlistNew()) {
        QString clientId = QString::fromUtf8(ex.header("Client-Id"));
        if (clientId.isEmpty())
            clientId = ex.query(QStringLiteral("client_id"));
        // MD5 hex of "<user id>-<client id>": user 1 with Client-Id abc hashes "1-abc". The header
        // wins over the client_id query parameter, and a missing client id leaves "1-".
        const QByteArray key = QString::number(user->id).toUtf8() + '-' + clientId.toUtf8();
        data.insert("device_key", QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex()));
    }
    users.clearFailures(ip);
    ex.replyData(data);
}

void handleLogout(Exchange &ex)
{
    if (!requireUser(ex))
        return;
    // Revokes the raw Authorization value that requireUser has just accepted.
    ex.core.users.revokeToken(QString::fromUtf8(ex.header("Authorization")));
    ex.replyData();
}

void handleMe(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    // The password is always blank, and role goes through roleJson so its shape follows the
    // profile.
    QJsonObject data{{"id", user->id},
                     {"username", user->name},
                     {"password", ""},
                     {"base_path", user->basePath},
                     {"role", roleJson(ex, *user)},
                     {"disabled", user->disabled},
                     {"permission", user->permission},
                     {"sso_id", ""},
                     {"otp", false}};
    if (ex.core.isAlistNew()) {
        data.insert("role_names", QJsonArray{user->admin ? "admin" : "general"});
        data.insert("permissions", QJsonArray{QJsonObject{{"path", "/"}, {"permission", user->permission}}});
    }
    if (ex.core.isOpenList())
        data.insert("allow_ldap", false);
    ex.replyData(data);
}

void handlePublicSettings(Exchange &ex)
{
    const bool openList = ex.core.isOpenList();
    // Values are sent as strings even where they read as booleans or numbers; search_index reports
    // the kind of the current search backend.
    QJsonObject settings{{"version", version(ex.core.profile)},
                         {"site_title", openList ? "OpenList" : "AList"},
                         {"announcement", ""},
                         {"allow_indexed", "false"},
                         {"allow_mounted", "true"},
                         {"hide_files", "/\\/README.md/i"},
                         {"pagination_type", "all"},
                         {"default_page_size", "30"},
                         {"sso_login_enabled", "false"},
                         {"ldap_login_enabled", "false"},
                         {"search_index", ex.core.search.kind()},
                         {"main_color", "#1890ff"}};
    if (openList) {
        settings.insert("multipart_enabled", ex.core.uploads.enabled() ? "true" : "false");
        settings.insert("multipart_chunk_size", QString::number(ex.core.uploads.maxChunkSize()));
    }
    ex.replyData(settings);
}

void handleStorageList(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user || !requireAdmin(ex, *user))
        return;
    QJsonArray content;
    for (const Storage &storage : ex.core.storages.all()) {
        // Built as an object, then sent as a compact JSON string inside "addition" rather than as
        // a nested object.
        const QJsonObject addition{{"root_folder_path", storage.localDir},
                                   {"thumbnail", storage.options.thumbnails},
                                   {"thumb_cache_folder", ""},
                                   {"show_hidden", true},
                                   {"mkdir_perm", "777"},
                                   {"recycle_bin_path", "delete permanently"}};
        QJsonObject json{{"id", storage.id},
                         {"mount_path", storage.mountPath},
                         {"order", 0},
                         {"driver", "Local"},
                         {"cache_expiration", 0},
                         {"status", "work"},
                         {"addition", QString::fromUtf8(QJsonDocument(addition).toJson(QJsonDocument::Compact))},
                         {"remark", ""},
                         {"modified", wire::rfc3339(storage.mountedNanos)},
                         {"disabled", false},
                         {"disable_index", false},
                         {"enable_sign", false},
                         {"order_by", "name"},
                         {"order_direction", "asc"},
                         {"extract_folder", ""},
                         {"web_proxy", false},
                         {"webdav_policy", storage.options.redirectDav ? "302_redirect" : "native_proxy"},
                         {"proxy_range", false},
                         {"down_proxy_url", ""}};
        if (ex.core.isAlistNew())
            json.insert("down_proxy_sign", false);
        if (ex.core.isOpenList()) {
            json.insert("custom_cache_policies", "");
            json.insert("disable_proxy_sign", false);
        }
        content.append(json);
    }
    const qsizetype total = content.size();
    // An absent or non-numeric page reads as 0 and is raised to 1; without a positive per_page,
    // every storage is returned.
    const qint64 page = std::max<qint64>(1, ex.query(QStringLiteral("page")).toLongLong());
    const qint64 perPage = ex.query(QStringLiteral("per_page")).toLongLong();
    QJsonArray pageContent;
    if (perPage <= 0) {
        pageContent = content;
    } else {
        // Page p of size n covers indices (p-1)*n to p*n-1, cut at total. With 5 storages,
        // page=2&per_page=2 gives indices 2 and 3, and page=4 gives none; total always counts
        // every storage.
        for (qint64 i = (page - 1) * perPage; i < std::min<qint64>(total, page * perPage); ++i)
            pageContent.append(content.at(i));
    }
    ex.replyData(QJsonObject{{"content", pageContent}, {"total", total}});
}

} // namespace qovtest::detail
