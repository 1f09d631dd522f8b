#include "trash/trash_service.h"

#include "logging/crash_log.h"
#include "utils/local_names.h"
#include "utils/remote_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

QString indexKey()
{
    return QString::fromLatin1(TrashService::kIndexKey);
}

QString compactJson(const QJsonValue &value)
{
    // A lone value is encoded as the only element of an array, without the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Written in the index's key order p, n, s, d, t, then f (only when it is not the account's
// root, so that entries there read the same to every version) and srv. Every value goes through the JSON
// encoder and the pieces are only concatenated: no text of a name is ever read as a format.
QString entryJson(const TrashEntry &entry)
{
    QString object = QStringLiteral("{\"p\":") + compactJson(entry.path) + QStringLiteral(",\"n\":")
                   + compactJson(entry.name) + QStringLiteral(",\"s\":") + compactJson(QJsonValue(entry.size))
                   + QStringLiteral(",\"d\":") + compactJson(entry.isDir) + QStringLiteral(",\"t\":")
                   + compactJson(QJsonValue(entry.deletedAt));
    if (entry.trashFolder != TrashEntry::defaultTrashFolder())
        object += QStringLiteral(",\"f\":") + compactJson(entry.trashFolder);
    if (entry.server)
        object += QStringLiteral(",\"srv\":") + compactJson(*entry.server);
    return object + u'}';
}

bool isTrashFolderPath(const QString &path)
{
    if (!path.startsWith(u'/') || !RemotePaths::isTrashFolder(path))
        return false;
    const QStringList parts = path.mid(1).split(u'/');
    return std::all_of(parts.cbegin(), parts.cend(), RemotePaths::isOneElement);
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
    const QJsonValue f = object.value(QStringLiteral("f"));
    if (!p.isString() || !n.isString() || !s.isDouble() || !d.isBool() || !t.isDouble())
        return std::nullopt;
    const double millis = std::trunc(t.toDouble());
    if (!std::isfinite(millis) || !QDateTime::fromMSecsSinceEpoch(qint64(millis)).isValid())
        return std::nullopt;
    if (!srv.isUndefined() && !srv.isString())
        return std::nullopt;
    // The folder must be a clean path of a recycle-bin folder: an index must not send a purge
    // anywhere else.
    if (!f.isUndefined() && (!f.isString() || !isTrashFolderPath(f.toString())))
        return std::nullopt;
    // A name that is not one path element would reach outside its batch folder.
    if (!RemotePaths::isOneElement(n.toString()))
        return std::nullopt;
    TrashEntry entry{p.toString(), n.toString(),   qint64(std::trunc(s.toDouble())),
                     d.toBool(),   qint64(millis), std::nullopt};
    if (srv.isString())
        entry.server = srv.toString();
    if (f.isString())
        entry.trashFolder = f.toString();
    return entry;
}

} // namespace

QString TrashEntry::batchFolder() const
{
    return trashFolder + u'/' + QString::number(deletedAt);
}

