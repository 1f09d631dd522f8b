/*
 * Answers the read-only fs requests: list, get, search and link. Each reply follows the profile
 * the core runs as, whether Classic, newer AList or OpenList, in its paging rules, its field sets
 * and its null-versus-empty choices. Listing takes a folder's entries from the listing cache when
 * its storage enables one. It then pages them by profile and writes the entry array as text
 * straight into the reply. Get builds one object with a raw URL and its related siblings. Search
 * walks search pages and filters each result by base path and meta. Link gives admins a download
 * link for a path.
 */
#include "api_common.h"
#include "handlers.h"
#include "wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace qovtest::detail {

namespace {

// Stands for "no limit" when the old paging gets a per_page below 1.
constexpr qint64 kMaxInt = std::numeric_limits<qint64>::max();

// Go's int arithmetic wraps; the real paging code relies on it (and panics on a negative start).
qint64 wrappingMultiply(qint64 a, qint64 b)
{
    // The multiply is done in unsigned arithmetic so it wraps instead of overflowing a signed
    // value. For example, 2^62 × 2 becomes INT64_MIN, and 2^62 × 4 becomes 0.
    return qint64(quint64(a) * quint64(b));
}

// OpenList always reports "unknown". The other profiles report "Local" whenever the path falls
// inside a storage.
QString providerOf(const Exchange &ex, const QString &absPath)
{
    if (ex.core.isOpenList())
        return QStringLiteral("unknown");
    return ex.core.storages.locate(absPath) ? QStringLiteral("Local") : QStringLiteral("unknown");
}

// An empty list becomes JSON null rather than [].
QJsonValue objectsJson(const Exchange &ex, const QList<Obj> &objs)
{
    if (objs.isEmpty())
        return QJsonValue::Null; // a nil slice in Go
    QJsonArray array;
    for (const Obj &obj : objs)
        array.append(objectJson(ex, obj, ObjView::ListItem));
    return array;
}

// The entries written as text at once: a listing can hold thousands, and building them as a
// QJsonArray first costs several times more. The same text QJsonDocument would write.
QByteArray objectsText(const Exchange &ex, const QList<Obj> &objs)
{
    if (objs.isEmpty())
        return "null"; // a nil slice in Go
    QByteArray out;
    out.reserve(objs.size() * 320);
    out += '[';
    for (qsizetype i = 0; i < objs.size(); ++i) {
        if (i > 0)
            out += ',';
        // Each entry uses the same fields and view as objectsJson, so both forms describe an
        // object identically.
        wire::appendJsonObject(out, objectFields(ex, objs.at(i), ObjView::ListItem));
    }
    out += ']';
    return out;
}

QString noAccess()
{
    return QStringLiteral("password is incorrect or you have no permission");
}

// The folder's entries; from the cache when its storage keeps one and no refresh is asked for.
FsResult<QList<Obj>> listFolder(Exchange &ex, const QString &absPath, bool refresh)
{
    // With no storage, or with caching off, every call lists the disk directly.
    const auto location = ex.core.storages.locate(absPath);
    if (!location || !location->storage.options.listingCache)
        return listObjs(ex.core.storages, absPath);
    if (!refresh) {
        if (auto kept = ex.core.listings.find(absPath))
            return {std::move(kept), {}};
    }
    // The generation is read before listing, so the kept entries are tagged with the state of the
    // listings as it was when this read began.
    const quint64 generation = ex.core.listings.generation();
    auto listed = listObjs(ex.core.storages, absPath);
    // A failed listing is never kept in the cache.
    if (listed.value)
        ex.core.listings.keep(absPath, *listed.value, generation);
    return listed;
}

// Search results carry only a name, a parent, a size and a type derived from the name. They are
// never statted on disk.
QJsonObject searchItem(const SearchNode &node)
{
    return QJsonObject{{"parent", node.parent},
                       {"name", node.name},
                       {"is_dir", node.isDir},
                       {"size", node.size},
                       {"type", wire::fileType(node.name, node.isDir)}};
}

} // namespace

