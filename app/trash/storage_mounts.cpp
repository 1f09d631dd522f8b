/*
 * Works out which storage of the server holds a folder, as the account sees it. The pure Mounts
 * helpers compare paths and classify listing entries and server refusal messages. StorageMounts
 * caches either an administrator's storage list or, per folder, the mount names learnt from
 * listings. rootOf and mountsAmong try the storage list once for administrators and otherwise list
 * parent folders. A generation counter, bumped by forget(), makes coroutines that finish after a
 * forget() drop what they learnt instead of caching it.
 */
#include "trash/storage_mounts.h"

#include "models/file_list_result.h"
#include "models/storage_entry.h"
#include "net/alist_api.h"
#include "utils/remote_paths.h"

namespace Mounts {

QString storageRootOf(const QStringList &mounts, const QString &folder)
{
    // Starting at "/" lets a folder under no listed mount get the account root, and the longest
    // match wins: mounts "/a" and "/a/b" with folder "/a/b/c" give "/a/b".
    QString best = QStringLiteral("/");
    for (const QString &mount : mounts) {
        const bool holds = mount == folder || RemotePaths::isInside(folder, mount);
        if (holds && mount.size() > best.size())
            best = mount;
    }
    return best;
}

std::optional<QString> asSeenFrom(const QString &basePath, const QString &mountPath)
{
    // Collapses repeated and trailing slashes, so "//x/y/" becomes "/x/y" and an empty path
    // becomes "/".
    const auto clean = [](const QString &path) {
        return u'/' + path.split(u'/', Qt::SkipEmptyParts).join(u'/');
    };
    const QString base = clean(basePath);
    const QString mount = clean(mountPath);
    if (mount == base || RemotePaths::isInside(base, mount))
        return QStringLiteral("/");
    if (RemotePaths::isInside(mount, base))
        return base == u"/" ? mount : mount.mid(base.size());
    return std::nullopt;
}

bool isMountPoint(const QJsonObject &entry)
{
    if (!entry.value(QStringLiteral("is_dir")).toBool())
        return false;
    if (entry.contains(QStringLiteral("mount_details")))
        return true;
    const QJsonValue path = entry.value(QStringLiteral("path"));
    const QJsonValue id = entry.value(QStringLiteral("id"));
    return path.isString() && path.toString().isEmpty() && (id.isUndefined() || id.isNull() || id.toString().isEmpty());
}

QStringList candidatesBelow(const QString &root, const QString &folder)
{
    QStringList candidates{root};
    // A folder not strictly inside root, including root itself, yields just root.
    if (!RemotePaths::isInside(folder, root))
        return candidates;
    // Skips root and its separator: root "/a" and folder "/a/b/c" give "/a", "/a/b", "/a/b/c".
    const QStringList below = folder.mid(root == u"/" ? 1 : root.size() + 1).split(u'/', Qt::SkipEmptyParts);
    QString path = root;
    for (const QString &name : below) {
        path = RemotePaths::child(path, name);
        candidates << path;
    }
    return candidates;
}

bool isNoStorage(const QString &serverMessage)
{
    return serverMessage.contains(QLatin1String("storage not found"));
}

bool isAcrossStorages(const QString &serverMessage)
{
    return serverMessage.contains(QLatin1String("between two storages"));
}

bool isUnsupported(const QString &serverMessage)
{
    // These words match case-insensitively, unlike the two exact-case checks above.
    for (const char *words :
         {"not implement", "not support", "permission denied", "read only", "read-only", "readonly"}) {
        if (serverMessage.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace Mounts

StorageMounts::StorageMounts(std::shared_ptr<AlistApi> api)
    : m_api(std::move(api))
{ }

void StorageMounts::forget()
{
    m_listAsked = false;
    m_listed.reset();
    m_mountNames.clear();
    // The bump makes any look still awaiting a reply skip storing its answer.
    ++m_generation;
}

QCoro::Task<QString> StorageMounts::rootOf(std::shared_ptr<StorageMounts> self, QString folder)
{
    // Only an administrator asks for the storage list, at most once until forget().
    if (self->m_api->isAdmin() && !self->m_listAsked)
        co_await learnStorageList(self);
    // An empty list falls through to learning from listings.
    if (self->m_listed && !self->m_listed->isEmpty())
        co_return Mounts::storageRootOf(*self->m_listed, folder);
    // Each folder on the way down is a mount when its parent's listing marks it as one.
    QString root = QStringLiteral("/");
    // "/" itself is dropped because it is the default. For "/a/b", "/" and "/a" are listed in
    // turn, and a later marked step overwrites root, so the deepest mount wins.
    const QStringList chain = Mounts::candidatesBelow(QStringLiteral("/"), folder).mid(1);
    for (const QString &step : chain) {
        const QSet<QString> names = co_await mountNamesIn(self, RemotePaths::parent(step));
        if (names.contains(RemotePaths::lastElement(step)))
            root = step;
    }
    co_return root;
}

QCoro::Task<QSet<QString>> StorageMounts::mountsAmong(std::shared_ptr<StorageMounts> self, QString folder,
                                                      QStringList names)
{
    if (self->m_api->isAdmin() && !self->m_listAsked)
        co_await learnStorageList(self);
    QSet<QString> mounts;
    // Here even an empty list answers, and gives no mounts.
    if (self->m_listed) {
        for (const QString &name : names) {
            if (self->m_listed->contains(RemotePaths::child(folder, name)))
                mounts.insert(name);
        }
        co_return mounts;
    }
    const QSet<QString> marked = co_await mountNamesIn(self, folder);
    for (const QString &name : names) {
        if (marked.contains(name))
            mounts.insert(name);
    }
    co_return mounts;
}

QCoro::Task<> StorageMounts::learnStorageList(std::shared_ptr<StorageMounts> self)
{
    const quint64 generation = self->m_generation;
    const std::optional<QList<StorageEntry>> storages = co_await self->m_api->adminStorages();
    // A forget() during the wait discards this answer.
    if (generation != self->m_generation)
        co_return; // forgotten meanwhile: the next look asks again
    self->m_listAsked = true;
    // A failed request still counts as asked, so it is not repeated before forget().
    if (!storages)
        co_return; // learnt from listings instead
    QStringList mounts;
    for (const StorageEntry &storage : *storages) {
        // Storages the account cannot reach are left out.
        if (const auto seen = Mounts::asSeenFrom(self->m_api->basePath(), storage.mountPath))
            mounts << *seen;
    }
    self->m_listed = mounts;
}

QCoro::Task<QSet<QString>> StorageMounts::mountNamesIn(std::shared_ptr<StorageMounts> self, QString folder)
{
    const auto known = self->m_mountNames.constFind(folder);
    if (known != self->m_mountNames.cend())
        co_return *known;
    const quint64 generation = self->m_generation;
    QSet<QString> names;
    try {
        const FileListResult listing = co_await self->m_api->list(folder);
        for (const QJsonObject &entry : listing.content) {
            if (Mounts::isMountPoint(entry))
                names.insert(entry.value(QStringLiteral("name")).toString());
        }
    } catch (const std::exception &) {
        // A failed listing returns no names and is not cached, so a later call lists again.
        co_return names; // not kept: the next look asks again
    }
    if (generation == self->m_generation)
        self->m_mountNames.insert(folder, names);
    co_return names;
}
