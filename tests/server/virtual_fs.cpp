/*
 * Resolves virtual paths against a StorageMap into Obj values, each carrying a stat'd Entry, the
 * virtual path and the owning storage. getObj and listObjs check the folders implied by mount
 * paths (virtualChildren) and then the located storage's local directory. Listings merge both, and
 * a real entry hides a mount folder of the same name. Failures come back as text chains of
 * prefixes ending in a sentinel such as "object not found". ListingCache keeps finished listings
 * under a mutex, and its generation counter stops a listing read before a clear() from being
 * stored after it.
 */
#include "virtual_fs.h"

#include <QDir>

#include <filesystem>

namespace qovtest::detail {

namespace {

// Builds an Obj with no storage; the entry is used as given, so the caller sets its name and
// isDir.
Obj virtualFolder(const Entry &entry, const QString &absPath)
{
    Obj obj;
    obj.entry = entry;
    obj.absPath = absPath;
    obj.isVirtual = true;
    return obj;
}

} // namespace

QString osErrorText(const std::error_code &ec)
{
    // Lowered so the standard library's message reads like the Go-style text the header describes.
    return QString::fromStdString(ec.message()).toLower();
}

QString storageNotFoundReason(const QString &absPath)
{
    return QStringLiteral("storage not found; rawPath: %1").arg(absPath);
}

QString storageNotFound(const QString &absPath)
{
    return QStringLiteral("failed get storage: ") + storageNotFoundReason(absPath);
}

// Walks up one parent at a time, adding a prefix for each missing ancestor, and stops at the first
// ancestor that exists or where cleanPath of "/.." no longer changes the path. Example: /d exists,
// /d/a and /d/a/b do not; missingChain("/d/a/b") gives "failed get parent list: failed get dir:
// object not found".
QString missingChain(const QString &localPath)
{
    const QString parent = QDir::cleanPath(localPath + QStringLiteral("/.."));
    const auto parentEntry = statEntry(parent);
    if (parentEntry || parent == localPath)
        return QStringLiteral("object not found");
    return QStringLiteral("failed get parent list: failed get dir: ") + missingChain(parent);
}

QString makeDir(const StorageMap &storages, const QString &absPath)
{
    const auto location = storages.locate(absPath);
    if (!location)
        return storageNotFound(absPath);
    // An existing folder counts as success (mkdir -p); an existing file is an error.
    if (const auto entry = statEntry(location->localPath))
        return entry->isDir ? QString() : QStringLiteral("file exists");
    // The recursion stops at the storage root, so it never climbs into another storage.
    if (!location->isStorageRoot()) {
        const QString error = makeDir(storages, parentPath(absPath));
        if (!error.isEmpty()) {
            // Wraps the parent's own chain, naming the parent by its storage-side actualPath
            // rather than the virtual path.
            return QStringLiteral("failed to make parent dir [%1]: %2").arg(parentPath(location->actualPath), error);
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(toFsPath(location->localPath), ec);
    return ec ? osErrorText(ec) : QString();
}

// Mount folders are checked first, so a virtual child of the parent answers before any storage
// lookup. "/" has no parent entry to match and skips this step.
FsResult<Obj> getObj(const StorageMap &storages, const QString &absPath)
{
    if (absPath != QLatin1String("/")) {
        for (const Entry &entry : storages.virtualChildren(parentPath(absPath))) {
            if (entry.name == baseName(absPath))
                return {virtualFolder(entry, absPath), {}};
        }
    }
    const auto location = storages.locate(absPath);
    if (!location) {
        // When no storage covers "/", the root is a made-up folder named "root".
        if (absPath == QLatin1String("/")) {
            Entry root;
            root.name = QStringLiteral("root");
            root.isDir = true;
            return {virtualFolder(root, absPath), {}};
        }
        return {std::nullopt, storageNotFound(absPath)};
    }
    auto entry = statEntry(location->localPath);
    if (!entry)
        return {std::nullopt, missingChain(location->localPath)};
    Obj obj;
    obj.entry = *entry;
    obj.absPath = absPath;
    obj.storage = location->storage;
    // A storage root takes the last segment of its virtual path, whatever its local directory is
    // called.
    if (location->isStorageRoot())
        obj.entry.name = baseName(absPath);
    return {obj, {}};
}

FsResult<QList<Obj>> listObjs(const StorageMap &storages, const QString &absPath)
{
    QList<Obj> virtuals;
    for (const Entry &entry : storages.virtualChildren(absPath))
        virtuals.append(virtualFolder(entry, childPath(absPath, entry.name)));

    const auto location = storages.locate(absPath);
    if (!location) {
        if (!virtuals.isEmpty())
            return {virtuals, {}};
        // Only an empty StorageMap at "/" gets the hint to add a storage.
        if (absPath == QLatin1String("/") && storages.isEmpty()) {
            return {std::nullopt, QStringLiteral("failed get storage: storage not found; please add a storage first")};
        }
        return {std::nullopt, storageNotFound(absPath)};
    }

    QList<Obj> objs;
    const auto folder = statEntry(location->localPath);
    QString error;
    if (!folder)
        error = QStringLiteral("failed get objs: failed get dir: ") + missingChain(location->localPath);
    else if (!folder->isDir)
        error = QStringLiteral("failed get objs: not a folder");
    else if (const auto entries = readDir(location->localPath)) {
        for (const Entry &entry : *entries) {
            Obj obj;
            obj.entry = entry;
            obj.absPath = childPath(absPath, entry.name);
            obj.storage = location->storage;
            objs.append(obj);
        }
    } else {
        error = QStringLiteral("failed get objs: failed get dir: permission denied");
    }
    // Errors are kept only when there are no mount folders; otherwise the mount folders alone are
    // listed.
    if (!error.isEmpty() && virtuals.isEmpty())
        return {std::nullopt, error};

    // Mount folders come after the storage's own entries, unless a real entry has the name.
    for (const Obj &v : virtuals) {
        const bool taken =
            std::any_of(objs.begin(), objs.end(), [&](const Obj &o) { return o.entry.name == v.entry.name; });
        if (!taken)
            objs.append(v);
    }
    return {objs, {}};
}

std::optional<QList<Obj>> ListingCache::find(const QString &absPath) const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the caller never holds a reference into the hash.
    if (const auto kept = m_listings.constFind(absPath); kept != m_listings.cend())
        return *kept;
    return std::nullopt;
}

quint64 ListingCache::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

// Callers read generation() before listing and pass it here. Example: listing read at generation
// 3, clear() moves it to 4, so keep(..., 3) stores nothing.
void ListingCache::keep(const QString &absPath, const QList<Obj> &objs, quint64 readInGeneration)
{
    std::lock_guard lock(m_mutex);
    if (readInGeneration == m_generation)
        m_listings.insert(absPath, objs);
}

void ListingCache::clear()
{
    std::lock_guard lock(m_mutex);
    // Bumping the generation makes every listing read before this clear() too old for keep().
    m_listings.clear();
    ++m_generation;
}

} // namespace qovtest::detail
