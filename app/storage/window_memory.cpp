/*
 * Remembers UI state in a PreferenceStore held by a process-wide shared_ptr: window size, last and
 * recent folders, view mode, and per-account move targets. WindowMemory reads and
 * WindowMemoryStore writes, and both go through store(). Until init() has run, or after detach(),
 * every read returns its default and every write does nothing. Sizes and lists are kept as compact
 * JSON text under one key each and parsed again on every read.
 */
#include "storage/window_memory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr char kWindowSize[] = "mem.windowSize";
constexpr char kLastPath[] = "mem.lastPath";
constexpr char kViewMode[] = "mem.viewMode";
constexpr char kRecentPaths[] = "mem.recentPaths";
constexpr char kRecentTargets[] = "mem.recentTargets";

std::shared_ptr<PreferenceStore> &processStore()
{
    static std::shared_ptr<PreferenceStore> store;
    return store;
}

// Returns none when there is no store, the key is absent or the text is not valid JSON, so callers
// treat all three as nothing remembered.
std::optional<QJsonDocument> parseStored(const QString &key)
{
    PreferenceStore *prefs = WindowMemoryStore::store();
    if (!prefs)
        return std::nullopt;
    const auto raw = prefs->text(key);
    if (!raw)
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(raw->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

} // namespace

std::optional<QSize> WindowMemory::windowSize()
{
    const auto document = parseStored(kWindowSize);
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonObject object = document->object();
    const QJsonValue w = object.value(QStringLiteral("w"));
    const QJsonValue h = object.value(QStringLiteral("h"));
    if (!w.isDouble() || !h.isDouble())
        return std::nullopt;
    // Sizes below 600 × 400 are rejected, not enlarged; {"w":1200.4,"h":800} gives 1200 × 800.
    if (w.toDouble() < 600 || h.toDouble() < 400)
        return std::nullopt;
    return QSize(qRound(w.toDouble()), qRound(h.toDouble()));
}

QString WindowMemory::lastPath()
{
    PreferenceStore *prefs = WindowMemoryStore::store();
    // "/" is the default both without a store and without a saved path.
    return prefs ? prefs->text(kLastPath).value_or(QStringLiteral("/")) : QStringLiteral("/");
}

std::optional<QString> WindowMemory::viewMode()
{
    PreferenceStore *prefs = WindowMemoryStore::store();
    return prefs ? prefs->text(kViewMode) : std::nullopt;
}

QStringList WindowMemory::recentPaths()
{
    const auto document = parseStored(kRecentPaths);
    if (!document || !document->isArray())
        return {};
    QStringList paths;
    for (const QJsonValue &value : document->array()) {
        // A single non-string entry discards the whole list, whereas recentTargets skips bad
        // entries one by one.
        if (!value.isString())
            return {};
        paths.append(value.toString());
    }
    return paths;
}

QStringList WindowMemory::recentTargets(const QString &account)
{
    const auto document = parseStored(kRecentTargets);
    if (!document || !document->isObject())
        return {};
    QStringList paths;
    for (const QJsonValue &value : document->object().value(account).toArray()) {
        // Only entries that start with '/' are kept.
        if (value.isString() && value.toString().startsWith(u'/'))
            paths.append(value.toString());
    }
    return paths;
}

QString WindowMemory::accountKey(const QString &baseUrl, const QString &username)
{
    // "bob" on "srv" gives "bob@srv"; the order and separator differ from
    // FolderPasswordStore::accountOf, so the two keys cannot stand in for each other.
    return username + u'@' + baseUrl;
}

QCoro::Task<> WindowMemoryStore::init(std::shared_ptr<PreferenceStore> prefs)
{
    processStore() = std::move(prefs);
    co_return;
}

void WindowMemoryStore::detach()
{
    processStore().reset();
}

PreferenceStore *WindowMemoryStore::store()
{
    return processStore().get();
}

QCoro::Task<> WindowMemoryStore::savePath(QString path)
{
    PreferenceStore *prefs = store();
    if (!prefs)
        co_return;
    prefs->setText(kLastPath, path);
    // The root is saved as the last path but never added to the recent list.
    if (path == u"/")
        co_return;
    QStringList recent = WindowMemory::recentPaths();
    // Removing and then prepending moves a revisited folder to the front; the list is then cut to
    // kMaxRecentPaths (8).
    recent.removeOne(path);
    recent.prepend(path);
    while (recent.size() > kMaxRecentPaths)
        recent.removeLast();
    prefs->setText(kRecentPaths,
                   QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(recent)).toJson(QJsonDocument::Compact)));
}

QCoro::Task<> WindowMemoryStore::saveViewMode(QString mode)
{
    if (PreferenceStore *prefs = store())
        prefs->setText(kViewMode, mode);
    co_return;
}

void WindowMemoryStore::saveTarget(const QString &account, const QString &path)
{
    PreferenceStore *prefs = store();
    if (!prefs)
        return;
    QStringList recent = WindowMemory::recentTargets(account);
    // Every copy of path is removed before it goes to the front, and the list is then cut to
    // kMaxRecentTargets (5).
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kMaxRecentTargets)
        recent.removeLast();
    // The whole stored object is read again so that other accounts' targets survive the rewrite;
    // if the stored text is damaged, writing starts from an empty object.
    const auto document = parseStored(kRecentTargets);
    QJsonObject accounts = document && document->isObject() ? document->object() : QJsonObject();
    accounts.insert(account, QJsonArray::fromStringList(recent));
    prefs->setText(kRecentTargets, QString::fromUtf8(QJsonDocument(accounts).toJson(QJsonDocument::Compact)));
}
