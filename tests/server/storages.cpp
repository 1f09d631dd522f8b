/*
 * Maps the mount paths of the virtual tree onto local folders and reads entries from the local
 * disk. StorageMap keeps the mounted storages under a mutex and answers which storage covers a
 * path (the longest mount wins), which virtual folders lie above the mounts, and what is mounted
 * exactly at a path. The free functions clean and split server-absolute paths and convert names
 * between QString and filesystem paths as UTF-8. They also stat single entries, list folders in
 * UTF-8 byte order with upload temporaries hidden, and name or recognize those temporaries.
 */
#include "storages.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace qovtest::detail {

namespace fs = std::filesystem;

namespace {

QString fromFsName(const fs::path &path)
{
    // Going through u8string keeps non-ASCII names intact whatever the platform's narrow encoding
    // is.
    const std::u8string name = path.filename().u8string();
    return QString::fromUtf8(reinterpret_cast<const char *>(name.data()), qsizetype(name.size()));
}

#ifndef Q_OS_UNIX
qint64 toUnixNanos(fs::file_time_type time)
{
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(system.time_since_epoch()).count();
}
#endif

std::optional<Entry> entryFor(const fs::path &path, const QString &name, const QString &localPath)
{
#ifdef Q_OS_UNIX
    // One look at the file where the portable calls below take three (a listing makes one per
    // entry); the same answers.
    struct stat info
    {
    };
    // Both branches follow symbolic links. An entry that cannot be stat'ed, such as a dangling
    // link, is dropped by returning nullopt.
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    Entry found;
    found.name = name;
    found.localPath = localPath;
    found.isDir = S_ISDIR(info.st_mode);
    // The size is set only for files, so folders keep the Entry default.
    if (!found.isDir)
        found.size = qint64(info.st_size);
    // For example, 2 seconds and 5 nanoseconds give 2000000005.
    found.mtimeNanos = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return found;
#else
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        return std::nullopt;
    Entry entry;
    entry.name = name;
    entry.localPath = localPath;
    entry.isDir = fs::is_directory(status);
    if (!entry.isDir) {
        const auto size = fs::file_size(path, ec);
        // A size or time that cannot be read becomes 0 instead of dropping the entry.
        entry.size = ec ? 0 : qint64(size);
    }
    const auto time = fs::last_write_time(path, ec);
    entry.mtimeNanos = ec ? 0 : toUnixNanos(time);
    return entry;
#endif
}

} // namespace

// Always returns an absolute path without empty, "." or ".." segments, and backslashes count as
// separators. For example, "a\b/./../c//d" becomes "/a/c/d". A ".." at the root is dropped, and an
// empty input gives "/".
QString cleanPath(const QString &path)
{
    QString fixed = path;
    fixed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList out;
    for (const QString &part : fixed.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(part);
    }
    return QLatin1Char('/') + out.join(QLatin1Char('/'));
}

QString joinBasePath(const QString &base, const QString &request)
{
    // Cleaning the request on its own first keeps ".." from climbing out of base. For example,
    // base "/x" with "../../y" gives "/y", then "/x/y".
    return cleanPath(cleanPath(base) + QLatin1Char('/') + cleanPath(request));
}

bool isRelativeEscape(const QString &rawPath, Profile profile)
{
    if (profile == Profile::OpenList) {
        // A name like "a..b" stays allowed: only a ".." that cleaning removes counts.
        return rawPath.contains(QLatin1String("..")) && !cleanPath(rawPath).contains(QLatin1String(".."));
    }
    // For other profiles only a whole ".." segment counts: "../x", "x/.." and "a/../b" are
    // escapes, "x..y" is not. Under OpenList, "a/../b" cleans to "/b" and counts as well.
    return rawPath == QLatin1String("..") || rawPath.endsWith(QLatin1String("/.."))
        || rawPath.startsWith(QLatin1String("../")) || rawPath.contains(QLatin1String("/../"));
}

QString relativePathMessage(Profile profile)
{
    return profile == Profile::OpenList ? QStringLiteral("using relative path is not allowed")
                                        : QStringLiteral("access using relative path is not allowed");
}

QString parentPath(const QString &cleanAbsPath)
{
    const qsizetype slash = cleanAbsPath.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a", while "/a" (slash at index 0) and "/" give "/".
    return slash <= 0 ? QStringLiteral("/") : cleanAbsPath.left(slash);
}

