/*
 * A client for the AList/OpenList HTTP API: each call sends JSON through m_client, decodes the
 * reply envelope, and throws AlistApiException when the code is not 200 or FormatError when the
 * data has the wrong shape. send wraps sendOnce; once login has finished, a token-carrying request
 * refused for its token gets one renewal through renewToken and is sent again. A second refusal
 * ends the session in loseSession, which clears the token and password and queues m_onSessionLost.
 * login must run first: it stores the token, reads the account from /api/me, then the server's
 * settings, and only then allows renewal. Listings fetch pages concurrently and drop repeated
 * names; replacing uploads go through a temporary name kept in a journal.
 */
#include "net/alist_api.h"
#include "net/file_upload.h"
#include "net/folder_passwords.h"
#include "net/web_link.h"
#include "net/replacement_journal.h"

#include "utils/remote_paths.h"

#include "logging/crash_log.h"
#include "models/errors.h"
#include "models/json_read.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Code -1 makes Reply::ok false, and throwRefusal then raises this text with refusal code -1; the
// HTTP status appears only inside the message.
QJsonObject unreadable(int status)
{
    return QJsonObject{
        {QStringLiteral("code"), -1},
        {QStringLiteral("message"), QCoreApplication::translate("AlistApi", "响应解析失败（HTTP %1）").arg(status)}};
}

// The envelope of a reply, or a stand-in that carries the "unreadable" message.
QJsonObject decode(int status, const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    // Invalid UTF-8 is refused outright instead of passing the decoder's replacement characters on
    // to the JSON parser.
    if (utf8.hasError())
        return unreadable(status);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A top-level array or scalar is treated the same as text that does not parse.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return unreadable(status);
    return document.object();
}

// Null or absent data reads as an empty object, so later key reads give their defaults. Any other
// non-object throws FormatError naming the call given in `what`.
QJsonObject objectOrEmpty(const QJsonValue &data, const char *what)
{
    if (data.isNull() || data.isUndefined())
        return {};
    if (!data.isObject())
        throw FormatError(QStringLiteral("%1: \"data\" should be an object").arg(QLatin1String(what)));
    return data.toObject();
}

// Absent or null gives nullopt. 12.0 gives 12; a string, or a fraction such as 12.5 (floor 12),
// throws FormatError.
std::optional<qint64> wholeNumber(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble() || value.toDouble() != std::floor(value.toDouble()))
        throw FormatError(QStringLiteral("\"%1\" should be a whole number").arg(key));
    return value.toInteger();
}

// A role of 2, either as the number itself or as one element of a list, counts as admin; strings
// and other kinds never do.
bool roleIsAdmin(const QJsonValue &role)
{
    // Classic AList and OpenList send a number, newer AList a list of role ids.
    if (role.isDouble())
        return role.toDouble() == 2;
    if (role.isArray()) {
        for (const QJsonValue &id : role.toArray()) {
            if (id.isDouble() && id.toDouble() == 2)
                return true;
        }
    }
    return false;
}

// Tag under which the sign-in, token and settings events of this file go to the crash log.
constexpr char kAuthTag[] = "AUTH";

// Only a string token is accepted. Missing data becomes an empty object, so its absent token
// throws FormatError too.
QString tokenOf(const QJsonObject &loginEnvelope)
{
    const QJsonObject data = objectOrEmpty(loginEnvelope.value(QStringLiteral("data")), "login");
    const QJsonValue token = data.value(QStringLiteral("token"));
    if (!token.isString())
        throw FormatError(QStringLiteral("login: \"token\" should be a string"));
    return token.toString();
}

// A missing or non-string message reads as "". It is used only for log and session-end text.
QString messageOf(const QJsonObject &envelope)
{
    return envelope.value(QStringLiteral("message")).toString();
}

// Real servers join the user's base path to the paths they receive: send the client's own.
QString rootRelative(const QString &path)
{
    // An empty path means the user's root.
    return path.isEmpty() ? QStringLiteral("/") : path;
}

/// The piece size of resumable uploads: OpenList takes them from v4.2.5 when its administrator
/// turned them on, in pieces of 1 MiB up to the ceiling it names (10 MiB unless it says).
qint64 multipartChunkOf(const QJsonObject &settings, const QString &version)
{
    // The part before any "-" is split on dots and padded to three numbers, with non-numeric parts
    // counting as 0. "4.2.5-beta" gives 4,2,5, which is not less than 4,2,5, so it counts as
    // recent; "4.1" gives 4,1,0, which is less.
    const QStringList parts = version.section(u'-', 0, 0).split(u'.');
    QList<int> numbers;
    for (const QString &part : parts)
        numbers << part.toInt();
    while (numbers.size() < 3)
        numbers << 0;
    const QList<int> first{4, 2, 5};
    const bool recent = !std::lexicographical_compare(numbers.begin(), numbers.begin() + 3, first.begin(), first.end());
    // Pieces are used only when the text of multipart_enabled is exactly "true"; otherwise 0 is
    // returned as the piece size.
    if (!recent || JsonRead::anyAsText(settings, QStringLiteral("multipart_enabled")) != u"true")
        return 0;
    constexpr qint64 kMiB = 1024 * 1024;
    constexpr qint64 kDefault = 10 * kMiB;
    constexpr qint64 kMost = 64 * kMiB; // a piece is held in the server's memory window
    const qint64 ceiling = JsonRead::anyAsText(settings, QStringLiteral("multipart_chunk_size")).toLongLong();
    // A missing or unreadable ceiling reads as 0 and gives 10 MiB. Otherwise the value is taken in
    // bytes and held between 1 and 64 MiB: 20971520 stays as it is, and 134217728 becomes
    // 67108864.
    return ceiling <= 0 ? kDefault : std::clamp(ceiling, kMiB, kMost);
}

} // namespace

