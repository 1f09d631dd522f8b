#pragma once

#include "models/file_item.h"
#include "net/alist_api.h"
#include "storage/preference_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

/// One item of the recycle bin, as the index "trash.index" remembers it.
struct TrashEntry
{
    QString path;       ///< "p": where it was before the move
    QString name;       ///< "n": its name, also inside the batch folder
    qint64 size = 0;    ///< "s"
    bool isDir = false; ///< "d"
    qint64 deletedAt = 0; ///< "t": the batch, milliseconds since the epoch
    std::optional<QString> server; ///< "srv": the server and account it belongs to; none for old entries

    QDateTime deletedTime() const { return QDateTime::fromMSecsSinceEpoch(deletedAt); }
    QString batchFolder() const;
    bool operator==(const TrashEntry &) const = default;
};

struct TrashStats
{
    int count = 0;
    qint64 totalSize = 0;
};

/// The client's own recycle bin: deleted items move into "/.qov-trash/<ms>" on the server and a
/// local index remembers where each came from. Entries belong to the server and account that
/// made them; the others in the index are left alone, and so are entries it cannot read.
///
/// Every operation may outlive the service (a logout while it waits): after each wait it checks
/// that the service still exists and otherwise ends with its failure result.
class TrashService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrashService)

public:
    static const QString kRoot;
    static const QString kIndexKey;

    TrashService(std::shared_ptr<AlistApi> api, std::shared_ptr<PreferenceStore> prefs,
                 QObject *parent = nullptr);
    static QCoro::Task<std::unique_ptr<TrashService>> create(std::shared_ptr<AlistApi> api,
                                                             std::shared_ptr<PreferenceStore> prefs);

    /// True for the recycle bin's own folder, which listings and walks leave out.
    static bool isHousekeeping(const QString &remotePath);

    QCoro::Task<> ensureRoot();
    /// The number of items that arrived in the recycle bin: all of them, or after a move the
    /// server stopped half-way, those it had moved; 0 when none (or when that cannot be told:
    /// their entries then stay, so that nothing the server did move is lost).
    QCoro::Task<int> moveManyToTrash(QList<FileItem> items, QString folder);
    QCoro::Task<bool> restore(TrashEntry entry);
    QCoro::Task<bool> purge(TrashEntry entry);
    /// Purges this server's entries one by one; those that fail stay in the index.
    QCoro::Task<> empty();
    /// This server's entries (and old ones without a server), newest first.
    QList<TrashEntry> list() const;
    TrashStats stats() const;

    /// Every readable entry of the index, every server's.
    QList<TrashEntry> readIndex() const;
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
    static void changeIndex(PreferenceStore &prefs,
                            const std::function<void(QList<Slot> &)> &change);
    static void addEntries(PreferenceStore &prefs, const QList<TrashEntry> &entries);
    /// Drops the entries (all of one batch); true when something else in the index still uses
    /// their batch folder.
    static bool removeEntries(PreferenceStore &prefs, const QList<TrashEntry> &entries);
    /// Removes the batch folder unless `stillUsed`; failures leave an empty folder behind.
    static QCoro::Task<> ensureRootOf(std::shared_ptr<AlistApi> api);
    static QCoro::Task<> dropBatch(std::shared_ptr<AlistApi> api, TrashEntry entry, bool stillUsed);

    std::shared_ptr<AlistApi> m_api;
    std::shared_ptr<PreferenceStore> m_prefs;
    qint64 m_lastBatch = 0;
};
