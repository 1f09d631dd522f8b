#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class AlistApi;

/// Where the storages of an account are mounted, as the account sees them (relative to its base
/// path). A move between two storages is refused by AList and becomes a slow copy on OpenList,
/// so the recycle bin keeps one folder at the root of each storage.
namespace Mounts {

/// The deepest of `mounts` that holds `folder` (or is it): the root of the storage whose items
/// `folder` lists. "/" when none does: the account's root lies inside one storage.
QString storageRootOf(const QStringList &mounts, const QString &folder);

/// A server mount path as an account with `basePath` sees it: "/" when the base path lies
/// inside the storage, the path below the base path when the storage lies inside it, nullopt
/// when the account cannot reach it.
std::optional<QString> asSeenFrom(const QString &basePath, const QString &mountPath);

/// True for a listing entry that is a storage's mount point: OpenList tells with
/// "mount_details", AList gives a mount folder an empty driver "path" and "id" (a folder of a
/// cloud drive may have an empty path, but then has an id).
bool isMountPoint(const QJsonObject &entry);

/// The folders to try for a recycle bin of `folder`'s items, outermost first: `root`, then each
/// folder on the way down to `folder` itself (which always lies in the items' own storage).
QStringList candidatesBelow(const QString &root, const QString &folder);

/// Refusals that mean the path lies in no storage (a virtual level) or in another storage.
bool isNoStorage(const QString &serverMessage);
bool isAcrossStorages(const QString &serverMessage);
/// Refusals that say the storage (or the account there) cannot make folders or move: the
/// storage keeps no recycle bin. Anything else (a busy server, a lost session) is no verdict.
bool isUnsupported(const QString &serverMessage);

} // namespace Mounts

/// The mounts of one session, learnt lazily and kept until forget(): an administrator's from
/// the storage list, anyone else's from the listings of the folders on the way to an item.
class StorageMounts final
{
    Q_DISABLE_COPY_MOVE(StorageMounts)

public:
    explicit StorageMounts(std::shared_ptr<AlistApi> api);

    /// The root of the storage that holds `folder`'s items. Failures to learn leave the
    /// answer at the outermost folder known to be a storage (the caller tries deeper ones).
    static QCoro::Task<QString> rootOf(std::shared_ptr<StorageMounts> self, QString folder);
    /// Which of `names` in `folder` are mount points themselves: those are storages, which
    /// never move into a recycle bin (OpenList would copy the whole storage).
    static QCoro::Task<QSet<QString>> mountsAmong(std::shared_ptr<StorageMounts> self, QString folder,
                                                  QStringList names);
    /// Drops what was learnt (a move was refused as crossing storages).
    void forget();

private:
    static QCoro::Task<> learnStorageList(std::shared_ptr<StorageMounts> self);
    static QCoro::Task<QSet<QString>> mountNamesIn(std::shared_ptr<StorageMounts> self, QString folder);

    std::shared_ptr<AlistApi> m_api;
    bool m_listAsked = false; ///< the storage list was asked for
    std::optional<QStringList> m_listed; ///< from the storage list, when it answered
    QHash<QString, QSet<QString>> m_mountNames; ///< folder → names of the mounts in it
    quint64 m_generation = 0; ///< bumped by forget()
};