QString AlistApi::kStallMessage()
{
    return QCoreApplication::translate("AlistApi", "传输停滞超过 90 秒，已中断（下次将断点续传）");
}

// Always throws. The envelope's numeric code rides along, or the HTTP status when the code is
// missing or not a number. A missing or null message falls back to defaultMessage, while a
// non-string message is a FormatError instead.
void throwRefusal(const QJsonObject &envelope, const QString &defaultMessage, int httpStatus)
{
    const QJsonValue code = envelope.value(QStringLiteral("code"));
    const int refusalCode = code.isDouble() ? code.toInt() : httpStatus;
    const QJsonValue message = envelope.value(QStringLiteral("message"));
    if (message.isUndefined() || message.isNull())
        throw AlistApiException(defaultMessage, refusalCode);
    if (!message.isString())
        throw FormatError(QStringLiteral("\"message\" should be a string"));
    throw AlistApiException(message.toString(), refusalCode);
}

// Both the HTTP status and the envelope code must be 200: an HTTP 200 reply carrying code 401 or
// 500 is still a refusal.
bool AlistApi::Reply::ok() const
{
    const QJsonValue code = envelope.value(QStringLiteral("code"));
    return status == 200 && code.isDouble() && code.toDouble() == 200;
}

// The pinned certificate hash reaches the HTTP client before any request is made.
AlistApi::AlistApi(ServerConfig config)
    : m_config(std::move(config))
{
    m_client.setCertificatePin(m_config.certificateSha256);
}

AlistApi::~AlistApi()
{
    dispose();
}

void AlistApi::dispose()
{
    m_client.close(true);
}

QString AlistApi::abs(const QString &path) const
{
    if (m_basePath == u"/" || m_basePath.isEmpty())
        return path;
    if (path == u"/" || path.isEmpty())
        return m_basePath;
    if (path == m_basePath || path.startsWith(m_basePath + u'/'))
        return path;
    return m_basePath + path;
}

// Redirects are not followed, so a redirect arrives with its own status and fails Reply::ok. The
// token header is added only when asked for and when a token is held.
QNetworkRequest AlistApi::jsonRequest(const QString &endpoint, bool withToken) const
{
    QNetworkRequest request(QUrl(m_config.baseUrl + endpoint));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (withToken && m_token)
        request.setRawHeader(QByteArrayLiteral("Authorization"), m_token->toUtf8());
    return request;
}

// GET requests and requests with extra headers carry no body. The reply body is decoded whatever
// the HTTP status, so a refusal's own code and message reach throwRefusal.
QCoro::Task<AlistApi::Reply> AlistApi::sendOnce(QByteArray verb, QString endpoint, QJsonObject body, bool withToken,
                                                Headers extra)
{
    const QByteArray payload =
        verb == "GET" || !extra.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    const ReplyLimits limits = jsonLimits;
    QNetworkRequest request = jsonRequest(endpoint, withToken);
    // Extra headers are set after the defaults and replace any raw header of the same name.
    for (const auto &[name, value] : std::as_const(extra))
        request.setRawHeader(name, value);
    const HttpResult result = co_await m_client.fetch(verb, request, payload, limits);
    co_return Reply{result.status, decode(result.status, result.body)};
}

QCoro::Task<AlistApi::Reply> AlistApi::send(QByteArray verb, QString endpoint, QJsonObject body, bool withToken,
                                            Headers extra)
{
    // The generation seen before sending lets renewToken tell whether another request has already
    // renewed the token meanwhile.
    const quint64 generation = m_tokenGeneration;
    Reply reply = co_await sendOnce(verb, endpoint, body, withToken, extra);
    // Renewal is tried only for token-carrying requests, only once login has finished, and only on
    // a reply SessionRenewal counts as a token refusal; every other reply goes back unchanged.
    if (!withToken || !m_renewable || !SessionRenewal::isTokenRefusal(reply.envelope))
        co_return reply;
    // Once the session is lost, no new login is tried: every later refused request fails with the
    // expired message and code 401.
    if (m_renewal.lost())
        throw AlistApiException(SessionRenewal::kExpiredMessage(), 401);
    CrashLog::write(kAuthTag, QStringLiteral("%1 拒绝了令牌：%2").arg(endpoint, messageOf(reply.envelope)));
    co_await renewToken(generation);
    reply = co_await sendOnce(verb, endpoint, body, withToken, extra);
    // A refusal of the fresh token means the credentials no longer work. loseSession always
    // throws, so this reply is never returned.
    if (SessionRenewal::isTokenRefusal(reply.envelope))
        loseSession(QStringLiteral("%1 再次拒绝了新令牌：%2").arg(endpoint, messageOf(reply.envelope)));
    co_return reply;
}

