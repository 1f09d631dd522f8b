#pragma once

#include "alist_test_server.h"

#include <QList>
#include <QString>

#include <filesystem>
#include <mutex>
#include <optional>

// The virtual tree: mount paths, how a virtual path maps to a local folder, and the entries the
// Local driver reads from disk.
namespace qovtest::detail {

/// Go's path.Clean on a "/"-rooted path after AList's FixAndCleanPath (backslashes to slashes).
QString cleanPath(const QString &path);
/// path.Join(clean(base), clean(request)) — an already-prefixed request is doubled.
QString joinBasePath(const QString &base, const QString &request);
/// The profile's test for a request path that climbs with "..".
bool isRelativeEscape(const QString &rawPath, Profile profile);
QString relativePathMessage(Profile profile);
QString parentPath(const QString &cleanAbsPath);
QString baseName(const QString &cleanAbsPath);
QString childPath(const QString &dir, const QString &name);
/// True when path lies strictly inside dir (both clean, absolute).
bool isInside(const QString &path, const QString &dir);

struct Storage
{
    int id = 0;
    QString mountPath;
    QString localDir;
    StorageOptions options;
    qint64 mountedNanos = 0;
};

/// A file or folder as the Local driver reads it.
struct Entry
{
    QString name;
    bool isDir = false;
    qint64 size = 0;
    qint64 mtimeNanos = 0;
    QString localPath;
};

/// A clean absolute virtual path resolved against the mounts.
struct Location
{
    Storage storage;
    QString actualPath; ///< inside the storage, "/"-rooted
    QString localPath;
    bool isStorageRoot() const { return actualPath == QLatin1String("/"); }
};

class StorageMap
{
public:
    void add(const QString &mountPath, const QString &localDir, StorageOptions options);
    QList<Storage> all() const;
    bool isEmpty() const;
    /// The storage with the longest mount path covering absPath; nullopt when none does.
    std::optional<Location> locate(const QString &absPath) const;
    /// Folders implied by mount paths strictly below absPath, by name.
    QList<Entry> virtualChildren(const QString &absPath) const;
    /// The mount point at exactly this path, if any.
    std::optional<Storage> mountedAt(const QString &absPath) const;

private:
    mutable std::mutex m_mutex;
    QList<Storage> m_storages;
};

/// A local path for std::filesystem, UTF-8 on every system.
std::filesystem::path toFsPath(const QString &localPath);
std::optional<Entry> statEntry(const QString &localPath);
/// Entries sorted by name (byte order, as os.ReadDir); nullopt when the folder can't be read.
std::optional<QList<Entry>> readDir(const QString &localPath);
/// Names of upload temporaries, hidden from listings while an upload runs.
bool isUploadTemporary(const QString &name);
QString uploadTemporaryName();
void setModifiedTime(const QString &localPath, qint64 unixMillis);

} // namespace qovtest::detail