TrashService::TrashService(std::shared_ptr<AlistApi> api, std::shared_ptr<PreferenceStore> prefs, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_prefs(std::move(prefs))
    , m_mounts(std::make_shared<StorageMounts>(m_api))
{ }

QCoro::Task<std::unique_ptr<TrashService>> TrashService::create(std::shared_ptr<AlistApi> api,
                                                                std::shared_ptr<PreferenceStore> prefs)
{
    co_return std::make_unique<TrashService>(std::move(api), std::move(prefs));
}

bool TrashService::isHousekeeping(const QString &remotePath)
{
    return RemotePaths::isHousekeeping(remotePath);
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

QCoro::Task<TrashMove> TrashService::moveManyToTrash(QList<FileItem> items, QString folder)
{
    if (items.isEmpty() || !m_prefs)
        co_return TrashMove{}; // without an index the items could never be found again
    // Nothing below touches the service after a wait: what the server did is recorded even
    // when the session ended meanwhile.
    const std::shared_ptr<AlistApi> api = m_api;
    const std::shared_ptr<PreferenceStore> prefs = m_prefs;
    const std::shared_ptr<StorageMounts> mounts = m_mounts;
    const QString server = serverKey();
    const qint64 batch = nextBatch();
    const QString batchName = QString::number(batch);

    // A storage's own mount point never moves: it is a storage, not an item of one.
    QStringList names;
    for (const FileItem &item : items)
        names << item.name();
    const QSet<QString> storagesAmong = co_await StorageMounts::mountsAmong(mounts, folder, names);
    QList<FileItem> pending;
    for (const FileItem &item : items) {
        if (!storagesAmong.contains(item.name()))
            pending.append(item);
    }

    // The recycle bin at the root of the items' storage. When the server says that folder lies
    // in no storage or in another one, or may not be written there, the next folder down
    // towards the items is tried (their own folder always shares their storage).
    TrashMove result;
    result.mountPoints = QStringList(storagesAmong.cbegin(), storagesAmong.cend());
    std::optional<QString> refusedAt;
    QString refusal;
    const QString root = co_await StorageMounts::rootOf(mounts, folder);
    const QStringList candidates = Mounts::candidatesBelow(root, folder);
    // Once a move of several is refused as crossing storages, they go one by one: the server
    // names no item in that refusal, and it stops at the first one it refuses.
    bool oneByOne = false;
    for (qsizetype at = 0; at < candidates.size() && !pending.isEmpty();) {
        const QString storageRoot = candidates.at(at);
        const QString trashFolder = RemotePaths::child(storageRoot, RemotePaths::trashFolderName());
        const QString target = trashFolder + u'/' + batchName;
        try {
            co_await api->mkdir(trashFolder, batchName); // makes the recycle-bin folder too
        } catch (const AlistApiException &error) {
            if (Mounts::isNoStorage(error.message())) {
                ++at;
                continue;
            }
            if (!Mounts::isUnsupported(error.message()))
                break; // no verdict on the storage: an ordinary failure
            CrashLog::write(QStringLiteral("TRASH"),
                            QStringLiteral("回收站文件夹无法建立 %1：%2").arg(trashFolder, error.message()));
            if (!refusedAt) {
                refusedAt = storageRoot;
                refusal = error.message();
            }
            ++at;
            continue;
        } catch (const std::exception &) {
            break;
        }

        QList<QList<FileItem>> units;
        if (oneByOne) {
            for (const FileItem &item : pending)
                units.append({item});
        } else {
            units.append(pending);
        }
        bool across = false;
        bool stop = false;
        bool batchUsed = false;
        const bool wasOneByOne = oneByOne;
        for (const QList<FileItem> &unit : units) {
            const UnitMove moved = co_await moveUnit(api, prefs, mounts, unit, folder, trashFolder, batch, server);
            if (moved.unknown) {
                batchUsed = true; // what is in it is not known: it stays
                stop = true;
                break;
            }
            result.moved += int(moved.arrived.size());
            batchUsed = batchUsed || !moved.arrived.isEmpty();
            pending.erase(
                std::remove_if(pending.begin(), pending.end(),
                               [&moved](const FileItem &item) { return moved.arrived.contains(item.name()); }),
                pending.end());
            if (moved.arrived.size() == unit.size())
                continue;
            if (Mounts::isAcrossStorages(moved.refusal)) {
                across = true;
                if (!oneByOne && pending.size() > 1)
                    oneByOne = true;
                continue;
            }
            if (moved.arrived.isEmpty() && Mounts::isUnsupported(moved.refusal)) {
                CrashLog::write(QStringLiteral("TRASH"),
                                QStringLiteral("移到回收站被拒绝 %1：%2").arg(folder, moved.refusal));
                if (!refusedAt) {
                    refusedAt = storageRoot;
                    refusal = moved.refusal;
                }
                continue;
            }
            stop = true; // refused for another reason, or the answer was lost
            break;
        }
        if (!batchUsed) {
            // Nothing arrived here: the batch folder goes (once the server shows it empty).
            TrashEntry none{QString(), QString(), 0, false, batch, std::nullopt};
            none.trashFolder = trashFolder;
            co_await dropBatch(api, none, false);
        }
        if (stop)
            break;
        if (across)
            mounts->forget(); // what was learnt of the mounts is out of date
        if (oneByOne && !wasOneByOne)
            continue; // the same folder again, one item at a time
        ++at;
    }
    // Only a storage that refused every item is one without a recycle bin.
    if (refusedAt && result.moved == 0 && storagesAmong.isEmpty()) {
        result.refusedStorage = refusedAt;
        result.serverWords = refusal;
    }
    co_return result;
}

QCoro::Task<TrashService::UnitMove> TrashService::moveUnit(std::shared_ptr<AlistApi> api,
                                                           std::shared_ptr<PreferenceStore> prefs,
                                                           std::shared_ptr<StorageMounts> mounts, QList<FileItem> unit,
                                                           QString folder, QString trashFolder, qint64 batch,
                                                           QString server)
{
    // Indexed before the move: when its answer never comes (the session ends, the connection
    // drops) the server may still have moved everything, and an item in the recycle bin without
    // an entry could never be found again. An entry without its item only fails to restore.
    QList<TrashEntry> entries;
    QStringList names;
    for (const FileItem &item : unit) {
        TrashEntry entry{
            RemotePaths::child(folder, item.name()), item.name(), item.size(), item.isDir(), batch, server};
        entry.trashFolder = trashFolder;
        entries.append(entry);
        names << item.name();
    }
    addEntries(*prefs, entries);
    UnitMove moved;
    try {
        const QString target = entries.first().batchFolder();
        const QList<ServerTask> tasks = co_await api->move(folder, target, names);
        if (!tasks.isEmpty()) {
            // The server copies across storages in the background; the items arrive in the
            // recycle bin when it is done. What was learnt of the mounts is out of date.
            CrashLog::write(QStringLiteral("TRASH"),
                            QStringLiteral("移到回收站成为服务器的后台任务 %1 -> %2").arg(folder, target));
            mounts->forget();
        }
        for (const QString &name : names)
            moved.arrived.insert(name);
        co_return moved;
    } catch (const AlistApiException &error) {
        moved.refusal = error.message();
    } catch (const std::exception &) {
        // Below: find out what arrived.
    }
    // The server moves one name after the other and stops at the first refusal: what it moved
    // before keeps its entry, the others lose theirs.
    const std::optional<QSet<QString>> arrived = co_await keepWhatArrived(api, prefs, entries);
    if (!arrived) {
        moved.unknown = true; // the entries stay: the items may well have arrived
        co_return moved;
    }
    moved.arrived = *arrived;
    co_return moved;
}

QCoro::Task<std::optional<QSet<QString>>> TrashService::keepWhatArrived(std::shared_ptr<AlistApi> api,
                                                                        std::shared_ptr<PreferenceStore> prefs,
                                                                        QList<TrashEntry> entries)
{
    QSet<QString> there;
    try {
        const QString target = entries.first().batchFolder();
        const FileListResult listing = co_await api->list(target);
        for (const QJsonObject &object : listing.content)
            there.insert(FileItem::fromJson(object).name());
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    QList<TrashEntry> missing;
    QSet<QString> arrived;
    for (const TrashEntry &entry : entries) {
        if (there.contains(entry.name))
            arrived.insert(entry.name);
        else
            missing.append(entry);
    }
    removeEntries(*prefs, missing);
    co_return arrived;
}

QCoro::Task<> TrashService::dropBatch(std::shared_ptr<AlistApi> api, TrashEntry entry, bool stillUsed)
{
    if (stillUsed)
        co_return;
    // Removed only when the server shows it empty: whatever is still inside (an item the index
    // lost track of) is the user's and stays.
    try {
        const QString batchFolder = entry.batchFolder();
        const FileListResult listing = co_await api->list(batchFolder);
        if (listing.content.isEmpty())
            co_await api->removeDir(batchFolder);
    } catch (const std::exception &) {
        // An empty batch folder left behind harms nobody.
    }
}

QCoro::Task<std::optional<QString>> TrashService::restore(TrashEntry entry, ConflictRun::Ask ask)
{
    const QString parent = RemotePaths::parent(entry.path);
    if (entry.path.split(u'/', Qt::SkipEmptyParts).isEmpty() || !isOurs(entry) || !m_prefs)
        co_return std::nullopt;
    const std::shared_ptr<AlistApi> api = m_api;
    const std::shared_ptr<PreferenceStore> prefs = m_prefs;
    const QString from = entry.batchFolder();
    try {
        // The folder it came from, made again when it is gone (with any missing parents).
        if (parent != u"/" && !co_await api->exists(parent))
            co_await api->mkdir(RemotePaths::parent(parent), RemotePaths::lastElement(parent));
        QString name = entry.name;
        bool replace = false;
        const std::optional<FileItem> there = co_await api->stat(RemotePaths::child(parent, name));
        if (there) {
            // Never over what now has its name unless the user says so.
            ConflictRun run(ConflictDefault::Ask, std::move(ask));
            const ConflictQuestion question{name,
                                            parent,
                                            entry.isDir ? -1 : entry.size,
                                            QString(),
                                            there->isDir() ? -1 : there->size(),
                                            there->modified(),
                                            entry.isDir || there->isDir(),
                                            0,
                                            QString(),
                                            there->thumb()};
            const std::optional<ConflictChoice> choice = run.decide(question);
            if (!choice || *choice == ConflictChoice::Skip)
                co_return std::nullopt;
            // Only a file goes over a file; a folder is never merged or replaced whole.
            replace = *choice == ConflictChoice::Replace && !there->isDir() && !entry.isDir;
        }
        if (there && !replace) {
            const std::optional<QString> free = co_await freeName(api, parent, entry);
            if (!free)
                co_return std::nullopt;
            co_await api->rename(RemotePaths::child(from, name), *free);
            name = *free;
            // Renamed inside the batch folder: the entry follows, so a later try finds it.
            TrashEntry renamed = entry;
            renamed.name = name;
            changeIndex(*prefs, [&entry, &renamed](QList<Slot> &elements) {
                for (Slot &slot : elements) {
                    if (slot.entry && *slot.entry == entry)
                        slot.entry = renamed;
                }
            });
            entry = renamed;
        }
        // Without "overwrite" the server refuses a name taken in the meantime.
        const QStringList names{name};
        co_await api->move(from, parent, names, replace);
    } catch (const std::exception &error) {
        CrashLog::write(QStringLiteral("TRASH"), QStringLiteral("还原失败 %1：%2").arg(entry.path, errorText(error)));
        co_return std::nullopt;
    }
    const bool stillUsed = removeEntries(*prefs, {entry});
    co_await dropBatch(api, entry, stillUsed);
    co_return entry.name;
}

QCoro::Task<std::optional<QString>> TrashService::freeName(std::shared_ptr<AlistApi> api, QString folder,
                                                           TrashEntry entry)
{
    // The new name must be free where the item goes back and where it is renamed first.
    QSet<QString> taken;
    try {
        const QStringList places{folder, entry.batchFolder()};
        for (const QString &place : places) {
            const FileListResult listing = co_await api->list(place);
            for (const QJsonObject &object : listing.content)
                taken.insert(object.value(QStringLiteral("name")).toString());
        }
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    for (int n = 1; n < 10000; ++n) {
        const QString candidate =
            entry.isDir ? QStringLiteral("%1 (%2)").arg(entry.name).arg(n) : LocalNames::numbered(entry.name, n, false);
        if (!taken.contains(candidate))
            co_return candidate;
    }
    co_return std::nullopt;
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
    // The badge asks on every change of the window's state; the index changes far less often.
    const QString text = m_prefs ? m_prefs->text(indexKey()).value_or(QString()) : QString();
    if (text.isEmpty() || text != m_statsText) {
        m_stats = TrashStats{};
        for (const TrashEntry &entry : ours()) {
            ++m_stats.count;
            m_stats.totalSize += entry.size;
        }
        m_statsText = text;
    }
    return m_stats;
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
    const auto raw = prefs->text(indexKey());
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
    prefs.setText(indexKey(), u'[' + texts.join(u',') + u']');
    prefs.sync();
}

void TrashService::saveIndex(const QList<TrashEntry> &entries)
{
    QList<Slot> elements;
    for (const TrashEntry &entry : entries)
        elements.append(Slot{entry, QJsonValue()});
    writeSlots(*m_prefs, elements);
}

void TrashService::changeIndex(PreferenceStore &prefs, const std::function<void(QList<Slot> &)> &change)
{
    QList<Slot> elements = readSlots(&prefs);
    const auto raw = prefs.text(indexKey());
    if (raw && elements.isEmpty() && !QJsonDocument::fromJson(raw->toUtf8()).isArray()) {
        // A damaged index is kept aside once instead of being overwritten: what it names can
        // still be found by hand in the recycle-bin folder.
        const QString aside = indexKey() + QStringLiteral(".damaged");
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
                                            [&entry](const Slot &slot) { return slot.entry && *slot.entry == entry; });
            if (found != elements.end())
                elements.erase(found);
        }
        if (entries.isEmpty())
            return;
        // An element this version cannot read may still name the batch: keep the folder then.
        const QString batch = entries.first().batchFolder();
        stillUsed = std::any_of(elements.cbegin(), elements.cend(), [&batch](const Slot &slot) {
            if (slot.entry)
                return slot.entry->batchFolder() == batch;
            const QJsonObject raw = slot.raw.toObject();
            const QString folder = raw.value(QStringLiteral("f")).toString(TrashEntry::defaultTrashFolder());
            return folder + u'/' + QString::number(qint64(raw.value(QStringLiteral("t")).toDouble())) == batch;
        });
    });
    return stillUsed;
}