// Serves calls whose data travels in headers; with headers given, sendOnce sends no body. A
// non-200 status or an empty envelope is a refusal, with the upload message as fallback. Unlike
// call, the envelope code is not checked.
QCoro::Task<QJsonObject> AlistApi::headerCall(QByteArray verb, QString endpoint,
                                              QList<QPair<QByteArray, QByteArray>> headers)
{
    const QJsonObject noBody;
    const Reply reply = co_await send(verb, endpoint, noBody, true, headers);
    if (reply.status != 200 || reply.envelope.isEmpty())
        throwRefusal(reply.envelope, QCoreApplication::translate("AlistApi", "上传失败（HTTP %1）").arg(reply.status),
                     reply.status);
    co_return reply.envelope;
}

// Uses sendOnce, not send, so a refused login never sets off a renewal of its own.
QCoro::Task<AlistApi::Reply> AlistApi::loginRequest()
{
    const QJsonObject body{{QStringLiteral("username"), m_config.username},
                           {QStringLiteral("password"), m_config.password}};
    co_return co_await sendOnce("POST", QStringLiteral("/api/auth/login"), body, false);
}

QCoro::Task<> AlistApi::renewToken(quint64 refusedGeneration)
{
    if (m_renewal.lost())
        throw AlistApiException(SessionRenewal::kExpiredMessage(), 401);
    if (m_tokenGeneration != refusedGeneration)
        co_return; // renewed since that request went out
    // A renewal already under way is shared: this caller waits for it instead of signing in a
    // second time.
    if (m_renewal.running()) {
        co_await m_renewal.wait();
        co_return;
    }
    m_renewal.begin();
    // Errors are caught and kept so that m_renewal.finish runs and releases any waiters before
    // anything is rethrown.
    std::exception_ptr failure;
    std::optional<QString> refusal;
    try {
        const Reply reply = co_await loginRequest();
        if (reply.ok()) {
            m_token = tokenOf(reply.envelope);
            // Raising the generation tells requests refused under the old token that they may
            // simply be sent again.
            ++m_tokenGeneration;
            CrashLog::write(kAuthTag, QStringLiteral("已重新登录"));
        } else if (SessionRenewal::refusesCredentials(reply.envelope)) {
            refusal = QStringLiteral("重新登录被拒绝：%1").arg(messageOf(reply.envelope));
        } else {
            // The server cannot sign in just now (starting, lock-out): this request fails, the
            // next refused one tries again.
            throwRefusal(reply.envelope,
                         QCoreApplication::translate("AlistApi", "登录失败（HTTP %1）").arg(reply.status),
                         reply.status);
        }
    } catch (const std::exception &error) {
        CrashLog::write(kAuthTag, QStringLiteral("重新登录失败：%1").arg(errorText(error)));
        failure = std::current_exception();
    }
    // Waiters are released with the expired error before loseSession marks the session lost.
    if (refusal)
        failure = std::make_exception_ptr(AlistApiException(SessionRenewal::kExpiredMessage(), 401));
    m_renewal.finish(failure);
    // loseSession always throws, so in this case the rethrow below is never reached.
    if (refusal)
        loseSession(*refusal);
    if (failure)
        std::rethrow_exception(failure);
}

// Only when markLost returns true does this log, clear the token and password, and queue the
// callback on the application's event loop. Every call throws the expired error with code 401.
void AlistApi::loseSession(const QString &why)
{
    if (m_renewal.markLost()) {
        CrashLog::write(kAuthTag, why + QStringLiteral("；会话结束"));
        // Nothing of the session's credentials outlives it.
        m_token.reset();
        m_config.password.clear();
        if (m_onSessionLost)
            QMetaObject::invokeMethod(QCoreApplication::instance(), m_onSessionLost, Qt::QueuedConnection);
    }
    throw AlistApiException(SessionRenewal::kExpiredMessage(), 401);
}

// The common path of JSON POST calls: any refusal throws, with defaultMessage as fallback. On
// success the raw data value is returned, which may be null.
QCoro::Task<QJsonValue> AlistApi::call(QString endpoint, QJsonObject body, QString defaultMessage)
{
    const Reply reply = co_await send("POST", endpoint, body);
    if (!reply.ok())
        throwRefusal(reply.envelope, defaultMessage, reply.status);
    co_return reply.envelope.value(QStringLiteral("data"));
}

// Runs call for endpoints whose data is not needed.
QCoro::Task<> AlistApi::mutate(QString endpoint, QJsonObject body, QString defaultMessage)
{
    co_await call(endpoint, body, defaultMessage);
}

// Order matters. The token must be held before /api/me is read, and m_renewable is set last, so a
// refusal during these first steps is never retried by renewal.
QCoro::Task<> AlistApi::login()
{
    const Reply reply = co_await loginRequest();
    if (!reply.ok())
        throwRefusal(reply.envelope, QCoreApplication::translate("AlistApi", "登录失败（HTTP %1）").arg(reply.status),
                     reply.status);
    m_token = tokenOf(reply.envelope);
    co_await loadMe();
    co_await loadFacts();
    m_renewable = true;
}