void handleFsList(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    const auto bound = bindRequest(ex, "ListReq",
                                   {{"path", "path", FieldType::String},
                                    {"password", "password", FieldType::String},
                                    {"page", "page", FieldType::Int},
                                    {"per_page", "per_page", FieldType::Int},
                                    {"refresh", "Refresh", FieldType::Bool}});
    if (!bound)
        return;
    const auto path = joinUserPath(ex, *user, bound->string("path"));
    if (!path)
        return;
    const auto meta = ex.core.metas.nearest(*path);
    if (!canAccess(*user, meta, *path, bound->string("password"))) {
        ex.replyError(403, noAccess());
        return;
    }
    // Forcing a refresh needs write permission, even when read access was granted.
    if (bound->boolean("refresh") && !user->can(perm::kWrite)) {
        ex.replyError(403, QStringLiteral("Refresh without permission"));
        return;
    }
    const auto listed = listFolder(ex, *path, bound->boolean("refresh"));
    if (!listed.value) {
        ex.replyError(500, listed.error);
        return;
    }
    const QList<Obj> &objs = *listed.value;
    qint64 total = objs.size();
    qint64 page = std::max<qint64>(1, bound->integer("page"));
    // With this fault, every request returns the first page while claiming the injected total, so
    // a client that pages by total keeps getting the same entries.
    if (ex.faults.repeatPageTotal) {
        page = 1;
        total = *ex.faults.repeatPageTotal;
    }
    qint64 perPage = bound->integer("per_page");
    QList<Obj> shown;
    if (ex.core.isAlistNew()) {
        // v3.61+: 0 means 200, a negative value means all, 500 at most.
        perPage = perPage == 0 ? 200 : (perPage < 0 ? -1 : std::min<qint64>(perPage, 500));
        const qint64 size = perPage < 0 ? total : perPage;
        // For example, page 3 with per_page 50 gives start 100 and shows entries 100 to 149. A
        // start beyond the total, or one that wrapped negative, yields empty content rather than
        // an error.
        const qint64 start = wrappingMultiply(page - 1, size);
        if (start >= 0 && start < total)
            shown = objs.mid(start, size);
    } else {
        // Here a per_page below 1 means everything on one page. Page 2 then gives start kMaxInt,
        // which shows nothing. Page 3 wraps to -2 and gets the empty 500.
        if (perPage < 1)
            perPage = kMaxInt;
        const qint64 start = wrappingMultiply(page - 1, perPage);
        if (start < 0) {
            ex.replyEmpty(500); // slice bounds out of range: gin's recovery answers an empty 500
            return;
        }
        if (start < total)
            shown = objs.mid(start, std::min(perPage, total - start));
    }

    QJsonObject data{{"total", total},
                     {"readme", readmeOf(meta, *path)},
                     {"header", headerOf(meta, *path)},
                     {"write", ex.core.isOpenList() || user->can(perm::kWrite)},
                     {"provider", providerOf(ex, *path)}};
    if (ex.core.isAlistNew()) {
        // The page count rounds up, so a total of 450 with per_page 200 gives 3 pages, and
        // has_more is true on page 2. Listing everything counts as one page, or zero pages when
        // there are no entries.
        const qint64 pages = perPage < 0 ? (total > 0 ? 1 : 0) : (total + perPage - 1) / perPage;
        data.insert("filtered_total", total);
        data.insert("page", page);
        data.insert("per_page", perPage);
        data.insert("pages_total", pages);
        data.insert("has_more", page < pages);
    }
    if (ex.core.isOpenList())
        data.insert("write_content_bypass", false);
    // "content" sorts before the other names, where QJsonObject would write it.
    QByteArray text = QJsonDocument(data).toJson(QJsonDocument::Compact);
    // The text is spliced in at offset 1, just after the opening brace. This is valid because data
    // always holds at least its five fields, so a comma is always needed.
    text.insert(1, "\"content\":" + objectsText(ex, shown) + ',');
    ex.replyDataText(text);
}

void handleFsGet(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    const auto bound =
        bindRequest(ex, "FsGetReq", {{"path", "path", FieldType::String}, {"password", "password", FieldType::String}});
    if (!bound)
        return;
    const auto path = joinUserPath(ex, *user, bound->string("path"));
    if (!path)
        return;
    const auto meta = ex.core.metas.nearest(*path);
    if (!canAccess(*user, meta, *path, bound->string("password"))) {
        ex.replyError(403, noAccess());
        return;
    }
    const auto found = getObj(ex.core.storages, *path);
    if (!found.value) {
        ex.replyError(500, found.error);
        return;
    }
    const Obj &obj = *found.value;

    QString rawUrl;
    // Only files get a raw_url; folders get an empty string. A fixed link wins over a redirect,
    // and the signed /p proxy URL is the fallback.
    if (!obj.entry.isDir) {
        if (obj.storage && !obj.storage->options.fixedLink.isEmpty())
            rawUrl = obj.storage->options.fixedLink;
        else if (obj.storage && obj.storage->options.redirectDav)
            rawUrl = ex.core.redirectLink(*path);
        else
            rawUrl = ex.apiUrl() + QStringLiteral("/p") + wire::encodePath(*path) + QStringLiteral("?sign=")
                   + ex.core.sign(*path);
    }

    // Siblings whose names start with this one's name without its extension (subtitles...).
    QList<Obj> related;
    // A failed sibling listing leaves related empty instead of failing the request.
    const auto siblings = listObjs(ex.core.storages, parentPath(*path));
    if (siblings.value) {
        const QString name = obj.entry.name;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The match is a plain prefix test. For "movie.mkv" the stem is "movie", which matches
        // both "movie.srt" and "movie2.mp4". A name without a dot uses itself whole as the stem.
        const QString stem = dot < 0 ? name : name.left(dot);
        for (const Obj &sibling : *siblings.value) {
            if (sibling.entry.name != name && sibling.entry.name.startsWith(stem))
                related.append(sibling);
        }
    }

    QJsonObject data = objectJson(ex, obj, ObjView::GetResult);
    data.insert("raw_url", rawUrl);
    data.insert("readme", readmeOf(meta, *path));
    data.insert("header", headerOf(meta, *path));
    // The provider of the storage at the path, even when the object is a mount folder.
    data.insert("provider", ex.core.storages.locate(*path) ? QStringLiteral("Local") : QStringLiteral("unknown"));
    data.insert("related", objectsJson(ex, related));
    if (ex.core.isAlistNew())
        data.insert("web_proxy", false);
    ex.replyData(data);
}

