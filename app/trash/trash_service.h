#pragma once

#include "models/file_item.h"
#include "net/alist_api.h"
#include "storage/preference_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>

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
/// made them; the others in the index are left alone.
class TrashService final
{
public:
    static const QString kRoot;
    static const QString kIndexKey;

    TrashService(std::shared_ptr<AlistApi> api, std::shared_ptr<PreferenceStore> prefs);
    static QCoro::Task<std::unique_ptr<TrashService>> create(std::shared_ptr<AlistApi> api,
                                                             std::shared_ptr<PreferenceStore> prefs);

    QCoro::Task<> ensureRoot();
    /// The number of items moved; 0 on any failure, with the index unchanged.
    QCoro::Task<int> moveManyToTrash(QList<FileItem> items, QString folder);
    QCoro::Task<bool> restore(TrashEntry entry);
    QCoro::Task<bool> purge(TrashEntry entry);
    QCoro::Task<> empty();
    /// This server's entries (and old ones without a server), newest first.
    QList<TrashEntry> list() const;
    TrashStats stats() const;

    /// The whole index, every server's entries; empty when it cannot be read.
    QList<TrashEntry> readIndex() const;
    void saveIndex(const QList<TrashEntry> &entries);

private:
    QString serverKey() const;
    bool isOurs(const TrashEntry &entry) const;
    QList<TrashEntry> ours() const;
    /// Removes the entry from the index and its batch folder when nothing else is indexed in it.
    QCoro::Task<> forget(TrashEntry entry);

    std::shared_ptr<AlistApi> m_api;
    std::shared_ptr<PreferenceStore> m_prefs;
};