// Never throws on its own account: any error is logged, and m_facts takes whatever was read before
// the error, or the defaults.
QCoro::Task<> AlistApi::loadFacts()
{
    ServerFacts facts;
    try {
        const QJsonObject noBody;
        // Settings are public: they are read without the token, so no renewal applies to them.
        const Reply reply = co_await send("GET", QStringLiteral("/api/public/settings"), noBody, false);
        const QJsonValue data = reply.envelope.value(QStringLiteral("data"));
        if (reply.ok() && data.isObject()) {
            const QJsonObject settings = data.toObject();
            facts.version = JsonRead::anyAsText(settings, QStringLiteral("version"));
            const QString index = JsonRead::anyAsText(settings, QStringLiteral("search_index"));
            // An empty or "none" search_index means the server has no search index.
            facts.searchIndex = !index.isEmpty() && index != u"none";
            // OpenList names itself from v4 on; AList's versions stay below that.
            const QString bare = facts.version.startsWith(u'v') ? facts.version.mid(1) : facts.version;
            bool numbered = false;
            // A version without a leading number, such as "beta", leaves both openList and alist
            // false. "v3.40.0" sets alist and "v4.0.1" sets openList.
            const int major = bare.section(u'.', 0, 0).toInt(&numbered);
            facts.openList = numbered && major >= 4;
            facts.alist = numbered && major > 0 && major < 4;
            facts.multipartChunk = multipartChunkOf(settings, bare);
        }
    } catch (const std::exception &error) {
        CrashLog::write(kAuthTag, QStringLiteral("读取服务器设置失败：%1").arg(errorText(error)));
    }
    m_facts = facts;
}

QCoro::Task<AlistApi::SearchPage> AlistApi::search(QString parent, QString keywords, int page)
{
    const QJsonObject body{{QStringLiteral("parent"), rootRelative(parent)},
                           {QStringLiteral("keywords"), keywords},
                           {QStringLiteral("scope"), 0},
                           {QStringLiteral("page"), page},
                           {QStringLiteral("per_page"), kSearchPageSize},
                           {QStringLiteral("password"), m_passwords.forPath(parent)}};
    const QJsonObject data = objectOrEmpty(
        co_await call(QStringLiteral("/api/fs/search"), body, QCoreApplication::translate("AlistApi", "搜索失败")),
        "search");
    SearchPage result;
    // A missing total counts as 0.
    result.total = wholeNumber(data, QStringLiteral("total")).value_or(0);
    const QJsonValue content = data.value(QStringLiteral("content"));
    // Null or absent content gives no items; any other non-array is a FormatError.
    if (!content.isNull() && !content.isUndefined() && !content.isArray())
        throw FormatError(QStringLiteral("search: \"content\" should be an array"));
    // Servers name the parent as they store it, the user's base path in front; the client's
    // paths start at the user's root.
    const QString base = m_basePath == u"/" ? QString() : RemotePaths::normalized(m_basePath);
    for (const QJsonValue &element : content.toArray()) {
        if (!element.isObject())
            throw FormatError(QStringLiteral("a search result should be an object"));
        // received counts each object the server sent, including those dropped below, while items
        // keeps only the usable ones.
        ++result.received;
        const QJsonObject node = element.toObject();
        QString folder = JsonRead::text(node, QStringLiteral("parent"));
        if (!base.isEmpty()) {
            // Results outside the base path are dropped, and inside it the base is cut off. With
            // base /home, parent /home/docs becomes /docs, and /home itself becomes "" and then
            // "/".
            if (folder != base && !RemotePaths::isInside(folder, base))
                continue;
            folder = folder.mid(base.size());
        }
        if (folder.isEmpty())
            folder = QStringLiteral("/");
        const QString name = JsonRead::text(node, QStringLiteral("name"));
        // Names that RemotePaths does not take as a single path element are skipped.
        if (!RemotePaths::isOneElement(name))
            continue;
        const bool isDir = JsonRead::boolean(node, QStringLiteral("is_dir"));
        const qint64 size = wholeNumber(node, QStringLiteral("size")).value_or(0);
        result.items.append(FileItem(RemotePaths::child(folder, name), size, isDir, QString(), QString(), QString(),
                                     JsonRead::anyAsText(node, QStringLiteral("type"))));
    }
    co_return result;
}

// A refused /api/me is ignored: the base path, admin flag and offline-download right keep their
// current values.
QCoro::Task<> AlistApi::loadMe()
{
    const QJsonObject noBody;
    const Reply reply = co_await send("GET", QStringLiteral("/api/me"), noBody);
    if (!reply.ok())
        co_return;
    const QJsonObject data = objectOrEmpty(reply.envelope.value(QStringLiteral("data")), "me");
    const QJsonValue basePath = data.value(QStringLiteral("base_path"));
    // A blank or non-string base_path leaves the current base path in place.
    if (basePath.isString() && !basePath.toString().trimmed().isEmpty())
        m_basePath = basePath.toString().trimmed();
    m_isAdmin = roleIsAdmin(data.value(QStringLiteral("role")));
    // Bit 2 allows offline downloads; newer AList grants it per path through the roles.
    constexpr int kOfflineDownloadBit = 4;
    // Offline download is granted when the account-wide permission or any per-path scope carries
    // the bit. A value that is not a number, or a scope that is not an object, counts as 0.
    m_offlineDownload = (data.value(QStringLiteral("permission")).toInt() & kOfflineDownloadBit) != 0;
    for (const QJsonValue &scope : data.value(QStringLiteral("permissions")).toArray())
        m_offlineDownload |= (scope.toObject().value(QStringLiteral("permission")).toInt() & kOfflineDownloadBit) != 0;
}