QString baseName(const QString &cleanAbsPath)
{
    if (cleanAbsPath == QLatin1String("/"))
        return QStringLiteral("/");
    return cleanAbsPath.mid(cleanAbsPath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString childPath(const QString &dir, const QString &name)
{
    return cleanPath(dir + QLatin1Char('/') + name);
}

bool isInside(const QString &path, const QString &dir)
{
    // The root contains every path but itself. Elsewhere the trailing slash keeps "/ab" out of
    // "/a", and no path is inside itself.
    if (dir == QLatin1String("/"))
        return path != dir;
    return path.startsWith(dir + QLatin1Char('/'));
}

void StorageMap::add(const QString &mountPath, const QString &localDir, StorageOptions options)
{
    std::lock_guard lock(m_mutex);
    Storage storage;
    storage.mountPath = cleanPath(mountPath);
    storage.localDir = QDir::cleanPath(QDir(localDir).absolutePath());
    storage.options = options;
    storage.mountedNanos = QDateTime::currentMSecsSinceEpoch() * 1000000;
    // Adding a mount path already present replaces that storage in place, keeping its id and its
    // position.
    for (Storage &existing : m_storages) {
        if (existing.mountPath == storage.mountPath) {
            storage.id = existing.id;
            existing = storage;
            return;
        }
    }
    // Ids follow the last storage's id, starting at 1.
    storage.id = m_storages.isEmpty() ? 1 : m_storages.last().id + 1;
    m_storages.append(storage);
}

QList<Storage> StorageMap::all() const
{
    std::lock_guard lock(m_mutex);
    return m_storages;
}

bool StorageMap::isEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_storages.isEmpty();
}

std::optional<Location> StorageMap::locate(const QString &absPath) const
{
    std::lock_guard lock(m_mutex);
    const Storage *best = nullptr;
    for (const Storage &storage : m_storages) {
        // The longest covering mount wins. For example, with mounts "/" and "/a", the path "/a/b"
        // resolves to "/a" with an actual path of "/b".
        const bool covers = absPath == storage.mountPath || isInside(absPath, storage.mountPath);
        if (covers && (!best || storage.mountPath.size() > best->mountPath.size()))
            best = &storage;
    }
    if (!best)
        return std::nullopt;
    Location location;
    location.storage = *best;
    location.actualPath =
        best->mountPath == QLatin1String("/") ? absPath : cleanPath(absPath.mid(best->mountPath.size()));
    location.localPath = location.isStorageRoot() ? best->localDir : best->localDir + location.actualPath;
    return location;
}

QList<Entry> StorageMap::virtualChildren(const QString &absPath) const
{
    std::lock_guard lock(m_mutex);
    QList<Entry> children;
    for (const Storage &storage : m_storages) {
        if (!isInside(storage.mountPath, absPath))
            continue;
        // Takes the first segment below absPath. With mounts "/a/b/c" and "/a/d" under "/a", the
        // names are "b" and "d"; under "/", the mount "/x/y" gives "x".
        const QString rest = storage.mountPath.mid(absPath == QLatin1String("/") ? 1 : absPath.size() + 1);
        const QString name = rest.section(QLatin1Char('/'), 0, 0);
        const bool known =
            std::any_of(children.begin(), children.end(), [&](const Entry &e) { return e.name == name; });
        // Several mounts sharing a first segment give one entry, which takes the mount time of the
        // first storage found.
        if (known)
            continue;
        Entry entry;
        entry.name = name;
        entry.isDir = true;
        entry.mtimeNanos = storage.mountedNanos;
        children.append(entry);
    }
    // Sorted by UTF-8 bytes, the same order that readDir gives.
    std::sort(children.begin(), children.end(),
              [](const Entry &a, const Entry &b) { return a.name.toUtf8() < b.name.toUtf8(); });
    return children;
}

std::optional<Storage> StorageMap::mountedAt(const QString &absPath) const
{
    std::lock_guard lock(m_mutex);
    for (const Storage &storage : m_storages) {
        if (storage.mountPath == absPath)
            return storage;
    }
    return std::nullopt;
}

fs::path toFsPath(const QString &localPath)
{
    const QByteArray utf8 = localPath.toUtf8();
    // Building from a u8string hands the filesystem UTF-8 bytes whatever the local narrow encoding
    // is.
    return fs::path(std::u8string(reinterpret_cast<const char8_t *>(utf8.constData()), size_t(utf8.size())));
}

std::optional<Entry> statEntry(const QString &localPath)
{
    const fs::path path = toFsPath(localPath);
    return entryFor(path, fromFsName(path), localPath);
}

std::optional<QList<Entry>> readDir(const QString &localPath)
{
    std::error_code ec;
    fs::directory_iterator it(toFsPath(localPath), ec);
    // A missing or unreadable folder gives nullopt, which callers can tell apart from an empty
    // folder.
    if (ec)
        return std::nullopt;
    // In byte order of the UTF-8 names, as Go sorts them; each name encoded once.
    std::vector<std::pair<QByteArray, Entry>> found;
    for (const fs::directory_entry &dirEntry : it) {
        const QString name = fromFsName(dirEntry.path());
        if (isUploadTemporary(name))
            continue;
        // An entry that disappears between the listing and the stat is left out.
        if (auto entry = entryFor(dirEntry.path(), name, localPath + QLatin1Char('/') + name))
            found.emplace_back(name.toUtf8(), std::move(*entry));
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Entry> entries;
    entries.reserve(qsizetype(found.size()));
    for (auto &[key, entry] : found)
        entries.append(std::move(entry));
    return entries;
}

bool isUploadTemporary(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.upload-[0-9a-f]{16}\\.part$"));
    // The prefix test skips the regular expression for ordinary names. Only ".upload-", then 16
    // lowercase hex digits, then ".part" match.
    return name.startsWith(QLatin1String(".upload-")) && pattern.match(name).hasMatch();
}

QString uploadTemporaryName()
{
    // Width 16, base 16 and fill '0' always give 16 lowercase hex digits, which is exactly the
    // form isUploadTemporary accepts.
    return QStringLiteral(".upload-%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

void setModifiedTime(const QString &localPath, qint64 unixMillis)
{
    const auto system = std::chrono::system_clock::time_point(std::chrono::milliseconds(unixMillis));
    std::error_code ec;
    // Failures are ignored, because the error code is never read.
    fs::last_write_time(toFsPath(localPath), std::chrono::file_clock::from_sys(system), ec);
}

} // namespace qovtest::detail
