#pragma once

#include "models/file_item.h"
#include "net/alist_api.h"
#include "storage/preference_store.h"
#include "trash/storage_mounts.h"
#include "utils/name_conflicts.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

/// One item of the recycle bin, as the index "trash.index" remembers it.
struct TrashEntry
{
    QString path; ///< "p": where it was before the move
    QString name; ///< "n": its name, also inside the batch folder
    qint64 size = 0; ///< "s"
    bool isDir = false; ///< "d"
    qint64 deletedAt = 0; ///< "t": the batch, milliseconds since the epoch
    std::optional<QString> server; ///< "srv": the server and account it belongs to; none for old entries
    /// "f": the recycle-bin folder at the root of the item's storage; entries without the key
    /// were all made in the one at the account's root.
    QString trashFolder = defaultTrashFolder();

    static QString defaultTrashFolder() { return QStringLiteral("/.qov-trash"); }
    QDateTime deletedTime() const { return QDateTime::fromMSecsSinceEpoch(deletedAt); }
    QString batchFolder() const;
    bool operator==(const TrashEntry &) const = default;
};

struct TrashStats
{
    int count = 0;
    qint64 totalSize = 0;
};

/// What a move into the recycle bin did.
struct TrashMove
{
    int moved = 0; ///< items that arrived
    /// Set when the storage cannot keep a recycle bin (its driver makes no folders or moves
    /// nothing, or the account may not): its root as the account sees it. Nothing was moved.
    std::optional<QString> refusedStorage;
    QString serverWords; ///< the server's own text of that refusal, for the details and the log
    /// Items that are storages' mount points themselves: a storage never moves anywhere.
    QStringList mountPoints;
};

/// The client's own recycle bin: deleted items move into "<storage>/.qov-trash/<ms>" on the
/// server, where <storage> is the root of the storage that holds them (a move never crosses
/// storages, so it stays a rename whatever the size), and a local index remembers where each
/// came from. Entries belong to the server and account that made them; the others in the index
/// are left alone, and so are entries it cannot read.
///
/// Every operation may outlive the service (a logout while it waits): after each wait it checks
/// that the service still exists and otherwise ends with its failure result.
class TrashService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrashService)

public:
    static constexpr const char *kIndexKey = "trash.index";

    TrashService(std::shared_ptr<AlistApi> api, std::shared_ptr<PreferenceStore> prefs, QObject *parent = nullptr);
    static QCoro::Task<std::unique_ptr<TrashService>> create(std::shared_ptr<AlistApi> api,
                                                             std::shared_ptr<PreferenceStore> prefs);

    /// True for a recycle-bin folder or an upload's temporary file, which listings and walks
    /// leave out.
    static bool isHousekeeping(const QString &remotePath);

    /// Moves items of one folder into the recycle bin of their storage. `moved` counts what
    /// arrived: all of them, or after a move the server stopped half-way, those it had moved;
    /// 0 when none (or when that cannot be told: their entries then stay, so that nothing the
    /// server did move is lost).
    QCoro::Task<TrashMove> moveManyToTrash(QList<FileItem> items, QString folder);
    /// Moves the item back where it was, making its folder again when it is gone. When the
    /// name is taken there meanwhile, `ask` decides (no `ask`: it comes back as "name (n).ext").
    /// The name it has now, or nullopt when it was not moved back (refused, or skipped: the
    /// entry then stays).
    QCoro::Task<std::optional<QString>> restore(TrashEntry entry, ConflictRun::Ask ask = {});
    QCoro::Task<bool> purge(TrashEntry entry);
    /// Purges this server's entries one by one; those that fail stay in the index.
    QCoro::Task<> empty();
    /// This server's entries (and old ones without a server), newest first.
    QList<TrashEntry> list() const;
    TrashStats stats() const;

    /// Every readable entry of the index, every server's.
    QList<TrashEntry> readIndex() const;
    /// stats() reads the index again only when its text changed since the last look.
    /// Replaces the whole index, every server's entries (seeding a recycle bin for a review).
    void saveIndex(const QList<TrashEntry> &entries);

private:
    /// One element of the stored array: an entry, or something this version cannot read, which
    /// is written back exactly as it was found.
    struct Slot
    {
        std::optional<TrashEntry> entry;
        QJsonValue raw;
    };

    QString serverKey() const;
    bool isOurs(const TrashEntry &entry) const;
    QList<TrashEntry> ours() const;
    qint64 nextBatch();

    // The index helpers take the store itself: an operation that outlives the service (the
    // session ended while it waited) still records what the server did.
    static QList<Slot> readSlots(const PreferenceStore *prefs);
    static void writeSlots(PreferenceStore &prefs, const QList<Slot> &elements);
    /// The one way the index changes: read it now, change it, write it back at once (nothing
    /// waits in between, so no other operation's change is lost).
    static void changeIndex(PreferenceStore &prefs, const std::function<void(QList<Slot> &)> &change);
    static void addEntries(PreferenceStore &prefs, const QList<TrashEntry> &entries);
    /// Drops the entries (all of one batch); true when something else in the index still uses
    /// their batch folder.
    static bool removeEntries(PreferenceStore &prefs, const QList<TrashEntry> &entries);
    /// Removes the batch folder unless `stillUsed` or the server still lists something in it.
    static QCoro::Task<> dropBatch(std::shared_ptr<AlistApi> api, TrashEntry entry, bool stillUsed);
    /// One move request into a batch folder and what came of it.
    struct UnitMove
    {
        QSet<QString> arrived; ///< names now in the recycle bin
        QString refusal; ///< the server's refusal, when it refused
        bool unknown = false; ///< the answer was lost and the batch folder could not be read
    };
    static QCoro::Task<UnitMove> moveUnit(std::shared_ptr<AlistApi> api, std::shared_ptr<PreferenceStore> prefs,
                                          std::shared_ptr<StorageMounts> mounts, QList<FileItem> unit, QString folder,
                                          QString trashFolder, qint64 batch, QString server);
    /// After a refused move: the names that arrived in the batch folder; the entries of the
    /// others leave the index. nullopt (and every entry kept) when the folder cannot be read.
    /// The batch folder stays for the caller to drop.
    static QCoro::Task<std::optional<QSet<QString>>> keepWhatArrived(std::shared_ptr<AlistApi> api,
                                                                     std::shared_ptr<PreferenceStore> prefs,
                                                                     QList<TrashEntry> entries);
    /// A name for the entry's item that is free both in `folder` and in its batch folder
    /// ("name (n).ext"; "name (n)" for a folder), nullopt when either cannot be read.
    static QCoro::Task<std::optional<QString>> freeName(std::shared_ptr<AlistApi> api, QString folder,
                                                        TrashEntry entry);

    std::shared_ptr<AlistApi> m_api;
    std::shared_ptr<PreferenceStore> m_prefs;
    std::shared_ptr<StorageMounts> m_mounts;
    qint64 m_lastBatch = 0;
    mutable QString m_statsText; ///< the index text m_stats was counted from
    mutable TrashStats m_stats;
};
