/*
 * Answers WebDAV requests under "/dav" in three steps: davIdentity authenticates and checks
 * permissions, davTarget maps the request path into the user's base path, and a per-method handler
 * runs. OPTIONS, PUT and DELETE have their own handlers; every other method goes to davGetOrHead.
 * A step that fails writes the reply itself and returns nullopt, so handleDav only returns. Writes
 * go through ListingChange, which empties the shared listing cache when it goes out of scope.
 */
#include "api_common.h"
#include "handlers.h"
#include "wire_format.h"

namespace qovtest::detail {

namespace {

// x/net/webdav answers its own errors with the status text as the body.
void davStatus(Exchange &ex, int status)
{
    // A 204 carries no body; every other status sends its status text.
    ex.replyBody(status, status == 204 ? QByteArray() : QByteArray(statusText(status)), "text/plain; charset=utf-8");
}

struct Basic
{
    QString name;
    QString password;
};

// Needs the exact "Basic " prefix and strict base64. The split is at the first colon, so "u:pa:ss"
// gives name "u" and password "pa:ss".
std::optional<Basic> basicCredentials(const QByteArray &authorization)
{
    if (!authorization.startsWith("Basic "))
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(authorization.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &text = decoded.decoded;
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    return Basic{QString::fromUtf8(text.left(colon)), QString::fromUtf8(text.mid(colon + 1))};
}

// The WebDAVAuth middleware. nullopt: the reply is already set. A guest (OPTIONS only) is a
// User with id 0 and base "/".
std::optional<User> davIdentity(Exchange &ex)
{
    const bool options = ex.req.method == "OPTIONS";
    const QByteArray authorization = ex.header("Authorization");
    UserStore &users = ex.core.users;
    const QString ip = ex.clientIp();
    const User guest;
    std::optional<User> user;
    if (const auto basic = basicCredentials(authorization)) {
        // The lockout is checked only for Basic credentials, before the user lookup, and only when
        // isOpenList() holds.
        if (ex.core.isOpenList() && users.isLockedOut(ip)) {
            ex.replyEmpty(429);
            return std::nullopt;
        }
        user = users.find(basic->name);
        if (!user || user->password != basic->password) {
            if (ex.core.isOpenList())
                users.recordFailure(ip);
            // OPTIONS with wrong credentials falls back to the guest instead of failing.
            if (options)
                return guest;
            ex.replyEmpty(401); // wrong credentials: no challenge
            return std::nullopt;
        }
        if (ex.core.isOpenList())
            users.clearFailures(ip);
    } else if (authorization == "Bearer " + ex.core.siteToken.toUtf8() && users.firstAdmin()) {
        user = users.firstAdmin();
    } else {
        if (options)
            return guest;
        ex.setHeader("WWW-Authenticate", ex.core.isOpenList() ? R"(Basic realm="openlist")" : R"(Basic realm="alist")");
        ex.replyEmpty(401);
        return std::nullopt;
    }
    // OPTIONS skips the permission check, even for a disabled user.
    if (options)
        return user;
    // Every method needs read; PUT adds manage and write, DELETE adds manage and remove.
    int needed = perm::kWebdavRead;
    if (ex.req.method == "PUT")
        needed |= perm::kWebdavManage | perm::kWrite;
    else if (ex.req.method == "DELETE")
        needed |= perm::kWebdavManage | perm::kRemove;
    if (user->disabled || !user->can(needed)) {
        ex.replyEmpty(403);
        return std::nullopt;
    }
    return user;
}

std::optional<QString> davTarget(Exchange &ex, const User &user)
{
    // A bare "/dav" leaves an empty string, which becomes the root.
    QString requested = ex.path().mid(4); // after "/dav"
    if (requested.isEmpty())
        requested = QStringLiteral("/");
    if (isRelativeEscape(requested, ex.core.profile)) {
        davStatus(ex, 403);
        return std::nullopt;
    }
    // Newest AList strips a base path the client already put in front (upstream PR 9619).
    const QString base = user.basePath;
    const QString clean = cleanPath(requested);
    // Example: base "/home", request "/dav/home/x"; clean "/home/x" becomes "/x", which joinPath
    // maps to "/home/x" rather than "/home/home/x".
    if (ex.core.isAlistNew() && base != QLatin1String("/") && (clean == base || isInside(clean, base))) {
        requested = clean.mid(base.size());
    }
    return user.joinPath(requested);
}

void davOptions(Exchange &ex, const QString &path)
{
    // Used when the path does not resolve: only the methods that can create something.
    QByteArray allow = "OPTIONS, LOCK, PUT, MKCOL";
    if (const auto found = getObj(ex.core.storages, path); found.value) {
        allow = found.value->entry.isDir
                  ? "OPTIONS, LOCK, DELETE, PROPPATCH, COPY, MOVE, UNLOCK, PROPFIND"
                  : "OPTIONS, LOCK, GET, HEAD, POST, DELETE, PROPPATCH, COPY, MOVE, UNLOCK, PROPFIND, "
                    "PUT";
    }
    ex.setHeader("Allow", allow);
    ex.setHeader("DAV", "1, 2");
    ex.setHeader("MS-Author-Via", "DAV");
    ex.replyEmpty(200);
}

void davGetOrHead(Exchange &ex, const QString &path)
{
    const auto found = getObj(ex.core.storages, path);
    if (!found.value) {
        davStatus(ex, 404);
        return;
    }
    const Obj &obj = *found.value;
    // The status is set directly with no body; Content-Length and the marker header are all the
    // reply holds.
    if (ex.isHead() && !ex.core.isOpenList()) {
        // AList answers HEAD from the listing: the size and nothing else, never redirected.
        ex.setHeader("Content-Length", QByteArray::number(obj.entry.size));
        ex.setHeader(kBareHeadMarker, "1");
        ex.res.status = 200;
        return;
    }
    // A folder: HEAD gets the directory type, GET gets 405.
    if (obj.entry.isDir) {
        if (ex.isHead()) {
            ex.replyBody(200, {}, "httpd/unix-directory");
            return;
        }
        davStatus(ex, 405);
        return;
    }
    // Redirects only for objects in a storage with redirectDav; virtual folders have no storage.
    if (obj.storage && obj.storage->options.redirectDav) {
        ex.replyRedirect(ex.core.redirectLink(path));
        return;
    }
    serveEntry(ex, obj.entry);
}

void davDelete(Exchange &ex, const QString &path)
{
    const auto location = ex.core.storages.locate(path);
    if (!location || !statEntry(location->localPath)) {
        davStatus(ex, 404);
        return;
    }
    std::error_code ec;
    // Created after the 404 check, so each later return, failed removals included, clears the
    // listing cache.
    const ListingChange change(ex.core.listings);
    // A storage root is never removed. remove_all returning 0 (nothing removed) or setting ec also
    // answers 405.
    if (location->isStorageRoot() || !std::filesystem::remove_all(toFsPath(location->localPath), ec) || ec) {
        davStatus(ex, 405);
        return;
    }
    davStatus(ex, 204);
}

void davPut(Exchange &ex, const QString &path)
{
    bool timeOk = false;
    // X-OC-Mtime is in seconds and is stored in milliseconds; a missing or non-numeric header
    // passes 0.
    const qint64 seconds = ex.header("X-OC-Mtime").toLongLong(&timeOk);
    const StoreResult stored = storeUpload(ex, path, timeOk ? seconds * 1000 : 0);
    if (!stored.error.isEmpty()) {
        davStatus(ex, stored.storageMissing ? 404 : 405);
        return;
    }
    const auto entry = statEntry(ex.core.storages.locate(path)->localPath);
    // Hex mtimeNanos followed directly by hex size, with no separator. Example: nanos 255, size 16
    // gives "ff10" in quotes; with no entry it is "00".
    ex.setHeader("Etag", '"' + QByteArray::number(entry ? entry->mtimeNanos : 0, 16)
                             + QByteArray::number(entry ? entry->size : 0, 16) + '"');
    davStatus(ex, 201);
}

} // namespace

void handleDav(Exchange &ex)
{
    const auto user = davIdentity(ex);
    if (!user)
        return;
    const auto path = davTarget(ex, *user);
    if (!path)
        return;
    if (ex.req.method == "OPTIONS")
        davOptions(ex, *path);
    else if (ex.req.method == "PUT")
        davPut(ex, *path);
    else if (ex.req.method == "DELETE")
        davDelete(ex, *path);
    else
        davGetOrHead(ex, *path);
}

} // namespace qovtest::detail
