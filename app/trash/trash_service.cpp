#include "trash/trash_service.h"

#include "utils/remote_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

const QString TrashService::kRoot = QStringLiteral("/.qov-trash");
const QString TrashService::kIndexKey = QStringLiteral("trash.index");

QString TrashEntry::batchFolder() const
{
    return TrashService::kRoot + u'/' + QString::number(deletedAt);
}

TrashService::TrashService(std::shared_ptr<AlistApi> api, std::shared_ptr<PreferenceStore> prefs)
    : m_api(std::move(api))
    , m_prefs(std::move(prefs))
{}

QCoro::Task<std::unique_ptr<TrashService>> TrashService::create(std::shared_ptr<AlistApi> api,
                                                                std::shared_ptr<PreferenceStore> prefs)
{
    co_return std::make_unique<TrashService>(std::move(api), std::move(prefs));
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

QCoro::Task<> TrashService::ensureRoot()
{
    const QString root = kRoot;
    if (co_await m_api->exists(root))
        co_return;
    try {
        const QString parent = QStringLiteral("/");
        const QString name = root.mid(1);
        co_await m_api->mkdir(parent, name);
    } catch (const std::exception &) {
        // The move that follows will tell.
    }
}

QCoro::Task<int> TrashService::moveManyToTrash(QList<FileItem> items, QString folder)
{
    if (items.isEmpty() || !m_prefs)
        co_return 0; // without an index the items could never be found again
    co_await ensureRoot();
    const qint64 batch = QDateTime::currentMSecsSinceEpoch();
    try {
        const QString root = kRoot;
        const QString batchName = QString::number(batch);
        co_await m_api->mkdir(root, batchName);
        QStringList names;
        for (const FileItem &item : items)
            names << item.name();
        const QString target = root + u'/' + batchName;
        co_await m_api->move(folder, target, names);
    } catch (const std::exception &) {
        co_return 0;
    }
    QList<TrashEntry> index = readIndex();
    for (const FileItem &item : items)
        index.append(TrashEntry{RemotePaths::child(folder, item.name()), item.name(), item.size(), item.isDir(), batch, serverKey()});
    saveIndex(index);
    co_return int(items.size());
}

QCoro::Task<> TrashService::forget(TrashEntry entry)
{
    QList<TrashEntry> index = readIndex();
    index.removeOne(entry);
    saveIndex(index);
    const bool batchStillUsed = std::any_of(index.cbegin(), index.cend(), [&entry](const TrashEntry &other) {
        return other.deletedAt == entry.deletedAt;
    });
    if (batchStillUsed)
        co_return;
    try {
        const QString batchFolder = entry.batchFolder();
        co_await m_api->removeDir(batchFolder);
    } catch (const std::exception &) {
        // An empty batch folder left behind harms nobody.
    }
}

QCoro::Task<bool> TrashService::restore(TrashEntry entry)
{
    QStringList parts = entry.path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || !isOurs(entry))
        co_return false;
    parts.removeLast();
    const QString parent = u'/' + parts.join(u'/');
    bool parentExists = true;
    if (parent != u"/")
        parentExists = co_await m_api->exists(parent);
    const QString target = parentExists ? parent : QStringLiteral("/");
    try {
        const QString from = entry.batchFolder();
        const QStringList names{entry.name};
        co_await m_api->move(from, target, names);
    } catch (const std::exception &) {
        co_return false;
    }
    co_await forget(entry);
    co_return true;
}

QCoro::Task<bool> TrashService::purge(TrashEntry entry)
{
    if (!isOurs(entry))
        co_return false;
    try {
        const QString from = entry.batchFolder();
        const QStringList names{entry.name};
        co_await m_api->remove(from, names);
    } catch (const std::exception &) {
        co_return false;
    }
    co_await forget(entry);
    co_return true;
}

QCoro::Task<> TrashService::empty()
{
    for (const TrashEntry &entry : ours()) {
        const TrashEntry current = entry;
        co_await purge(current);
    }
    // Entries whose purge failed leave the index too; other servers' entries stay.
    QList<TrashEntry> others;
    for (const TrashEntry &entry : readIndex()) {
        if (!isOurs(entry))
            others.append(entry);
    }
    saveIndex(others);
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
    if (!m_prefs)
        return {};
    const auto raw = m_prefs->text(kIndexKey);
    if (!raw)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(raw->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<TrashEntry> entries;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            return {};
        const QJsonObject object = value.toObject();
        const QJsonValue p = object.value(QStringLiteral("p")), n = object.value(QStringLiteral("n")),
                         s = object.value(QStringLiteral("s")), d = object.value(QStringLiteral("d")),
                         t = object.value(QStringLiteral("t")), srv = object.value(QStringLiteral("srv"));
        if (!p.isString() || !n.isString() || !s.isDouble() || !d.isBool() || !t.isDouble())
            return {};
        const double millis = std::trunc(t.toDouble());
        if (!std::isfinite(millis) || !QDateTime::fromMSecsSinceEpoch(qint64(millis)).isValid())
            return {};
        if (!srv.isUndefined() && !srv.isString())
            return {};
        TrashEntry entry{p.toString(), n.toString(), qint64(std::trunc(s.toDouble())), d.toBool(), qint64(millis), std::nullopt};
        if (srv.isString())
            entry.server = srv.toString();
        entries.append(entry);
    }
    return entries;
}

void TrashService::saveIndex(const QList<TrashEntry> &entries)
{
    if (!m_prefs)
        return;
    // Written by hand so the keys keep their order: p, n, s, d, t, then srv.
    QStringList objects;
    for (const TrashEntry &entry : entries) {
        const auto quoted = [](const QString &text) {
            return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        };
        QString object = QStringLiteral("{\"p\":%1,\"n\":%2,\"s\":%3,\"d\":%4,\"t\":%5")
                             .arg(quoted(entry.path), quoted(entry.name))
                             .arg(entry.size)
                             .arg(entry.isDir ? QStringLiteral("true") : QStringLiteral("false"))
                             .arg(entry.deletedAt);
        if (entry.server)
            object += QStringLiteral(",\"srv\":") + quoted(*entry.server);
        objects << object + u'}';
    }
    m_prefs->setText(kIndexKey, u'[' + objects.join(u',') + u']');
    m_prefs->sync();
}
