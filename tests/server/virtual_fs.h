#pragma once

#include "storages.h"

#include <QHash>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>
#include <system_error>

// Reading the virtual tree the way AList's fs package does, with its error chains.
namespace qovtest::detail {

/// A file, folder or mount folder at a virtual path.
struct Obj
{
    Entry entry;
    QString absPath;
    bool isVirtual = false; ///< a folder implied by mount paths, or the root
    std::optional<Storage> storage;
};

template<typename T> struct FsResult
{
    std::optional<T> value;
    QString error; ///< ends with the real server's sentinel, e.g. "object not found"
};

FsResult<Obj> getObj(const StorageMap &storages, const QString &absPath);
FsResult<QList<Obj>> listObjs(const StorageMap &storages, const QString &absPath);

/// Listings kept per folder, for storages with a listing cache.
class ListingCache
{
public:
    std::optional<QList<Obj>> find(const QString &absPath) const;
    /// Counts the clear() calls: a listing read before a change is not kept after it.
    quint64 generation() const;
    void keep(const QString &absPath, const QList<Obj> &objs, quint64 readInGeneration);
    /// After a change made through the server: every kept listing goes.
    void clear();

private:
    mutable std::mutex m_mutex;
    QHash<QString, QList<Obj>> m_listings;
    quint64 m_generation = 0;
};

/// Put one before a change made through the server: every kept listing goes when it goes out
/// of scope, however the change ended.
class ListingChange
{
public:
    explicit ListingChange(ListingCache &cache)
        : m_cache(cache)
    { }
    ~ListingChange() { m_cache.clear(); }
    ListingChange(const ListingChange &) = delete;
    ListingChange &operator=(const ListingChange &) = delete;

private:
    ListingCache &m_cache;
};

/// mkdir -p inside one storage; "" on success or when the folder exists, else the error chain.
QString makeDir(const StorageMap &storages, const QString &absPath);

/// An OS error the way Go prints it ("no such file or directory").
QString osErrorText(const std::error_code &ec);

/// "storage not found; rawPath: <path>"
QString storageNotFoundReason(const QString &absPath);
/// "failed get storage: storage not found; rawPath: <path>"
QString storageNotFound(const QString &absPath);
/// The wrap chain for a path that does not exist on disk.
QString missingChain(const QString &localPath);

} // namespace qovtest::detail
