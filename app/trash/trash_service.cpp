#include "trash/trash_service.h"

#include "utils/remote_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

const QString TrashService::kRoot = QStringLiteral("/.qov-trash");
const QString TrashService::kIndexKey = QStringLiteral("trash.index");

namespace {

QString compactJson(const QJsonValue &value)
{
    // A lone value is encoded as the only element of an array, without the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Written in the index's key order p, n, s, d, t, then srv. Every value goes through the JSON
// encoder and the pieces are only concatenated: no text of a name is ever read as a format.
QString entryJson(const TrashEntry &entry)
{
    QString object = QStringLiteral("{\"p\":") + compactJson(entry.path)
                     + QStringLiteral(",\"n\":") + compactJson(entry.name)
                     + QStringLiteral(",\"s\":") + compactJson(QJsonValue(entry.size))
                     + QStringLiteral(",\"d\":") + compactJson(entry.isDir)
                     + QStringLiteral(",\"t\":") + compactJson(QJsonValue(entry.deletedAt));
    if (entry.server)
        object += QStringLiteral(",\"srv\":") + compactJson(*entry.server);
    return object + u'}';
}

std::optional<TrashEntry> entryFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue p = object.value(QStringLiteral("p"));
    const QJsonValue n = object.value(QStringLiteral("n"));
    const QJsonValue s = object.value(QStringLiteral("s"));
    const QJsonValue d = object.value(QStringLiteral("d"));
    const QJsonValue t = object.value(QStringLiteral("t"));
    const QJsonValue srv = object.value(QStringLiteral("srv"));
    if (!p.isString() || !n.isString() || !s.isDouble() || !d.isBool() || !t.isDouble())
        return std::nullopt;
    const double millis = std::trunc(t.toDouble());
    if (!std::isfinite(millis) || !QDateTime::fromMSecsSinceEpoch(qint64(millis)).isValid())
        return std::nullopt;
    if (!srv.isUndefined() && !srv.isString())
        return std::nullopt;
    // A name that is not one path element would reach outside its batch folder.
    if (!RemotePaths::isOneElement(n.toString()))
        return std::nullopt;
    TrashEntry entry{p.toString(), n.toString(), qint64(std::trunc(s.toDouble())), d.toBool(),
                     qint64(millis), std::nullopt};
    if (srv.isString())
        entry.server = srv.toString();
    return entry;
}

} // namespace

QString TrashEntry::batchFolder() const
{
    return TrashService::kRoot + u'/' + QString::number(deletedAt);
}