void handleFsSearch(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    if (ex.core.search.isOff()) {
        ex.replyError(500, QStringLiteral("search not available"));
        return;
    }
    const auto bound = bindRequest(ex, "SearchReq",
                                   {{"parent", "Parent", FieldType::String},
                                    {"keywords", "Keywords", FieldType::String},
                                    {"scope", "Scope", FieldType::Int},
                                    {"page", "page", FieldType::Int},
                                    {"per_page", "per_page", FieldType::Int},
                                    {"password", "Password", FieldType::String}});
    if (!bound)
        return;
    const QString parent = bound->string("parent");
    // The parent is checked as sent, before it is joined onto the user's base path.
    if (isRelativeEscape(parent, ex.core.profile)) {
        ex.replyError(400, relativePathMessage(ex.core.profile));
        return;
    }
    SearchQuery query;
    query.parent = user->joinPath(parent);
    query.keywords = bound->string("keywords");
    query.scope = bound->integer("scope");
    query.page = bound->integer("page");
    query.perPage = bound->integer("per_page");
    // Unlike listing, search refuses page or per_page values below 1 instead of clamping them.
    if (query.page < 1) {
        ex.replyError(400, QStringLiteral("page can't < 1"));
        return;
    }
    if (query.perPage < 1) {
        ex.replyError(400, QStringLiteral("per_page can't < 1"));
        return;
    }

    // Results are dropped silently: outside the base path (a plain prefix test) or refused by
    // the meta nearest to their parent folder.
    const QString password = bound->string("password");
    const auto visible = [&](const SearchNode &node) {
        return node.parent.startsWith(user->basePath)
            && canAccess(*user, ex.core.metas.nearest(node.parent), childPath(node.parent, node.name), password);
    };
    QJsonArray content;
    qint64 total = 0;
    if (ex.core.isAlistNew()) {
        // v3.63 reads on from the asked page until a page's worth of results is shown, and
        // counts only those.
        while (content.size() < query.perPage) {
            const SearchPage page = ex.core.search.search(query);
            if (page.nodes.isEmpty())
                break;
            for (const SearchNode &node : page.nodes) {
                if (!visible(node))
                    continue;
                content.append(searchItem(node));
                if (content.size() >= query.perPage)
                    break;
            }
            // Reads on to the next page until enough visible results are collected or a page comes
            // back empty. For example, with per_page 10 and only 4 visible results on the first
            // page, the following pages fill in the remaining 6.
            ++query.page;
        }
        total = content.size();
    } else {
        const SearchPage page = ex.core.search.search(query);
        for (const SearchNode &node : page.nodes) {
            if (visible(node))
                content.append(searchItem(node));
        }
        total = page.total; // every match, before the filter
    }
    ex.replyData(QJsonObject{{"content", content}, {"total", total}});
}

void handleFsLink(Exchange &ex)
{
    const auto user = requireUser(ex);
    // Only an admin may request a link.
    if (!user || !requireAdmin(ex, *user))
        return;
    const auto bound = bindRequest(ex, "MkdirOrLinkReq",
                                   {{"path", "path", FieldType::String}, {"password", "password", FieldType::String}});
    if (!bound)
        return;
    // Always a full path: the base path is not joined, and the sign covers the text as sent.
    const QString rawPath = bound->string("path");
    const auto location = ex.core.storages.locate(cleanPath(rawPath));
    if (!location) {
        ex.replyError(500, storageNotFound(cleanPath(rawPath)));
        return;
    }
    QJsonObject link{
        {"header", QJsonValue::Null}, {"Expiration", QJsonValue::Null}, {"concurrency", 0}, {"part_size", 0}};
    // Stays 0 except in the redirect branch, the one branch that looks up the object and learns
    // its size.
    qint64 contentLength = 0;
    if (!location->storage.options.fixedLink.isEmpty()) {
        link.insert("url", location->storage.options.fixedLink);
    } else if (location->storage.options.redirectDav) {
        const auto found = getObj(ex.core.storages, cleanPath(rawPath));
        if (!found.value) {
            ex.replyError(500, QStringLiteral("failed get link: ") + found.error);
            return;
        }
        link.insert("url", ex.core.redirectLink(cleanPath(rawPath)));
        contentLength = found.value->entry.size;
    } else {
        // The "d" flag marks this proxy URL as a download, unlike the one in fs get.
        link.insert("url", ex.apiUrl() + QStringLiteral("/p") + wire::encodePath(rawPath) + QStringLiteral("?d&sign=")
                               + ex.core.sign(rawPath));
    }
    // Only OpenList includes content_length in the link.
    if (ex.core.isOpenList())
        link.insert("content_length", contentLength);
    ex.replyData(link);
}

} // namespace qovtest::detail