// Reads one page with the folder password m_passwords gives for this path. The data must be an
// object.
QCoro::Task<QJsonObject> AlistApi::listPage(QString path, int page, bool refresh)
{
    const QJsonObject body{{QStringLiteral("path"), rootRelative(path)},
                           {QStringLiteral("password"), m_passwords.forPath(path)},
                           {QStringLiteral("page"), page},
                           {QStringLiteral("per_page"), listPageSize},
                           {QStringLiteral("refresh"), refresh}};
    const QJsonValue value =
        co_await call(QStringLiteral("/api/fs/list"), body, QCoreApplication::translate("AlistApi", "列目录失败"));
    if (!value.isObject())
        throw FormatError(QStringLiteral("list: \"data\" should be an object"));
    co_return value.toObject();
}

QCoro::Task<FileListResult> AlistApi::list(QString path, ListMode mode, Freshness freshness)
{
    // Each browse listing takes a new generation. A newer browse of any path overtakes it, stops
    // it from queuing more pages, and makes it throw at the end. Other modes use 0 and are never
    // overtaken.
    const quint64 generation = mode == ListMode::Browse ? ++m_browseGeneration : 0;
    const auto overtaken = [this, mode, generation] {
        return mode == ListMode::Browse && generation != m_browseGeneration;
    };

    // Only the first page is read anew: it renews the server's cache the other pages come from.
    QJsonObject first;
    std::optional<QString> refreshRefused;
    if (freshness == Freshness::Fresh) {
        try {
            first = co_await listPage(path, 1, true);
        } catch (const AlistApiException &refusal) {
            // Only the refusal of the refresh itself is read from the cache instead: a storage
            // that fails (an expired drive token) must say so, not show its old listing.
            if (!refusal.message().contains(QLatin1String("Refresh without permission")))
                throw;
            refreshRefused = refusal.message();
        }
    }
    if (refreshRefused)
        CrashLog::write(QStringLiteral("LIST"),
                        QStringLiteral("刷新被拒绝，改读服务器缓存 %1：%2").arg(path, *refreshRefused));
    // A cached read, or a refused refresh, reads the first page without refresh; in the refused
    // case this is the second request for that page.
    if (freshness == Freshness::Cached || refreshRefused)
        first = co_await listPage(path, 1);
    // total is optional. When it is null or absent, paging is bounded only by kMaxPages.
    const std::optional<qint64> total = wholeNumber(first, QStringLiteral("total"));
    FileListResult all = FileListResult::fromJson(first);
    // Names already held are skipped on later pages, so a server that repeats a page adds nothing.
    QSet<QString> seen;
    for (const QJsonObject &entry : std::as_const(all.content))
        seen.insert(entry.value(QStringLiteral("name")).toString());

    // A short page is the last one; "total" only bounds the pages, it is never trusted to end
    // them, since a server that ignores "page" repeats the first page with any total.
    // A server with a smaller cap than ours pages by its own size: the first page shows it.
    const qsizetype firstCount = all.content.size();
    // Example: if our size were 100 and the server sent 50 of a total of 120, its cap is 50.
    // pageSize becomes 50 and more stays true, and wanted is (120 + 49) / 50 = 3 pages, as far as
    // kMaxPages allows.
    const bool smallerCap = total && firstCount > 0 && firstCount<listPageSize && * total> firstCount;
    const qsizetype pageSize = smallerCap ? firstCount : qsizetype(listPageSize);
    bool more = firstCount >= pageSize && (!total || firstCount < *total);
    const qint64 wanted = total ? (*total + pageSize - 1) / pageSize : qint64(kMaxPages);
    const int lastPage = int(qBound(qint64(1), wanted, qint64(kMaxPages)));
    // Several pages are fetched at once only when total bounds them. Without a total, pages go one
    // at a time, since each page decides whether another follows.
    const int window = total ? kPagesInFlight : 1;
    std::deque<std::pair<int, QCoro::Task<QJsonObject>>> inFlight;
    int nextPage = 2;
    std::exception_ptr failure;
    while (true) {
        // New pages are queued only while more are expected, nothing has failed, and no newer
        // browse has overtaken this one.
        while (more && !failure && !overtaken() && nextPage <= lastPage && int(inFlight.size()) < window) {
            inFlight.emplace_back(nextPage, listPage(path, nextPage));
            ++nextPage;
        }
        if (inFlight.empty())
            break;
        // Awaited in page order, so the entries keep the server's order; pages still in flight
        // when the listing ends are awaited too, never left running on their own.
        FileListResult part;
        try {
            const QJsonObject data = co_await inFlight.front().second;
            part = FileListResult::fromJson(data);
        } catch (...) {
            // Only the first failure is kept. Later pages are still awaited, and their results are
            // dropped.
            if (!failure)
                failure = std::current_exception();
        }
        inFlight.pop_front();
        // After a failure or the end of the listing, the remaining pages in flight are only
        // drained.
        if (!more || failure)
            continue;
        qsizetype added = 0;
        for (const QJsonObject &entry : part.content) {
            const QString name = entry.value(QStringLiteral("name")).toString();
            if (seen.contains(name))
                continue;
            seen.insert(name);
            all.content.append(entry);
            ++added;
        }
        // The listing ends on a page that adds no new name, on a short page, or once total entries
        // are held.
        if (added == 0 || part.content.size() < pageSize || (total && all.content.size() >= *total))
            more = false;
    }
    if (failure)
        std::rethrow_exception(failure);
    // An overtaken browse is discarded as a transport error, even when every page arrived.
    if (overtaken())
        throw TransportError(QCoreApplication::translate("AlistApi", "列表已被新的请求取代"));
    co_return all;
}

