/*
 * Answers the signed download routes. handleDownload checks the sign against the site token,
 * resolves the path to a storage and an entry, and then serves a thumbnail, sends a redirect or
 * streams the file through serveContent. handleRedirected serves the target of such a redirect
 * after its own sign check. Error replies go through downloadError, so the two server flavours
 * differ only in the shape of their errors.
 */
#include "file_response.h"
#include "handlers.h"
#include "virtual_fs.h"
#include "wire_format.h"

namespace qovtest::detail {

namespace {

// AList answers /d/ and /p/ errors as JSON with HTTP 200; OpenList as an HTML page.
void downloadError(Exchange &ex, int code, const QString &message)
{
    if (ex.core.isOpenList())
        ex.replyBody(code, openListErrorPage(code, message), "text/html; charset=utf-8");
    else
        ex.replyError(code, message);
}

// /p/ on a storage that does not have to proxy serves only the proxy and text types.
bool proxyAllowed(const Storage &storage, const QString &name)
{
    if (!storage.options.redirectDav)
        return true;
    const QString ext = wire::extension(name);
    return ext == QLatin1String("m3u8") || ext == QLatin1String("url") || wire::fileType(name) == wire::kTypeText;
}

// Integer division truncates, so 2500000000 ns gives 2 s; the Etag and Last-Modified built from
// this value use whole seconds.
qint64 mtimeSeconds(const Entry &entry)
{
    return entry.mtimeNanos / 1000000000;
}

} // namespace

// The OpenList flag doubles as keepValidatorsOn416, so only OpenList keeps Etag and Last-Modified
// on a 416 reply.
void serveEntry(Exchange &ex, const Entry &entry)
{
    Content content;
    content.name = entry.name;
    content.size = entry.size;
    content.mtimeSeconds = mtimeSeconds(entry);
    content.localPath = entry.localPath;
    serveContent(ex, content, ex.core.isOpenList());
}

void handleDownload(Exchange &ex, bool proxyRoute)
{
    // mid(2) drops the two-character route prefix, so "/d/a/b.txt" leaves "/a/b.txt" for both the
    // sign check and the lookup.
    const QString path = cleanPath(ex.path().mid(2));
    QString sign = ex.query(QStringLiteral("sign"));
    if (sign.endsWith(QLatin1Char('/')))
        sign.chop(1);
    const wire::SignCheck check = wire::verifySign(ex.core.siteToken, path, sign);
    // The sign is checked before any lookup, so a bad sign yields 401 even for a path that does
    // not exist.
    if (check != wire::SignCheck::Ok) {
        downloadError(ex, 401, wire::signCheckMessage(check));
        return;
    }
    const auto location = ex.core.storages.locate(path);
    if (!location) {
        downloadError(ex, 500, storageNotFound(path));
        return;
    }
    const auto found = getObj(ex.core.storages, path);
    if (!found.value) {
        downloadError(ex, 500, QStringLiteral("failed get link: ") + found.error);
        return;
    }
    const Entry &entry = found.value->entry;
    if (entry.isDir) {
        downloadError(ex, 500, QStringLiteral("failed get link: not a file"));
        return;
    }
    const Storage &storage = location->storage;
    if (proxyRoute && !proxyAllowed(storage, entry.name)) {
        downloadError(ex, 403, QStringLiteral("proxy not allowed"));
        return;
    }

    // Thumbnails are only for /d/, only when the storage enables them, and never for a name whose
    // extension is svg.
    const bool wantsThumb = !proxyRoute && ex.query(QStringLiteral("type")) == QLatin1String("thumb")
                         && storage.options.thumbnails && wire::extension(entry.name) != QLatin1String("svg");
    if (wantsThumb) {
        QString error;
        const auto jpeg = ex.core.thumbnails.thumbnail(entry.localPath, wire::fileType(entry.name) == wire::kTypeVideo,
                                                       entry.mtimeNanos, entry.size, &error);
        if (!jpeg) {
            downloadError(ex, 500, error);
            return;
        }
        Content content;
        content.name = entry.name;
        content.size = jpeg->size();
        content.mtimeSeconds = mtimeSeconds(entry);
        content.data = *jpeg;
        content.contentType = "image/jpeg";
        serveContent(ex, content, ex.core.isOpenList());
        return;
    }
    // A /d/ request on a redirectDav storage gets a redirect instead of the bytes, while /p/
    // always falls through and serves them.
    if (!proxyRoute && storage.options.redirectDav) {
        ex.replyRedirect(ex.core.redirectLink(path));
        return;
    }
    serveEntry(ex, entry);
}

void handleRedirected(Exchange &ex)
{
    const QString path = cleanPath(ex.path().mid(2));
    // Unlike handleDownload, no trailing slash is stripped, a bad sign answers plain-text 403
    // instead of 401, and there is no storage lookup.
    const wire::SignCheck check = wire::verifySign(ex.core.siteToken, path, ex.query(QStringLiteral("sign")));
    if (check != wire::SignCheck::Ok) {
        ex.replyBody(403, wire::signCheckMessage(check).toUtf8(), "text/plain; charset=utf-8");
        return;
    }
    const auto found = getObj(ex.core.storages, path);
    // Missing entries, directories and virtual entries all look the same to the client: a
    // plain-text 404.
    if (!found.value || found.value->entry.isDir || found.value->isVirtual) {
        ex.replyBody(404, "Not Found", "text/plain; charset=utf-8");
        return;
    }
    serveEntry(ex, found.value->entry);
}

} // namespace qovtest::detail