TrashService::TrashService(std::shared_ptr<AlistApi> api, std::shared_ptr<PreferenceStore> prefs,
                           QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_prefs(std::move(prefs))
{}

QCoro::Task<std::unique_ptr<TrashService>> TrashService::create(std::shared_ptr<AlistApi> api,
                                                                std::shared_ptr<PreferenceStore> prefs)
{
    co_return std::make_unique<TrashService>(std::move(api), std::move(prefs));
}

bool TrashService::isHousekeeping(const QString &remotePath)
{
    return remotePath == kRoot;
}

QString TrashService::serverKey() const
{
    return m_api->config().baseUrl + u'|' + m_api->config().username;
}

bool TrashService::isOurs(const TrashEntry &entry) const
{
    return !entry.server || *entry.server == serverKey();
}

QList<TrashEntry> TrashService::ours() const
{
    QList<TrashEntry> entries;
    for (const TrashEntry &entry : readIndex()) {
        if (isOurs(entry))
            entries.append(entry);
    }
    return entries;
}

qint64 TrashService::nextBatch()
{
    // Two moves within one millisecond (a selection of search results from several folders)
    // must not share a batch folder: their items could have the same names.
    m_lastBatch = std::max(QDateTime::currentMSecsSinceEpoch(), m_lastBatch + 1);
    return m_lastBatch;
}

QCoro::Task<> TrashService::ensureRoot()
{
    co_await ensureRootOf(m_api);
}

QCoro::Task<> TrashService::ensureRootOf(std::shared_ptr<AlistApi> api)
{
    const QString root = kRoot;
    if (co_await api->exists(root))
        co_return;
    try {
        const QString parent = QStringLiteral("/");
        const QString name = root.mid(1);
        co_await api->mkdir(parent, name);
    } catch (const std::exception &) {
        // The move that follows will tell.
    }
}

QCoro::Task<int> TrashService::moveManyToTrash(QList<FileItem> items, QString folder)
{
    if (items.isEmpty() || !m_prefs)
        co_return 0; // without an index the items could never be found again
    // Nothing below touches the service after a wait: what the server did is recorded even
    // when the session ended meanwhile.
    const std::shared_ptr<AlistApi> api = m_api;
    const std::shared_ptr<PreferenceStore> prefs = m_prefs;
    const QString server = serverKey();
    const qint64 batch = nextBatch();
    co_await ensureRootOf(api);
    const QString root = kRoot;
    const QString batchName = QString::number(batch);
    const QString target = root + u'/' + batchName;
    try {
        co_await api->mkdir(root, batchName);
    } catch (const std::exception &) {
        co_return 0;
    }

    // Indexed before the move: when its answer never comes (the session ends, the connection
    // drops) the server may still have moved everything, and an item in the recycle bin without
    // an entry could never be found again. An entry without its item only fails to restore.
    QList<TrashEntry> entries;
    for (const FileItem &item : items) {
        entries.append(TrashEntry{RemotePaths::child(folder, item.name()), item.name(), item.size(),
                                  item.isDir(), batch, server});
    }
    addEntries(*prefs, entries);
    try {
        QStringList names;
        for (const FileItem &item : items)
            names << item.name();
        co_await api->move(folder, target, names);
        co_return int(entries.size());
    } catch (const std::exception &) {
        // Below: find out what arrived.
    }
    // The server moves one name after the other and stops at the first failure: what it moved
    // before is in the batch folder now and keeps its entry; the others lose theirs.
    QSet<QString> there;
    try {
        const FileListResult listing = co_await api->list(target);
        for (const QJsonObject &object : listing.content)
            there.insert(FileItem::fromJson(object).name());
    } catch (const std::exception &) {
        co_return 0; // unknown: the entries stay
    }
    QList<TrashEntry> missing;
    for (const TrashEntry &entry : entries) {
        if (!there.contains(entry.name))
            missing.append(entry);
    }
    const bool stillUsed = removeEntries(*prefs, missing);
    const int arrived = int(entries.size() - missing.size());
    if (arrived == 0) {
        const TrashEntry none{QString(), QString(), 0, false, batch, std::nullopt};
        co_await dropBatch(api, none, stillUsed);
    }
    co_return arrived;
}

QCoro::Task<> TrashService::dropBatch(std::shared_ptr<AlistApi> api, TrashEntry entry,
                                      bool stillUsed)
{
    if (stillUsed)
        co_return;
    try {
        const QString batchFolder = entry.batchFolder();
        co_await api->removeDir(batchFolder);
    } catch (const std::exception &) {
        // An empty batch folder left behind harms nobody.
    }
}

QCoro::Task<bool> TrashService::restore(TrashEntry entry)
{
    QStringList parts = entry.path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || !isOurs(entry) || !m_prefs)
        co_return false;
    const std::shared_ptr<AlistApi> api = m_api;
    const std::shared_ptr<PreferenceStore> prefs = m_prefs;
    parts.removeLast();
    const QString parent = u'/' + parts.join(u'/');
    bool parentExists = true;
    if (parent != u"/")
        parentExists = co_await api->exists(parent);
    const QString target = parentExists ? parent : QStringLiteral("/");
    try {
        const QString from = entry.batchFolder();
        const QStringList names{entry.name};
        co_await api->move(from, target, names);
    } catch (const std::exception &) {
        co_return false;
    }
    const bool stillUsed = removeEntries(*prefs, {entry});
    co_await dropBatch(api, entry, stillUsed);
    co_return true;
}

QCoro::Task<bool> TrashService::purge(TrashEntry entry)
{
    if (!isOurs(entry) || !m_prefs)
        co_return false;
    const std::shared_ptr<AlistApi> api = m_api;
    const std::shared_ptr<PreferenceStore> prefs = m_prefs;
    try {
        const QString from = entry.batchFolder();
        const QStringList names{entry.name};
        co_await api->remove(from, names);
    } catch (const std::exception &) {
        co_return false;
    }
    const bool stillUsed = removeEntries(*prefs, {entry});
    co_await dropBatch(api, entry, stillUsed);
    co_return true;
}