// A refusal or non-object data gives nullopt instead of an error; exceptions from send are not
// caught here.
QCoro::Task<std::optional<FileItem>> AlistApi::stat(QString path)
{
    const QJsonObject body{{QStringLiteral("path"), rootRelative(path)},
                           {QStringLiteral("password"), m_passwords.forPath(path)}};
    const Reply reply = co_await send("POST", QStringLiteral("/api/fs/get"), body);
    if (!reply.ok())
        co_return std::nullopt;
    const QJsonValue data = reply.envelope.value(QStringLiteral("data"));
    if (!data.isObject())
        co_return std::nullopt;
    co_return FileItem::fromJson(data.toObject());
}

// The rate is in bytes per second, and the size is divided first, so whole seconds are counted.
// 500000000 bytes at 50000000 gives 10000 ms. A rate of 0 or less, or a short result, gives
// uploadAnswerMinimum.
std::chrono::milliseconds AlistApi::uploadAnswerWait(qint64 size) const
{
    const qint64 scaled = uploadStoreRate > 0 ? size / uploadStoreRate * 1000 : 0;
    return std::max(uploadAnswerMinimum, std::chrono::milliseconds(scaled));
}

// Only admins ask for the admin list. nullopt (not an admin, refused, an unexpected shape, or any
// error) makes storages fall back to the folders of the root.
QCoro::Task<std::optional<QList<StorageEntry>>> AlistApi::adminStorages()
{
    if (!m_isAdmin)
        co_return std::nullopt;
    try {
        const QJsonObject noBody;
        const Reply reply = co_await send("GET", QStringLiteral("/api/admin/storage/list"), noBody);
        if (!reply.ok())
            co_return std::nullopt;
        QJsonValue data = reply.envelope.value(QStringLiteral("data"));
        // The data may be the list itself or an object holding it under content.
        if (data.isObject())
            data = data.toObject().value(QStringLiteral("content"));
        // A null list gives an empty list of storages, not the fallback.
        if (!data.isNull() && !data.isArray())
            co_return std::nullopt;
        QList<StorageEntry> entries;
        for (const QJsonValue &element : data.toArray()) {
            if (!element.isObject())
                throw FormatError(QStringLiteral("a storage should be an object"));
            const QJsonObject storage = element.toObject();
            // driver and status are read only so that a value of the wrong kind throws
            // FormatError, and the whole list then gives nullopt.
            JsonRead::text(storage, QStringLiteral("driver"));
            JsonRead::text(storage, QStringLiteral("status"));
            entries.append(StorageEntry::fromJson(storage));
        }
        co_return entries;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<StorageEntry>> AlistApi::storages()
{
    if (auto listed = co_await adminStorages())
        co_return *listed;
    // Anyone else (or a refused list): the folders of the root.
    try {
        const FileListResult root = co_await list(QStringLiteral("/"));
        QList<StorageEntry> entries;
        for (const QJsonObject &entry : root.content) {
            const FileItem item = FileItem::fromJson(entry);
            // A name of "/" stays "/"; any other name becomes a child of the root, such as
            // "/movies".
            const QString path = item.name() == u"/" ? QStringLiteral("/") : u'/' + item.name();
            // The recycle bin's own folder is the program's, never a place to browse to.
            if (item.isDir() && !RemotePaths::isHousekeeping(path))
                entries.append(StorageEntry{path});
        }
        co_return entries;
    } catch (const std::exception &) {
        // Any failure gives no storages rather than an error.
        co_return QList<StorageEntry>();
    }
}

// Links are cached per path until a call forces a refresh. A refused call throws. An empty raw_url
// falls back to the /api/fs/link address, which is not cached.
QCoro::Task<QString> AlistApi::previewLink(QString path, bool forceRefresh)
{
    if (!forceRefresh) {
        const auto cached = m_linkCache.constFind(path);
        if (cached != m_linkCache.cend())
            co_return *cached;
    }
    const QJsonObject body{{QStringLiteral("path"), rootRelative(path)},
                           {QStringLiteral("password"), m_passwords.forPath(path)}};
    const QJsonValue value =
        co_await call(QStringLiteral("/api/fs/get"), body, QCoreApplication::translate("AlistApi", "获取播放地址失败"));
    const QString given = JsonRead::text(objectOrEmpty(value, "get"), QStringLiteral("raw_url"));
    if (given.isEmpty())
        co_return co_await rawLink(path);
    const QString url = WebLink::checked(given);
    // The cache is emptied all at once when it grows past kLinkCacheLimit, so it holds at most
    // kLinkCacheLimit + 1 links.
    if (m_linkCache.size() > kLinkCacheLimit)
        m_linkCache.clear();
    m_linkCache.insert(path, url);
    co_return url;
}

QCoro::Task<QString> AlistApi::linkUrl(QString path, QString defaultMessage)
{
    // The one endpoint that takes the server-absolute path.
    const QJsonObject body{{QStringLiteral("path"), abs(path)},
                           {QStringLiteral("password"), m_passwords.forPath(path)}};
    const QJsonValue value = co_await call(QStringLiteral("/api/fs/link"), body, defaultMessage);
    // An empty url is returned as "" without a check, so callers get an empty string rather than
    // an error.
    const QString url = JsonRead::anyAsText(objectOrEmpty(value, "link"), QStringLiteral("url"));
    co_return url.isEmpty() ? url : WebLink::checked(url);
}

QCoro::Task<QString> AlistApi::rawLink(QString path)
{
    co_return co_await linkUrl(path, QCoreApplication::translate("AlistApi", "获取下载直链失败"));
}

// Admins see the link refusal directly. Others fall back to a fresh preview link, and if that
// fails too, the first refusal is rethrown, not the second error. Errors of other kinds from
// linkUrl pass straight through.
QCoro::Task<QString> AlistApi::shareLink(QString path)
{
    std::exception_ptr refusal;
    try {
        co_return co_await linkUrl(path, QCoreApplication::translate("AlistApi", "获取分享链接失败"));
    } catch (const AlistApiException &) {
        if (m_isAdmin)
            throw;
        refusal = std::current_exception();
    }
    try {
        co_return co_await previewLink(path, true);
    } catch (const std::exception &) {
        std::rethrow_exception(refusal);
    }
}

// The new folder's path is the parent (the root when empty) joined with the name.
QCoro::Task<> AlistApi::mkdir(QString parentPath, QString name)
{
    const QJsonObject body{{QStringLiteral("path"), RemotePaths::child(rootRelative(parentPath), name)}};
    co_await mutate(QStringLiteral("/api/fs/mkdir"), body, QCoreApplication::translate("AlistApi", "新建目录失败"));
}

QCoro::Task<> AlistApi::rename(QString path, QString newName, bool overwrite)
{
    QJsonObject body{{QStringLiteral("path"), rootRelative(path)}, {QStringLiteral("name"), newName}};
    // The overwrite key is sent only when asked for; otherwise it is absent from the body.
    if (overwrite)
        body.insert(QStringLiteral("overwrite"), true);
    co_await mutate(QStringLiteral("/api/fs/rename"), body, QCoreApplication::translate("AlistApi", "重命名失败"));
}

namespace {

QJsonObject moveCopyBody(const QString &srcDir, const QString &dstDir, const QStringList &names, bool overwrite)
{
    QJsonObject body{{QStringLiteral("src_dir"), rootRelative(srcDir)},
                     {QStringLiteral("dst_dir"), rootRelative(dstDir)},
                     {QStringLiteral("names"), QJsonArray::fromStringList(names)}};
    if (overwrite)
        body.insert(QStringLiteral("overwrite"), true);
    return body;
}

/// OpenList answers a move between storages, and both servers a copy between them, with
/// background tasks instead of doing it at once.
QList<ServerTask> tasksOf(const QString &kind, const QJsonValue &data)
{
    // Data that is not an object, or that has no tasks array, gives no tasks.
    return ServerTask::listFromJson(kind, data.toObject().value(QStringLiteral("tasks")));
}

} // namespace

QCoro::Task<QList<ServerTask>> AlistApi::move(QString srcDir, QString dstDir, QStringList names, bool overwrite)
{
    const QJsonObject body = moveCopyBody(srcDir, dstDir, names, overwrite);
    co_return tasksOf(QStringLiteral("move"), co_await call(QStringLiteral("/api/fs/move"), body,
                                                            QCoreApplication::translate("AlistApi", "移动失败")));
}

QCoro::Task<QList<ServerTask>> AlistApi::copy(QString srcDir, QString dstDir, QStringList names, bool overwrite)
{
    const QJsonObject body = moveCopyBody(srcDir, dstDir, names, overwrite);
    co_return tasksOf(QStringLiteral("copy"), co_await call(QStringLiteral("/api/fs/copy"), body,
                                                            QCoreApplication::translate("AlistApi", "复制失败")));
}

QCoro::Task<> AlistApi::remove(QString dir, QStringList names)
{
    const QJsonObject body{{QStringLiteral("names"), QJsonArray::fromStringList(names)},
                           {QStringLiteral("dir"), rootRelative(dir)}};
    co_await mutate(QStringLiteral("/api/fs/remove"), body, QCoreApplication::translate("AlistApi", "删除失败"));
}

// Any refusal or error reads as absent, so a lost session or a network failure also gives false.
QCoro::Task<bool> AlistApi::exists(QString path)
{
    try {
        const QJsonObject body{{QStringLiteral("path"), rootRelative(path)},
                               {QStringLiteral("password"), m_passwords.forPath(path)}};
        const Reply reply = co_await send("POST", QStringLiteral("/api/fs/get"), body);
        co_return reply.ok();
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<bool> AlistApi::uploadFile(QString localPath, QString remoteDir, QString name, ProgressFn onProgress,
                                       CancelToken *cancelToken, bool replace)
{
    // Without replace, the upload goes straight to the final name with overwrite off.
    if (!replace)
        co_return co_await uploadRenewing(localPath, remoteDir, name, onProgress, cancelToken, false);
    // The old file stays untouched until the new bytes are whole on the server. The temporary
    // name is this upload's own (another replacement of the same name may run at once), and is
    // never put over anything.
    const QString temporary = RemotePaths::replacementName(name);
    const QString temporaryPath = RemotePaths::child(remoteDir, temporary);
    // Noted before a byte goes: a crash from here on leaves a name the next sign-in removes.
    const std::shared_ptr<ReplacementJournal> journal = m_journal;
    if (journal)
        journal->add(temporaryPath);
    std::exception_ptr failure;
    bool sent = false;
    // ours tells whether the temporary name is this upload's to delete.
    bool ours = true;
    try {
        sent = co_await uploadRenewing(localPath, remoteDir, temporary, onProgress, cancelToken, false);
        // Only after every byte has arrived under the temporary name is it renamed over the old
        // file.
        if (sent)
            co_await rename(temporaryPath, name, true);
    } catch (const NameTakenError &) {
        ours = false; // not this upload's file: left alone
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    bool left = false;
    // After a failure or an upload that returned false, the temporary file is removed unless the
    // name belonged to someone else. left is true when that removal failed.
    if ((failure || !sent) && ours)
        left = !co_await dropReplacement(remoteDir, temporary);
    // The journal keeps the name only while the file may still exist on the server.
    if (journal && !left)
        journal->remove(temporaryPath);
    if (failure)
        std::rethrow_exception(failure);
    co_return sent;
}

// Logs and returns false instead of throwing, so cleanup never hides the upload's own error.
QCoro::Task<bool> AlistApi::dropReplacement(QString remoteDir, QString temporary)
{
    try {
        const QStringList names{temporary};
        co_await remove(remoteDir, names);
        co_return true;
    } catch (const std::exception &error) {
        CrashLog::write(
            QStringLiteral("UP"),
            QStringLiteral("临时文件未能删除 %1：%2").arg(RemotePaths::child(remoteDir, temporary), errorText(error)));
    }
    co_return false;
}

QCoro::Task<bool> AlistApi::uploadRenewing(QString localPath, QString remoteDir, QString name, ProgressFn onProgress,
                                           CancelToken *cancelToken, bool overwrite)
{
    // A refused token is renewed and the same upload sent again from its first byte; the
    // transfer sees one slower run, not a failure.
    // An upload in pieces may outlive several renewals (each restart of the server forgets the
    // token), but not many in a row.
    constexpr int kMostRenewals = 5;
    int renewals = 0;
    // repeated is false only on the first attempt.
    for (bool repeated = false;; repeated = true) {
        // The generation before each attempt lets renewToken skip the login when another request
        // has renewed the token meanwhile.
        const quint64 generation = m_tokenGeneration;
        QString refusal;
        bool acceptedBefore = false;
        try {
            FileUpload upload(*this,
                              FileUpload::Request{localPath, remoteDir, name, onProgress, cancelToken, overwrite});
            co_return co_await upload.run();
        } catch (const TokenRefused &error) {
            refusal = error.text();
            acceptedBefore = error.acceptedBefore();
        }
        // Before login has finished no renewal is possible, and the upload reports false.
        if (!m_renewable)
            co_return false;
        // A retry refused before the server ever accepted a piece means the new token fails too.
        // More than five renewals also ends the session: refusals after accepted pieces may renew
        // five times, and the sixth refusal calls loseSession, which throws.
        if ((repeated && !acceptedBefore) || ++renewals > kMostRenewals)
            loseSession(QStringLiteral("上传再次拒绝了新令牌：%1").arg(refusal));
        CrashLog::write(kAuthTag, QStringLiteral("/api/fs/put 拒绝了令牌：%1").arg(refusal));
        co_await renewToken(generation);
    }
}

std::optional<QString> AlistApi::thumbUrl(const FileItem &item) const
{
    if (item.thumb().isEmpty())
        return std::nullopt;
    // A thumbnail starting with http is used as given; any other is joined to the server address.
    // Size 2048 adds "#v=2048-" followed by the modified text, but only when no fragment is
    // present and the size or modified time is known.
    QString url = item.thumb().startsWith(QStringLiteral("http")) ? item.thumb() : m_config.baseUrl + item.thumb();
    // The file's version rides in the fragment, which is never sent: a file replaced under the
    // same address gets a fresh picture instead of the one cached for the old content.
    if (!url.contains(u'#') && (item.size() > 0 || !item.modified().isEmpty()))
        url += QStringLiteral("#v=%1-%2").arg(item.size()).arg(item.modified());
    return url;
}
