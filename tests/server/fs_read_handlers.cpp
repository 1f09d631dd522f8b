#include "api_common.h"
#include "handlers.h"
#include "wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace qovtest::detail {

namespace {

constexpr qint64 kMaxInt = std::numeric_limits<qint64>::max();

// Go's int arithmetic wraps; the real paging code relies on it (and panics on a negative start).
qint64 wrappingMultiply(qint64 a, qint64 b)
{
    return qint64(quint64(a) * quint64(b));
}

QString providerOf(const Exchange &ex, const QString &absPath)
{
    if (ex.core.isOpenList())
        return QStringLiteral("unknown");
    return ex.core.storages.locate(absPath) ? QStringLiteral("Local") : QStringLiteral("unknown");
}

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
        wire::appendJsonObject(out, objectFields(ex, objs.at(i), ObjView::ListItem));
    }
    out += ']';
    return out;
}

} // namespace

void handleFsList(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    const auto bound = bindRequest(ex, "ListReq",
        {{"path", "path", FieldType::String}, {"password", "password", FieldType::String},
            {"page", "page", FieldType::Int}, {"per_page", "per_page", FieldType::Int},
            {"refresh", "Refresh", FieldType::Bool}});
    if (!bound)
        return;
    const auto path = joinUserPath(ex, *user, bound->string("path"));
    if (!path)
        return;
    if (bound->boolean("refresh") && !user->can(perm::kWrite)) {
        ex.replyError(403, QStringLiteral("Refresh without permission"));
        return;
    }
    const auto listed = listObjs(ex.core.storages, *path);
    if (!listed.value) {
        ex.replyError(500, listed.error);
        return;
    }
    const QList<Obj> &objs = *listed.value;
    qint64 total = objs.size();
    qint64 page = std::max<qint64>(1, bound->integer("page"));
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
        const qint64 start = wrappingMultiply(page - 1, size);
        if (start >= 0 && start < total)
            shown = objs.mid(start, size);
    } else {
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

    QJsonObject data {{"total", total}, {"readme", ""}, {"header", ""},
        {"write", ex.core.isOpenList() || user->can(perm::kWrite)},
        {"provider", providerOf(ex, *path)}};
    if (ex.core.isAlistNew()) {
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
    text.insert(1, "\"content\":" + objectsText(ex, shown) + ',');
    ex.replyDataText(text);
}

void handleFsGet(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    const auto bound = bindRequest(ex, "FsGetReq",
        {{"path", "path", FieldType::String}, {"password", "password", FieldType::String}});
    if (!bound)
        return;
    const auto path = joinUserPath(ex, *user, bound->string("path"));
    if (!path)
        return;
    const auto found = getObj(ex.core.storages, *path);
    if (!found.value) {
        ex.replyError(500, found.error);
        return;
    }
    const Obj &obj = *found.value;

    QString rawUrl;
    if (!obj.entry.isDir) {
        if (obj.storage && !obj.storage->options.fixedLink.isEmpty())
            rawUrl = obj.storage->options.fixedLink;
        else if (obj.storage && obj.storage->options.redirectDav)
            rawUrl = ex.core.redirectLink(*path);
        else
            rawUrl = ex.apiUrl() + QStringLiteral("/p") + wire::encodePath(*path)
                + QStringLiteral("?sign=") + ex.core.sign(*path);
    }

    // Siblings whose names start with this one's name without its extension (subtitles...).
    QList<Obj> related;
    const auto siblings = listObjs(ex.core.storages, parentPath(*path));
    if (siblings.value) {
        const QString name = obj.entry.name;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot < 0 ? name : name.left(dot);
        for (const Obj &sibling : *siblings.value) {
            if (sibling.entry.name != name && sibling.entry.name.startsWith(stem))
                related.append(sibling);
        }
    }

    QJsonObject data = objectJson(ex, obj, ObjView::GetResult);
    data.insert("raw_url", rawUrl);
    data.insert("readme", "");
    data.insert("header", "");
    // The provider of the storage at the path, even when the object is a mount folder.
    data.insert("provider",
        ex.core.storages.locate(*path) ? QStringLiteral("Local") : QStringLiteral("unknown"));
    data.insert("related", objectsJson(ex, related));
    if (ex.core.isAlistNew())
        data.insert("web_proxy", false);
    ex.replyData(data);
}

void handleFsLink(Exchange &ex)
{
    const auto user = requireUser(ex);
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
    QJsonObject link {{"header", QJsonValue::Null}, {"Expiration", QJsonValue::Null},
        {"concurrency", 0}, {"part_size", 0}};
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
        link.insert("url",
            ex.apiUrl() + QStringLiteral("/p") + wire::encodePath(rawPath)
                + QStringLiteral("?d&sign=") + ex.core.sign(rawPath));
    }
    if (ex.core.isOpenList())
        link.insert("content_length", contentLength);
    ex.replyData(link);
}

} // namespace qovtest::detail