QCoro::Task<> TrashService::empty()
{
    const QPointer<TrashService> self(this);
    // The entries of this moment; those added meanwhile stay, and so do those whose purge fails.
    const QList<TrashEntry> entries = ours();
    for (const TrashEntry &entry : entries) {
        const TrashEntry current = entry;
        co_await purge(current);
        if (!self)
            co_return; // the session ended: the rest stays in the recycle bin
    }
}

QList<TrashEntry> TrashService::list() const
{
    QList<TrashEntry> entries = ours();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TrashEntry &a, const TrashEntry &b) { return a.deletedAt > b.deletedAt; });
    return entries;
}

TrashStats TrashService::stats() const
{
    TrashStats stats;
    for (const TrashEntry &entry : ours()) {
        ++stats.count;
        stats.totalSize += entry.size;
    }
    return stats;
}

QList<TrashEntry> TrashService::readIndex() const
{
    QList<TrashEntry> entries;
    for (const Slot &slot : readSlots(m_prefs.get())) {
        if (slot.entry)
            entries.append(*slot.entry);
    }
    return entries;
}

QList<TrashService::Slot> TrashService::readSlots(const PreferenceStore *prefs)
{
    QList<Slot> elements;
    if (!prefs)
        return elements;
    const auto raw = prefs->text(kIndexKey);
    if (!raw)
        return elements;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(raw->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return elements;
    for (const QJsonValue &value : document.array())
        elements.append(Slot{entryFrom(value), value});
    return elements;
}

void TrashService::writeSlots(PreferenceStore &prefs, const QList<Slot> &elements)
{
    QStringList texts;
    for (const Slot &slot : elements)
        texts << (slot.entry ? entryJson(*slot.entry) : compactJson(slot.raw));
    prefs.setText(kIndexKey, u'[' + texts.join(u',') + u']');
    prefs.sync();
}

void TrashService::saveIndex(const QList<TrashEntry> &entries)
{
    QList<Slot> elements;
    for (const TrashEntry &entry : entries)
        elements.append(Slot{entry, QJsonValue()});
    writeSlots(*m_prefs, elements);
}

void TrashService::changeIndex(PreferenceStore &prefs,
                               const std::function<void(QList<Slot> &)> &change)
{
    QList<Slot> elements = readSlots(&prefs);
    const auto raw = prefs.text(kIndexKey);
    if (raw && elements.isEmpty() && !QJsonDocument::fromJson(raw->toUtf8()).isArray()) {
        // A damaged index is kept aside once instead of being overwritten: what it names can
        // still be found by hand in the recycle-bin folder.
        const QString aside = kIndexKey + QStringLiteral(".damaged");
        if (!raw->trimmed().isEmpty() && !prefs.text(aside))
            prefs.setText(aside, *raw);
    }
    change(elements);
    writeSlots(prefs, elements);
}

void TrashService::addEntries(PreferenceStore &prefs, const QList<TrashEntry> &entries)
{
    changeIndex(prefs, [&entries](QList<Slot> &elements) {
        for (const TrashEntry &entry : entries)
            elements.append(Slot{entry, QJsonValue()});
    });
}

bool TrashService::removeEntries(PreferenceStore &prefs, const QList<TrashEntry> &entries)
{
    bool stillUsed = false;
    changeIndex(prefs, [&entries, &stillUsed](QList<Slot> &elements) {
        for (const TrashEntry &entry : entries) {
            const auto found = std::find_if(elements.begin(), elements.end(),
                                            [&entry](const Slot &slot) {
                                                return slot.entry && *slot.entry == entry;
                                            });
            if (found != elements.end())
                elements.erase(found);
        }
        if (entries.isEmpty())
            return;
        // An element this version cannot read may still name the batch: keep the folder then.
        const qint64 batch = entries.first().deletedAt;
        stillUsed = std::any_of(elements.cbegin(), elements.cend(), [batch](const Slot &slot) {
            if (slot.entry)
                return slot.entry->deletedAt == batch;
            return qint64(slot.raw.toObject().value(QStringLiteral("t")).toDouble()) == batch;
        });
    });
    return stillUsed;
}
