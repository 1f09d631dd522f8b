/*
 * Handles the requests that change files on a test server: mkdir, rename, move, copy and remove.
 * Every handler first requires a user and binds the request body. It then checks a permission and
 * joins the sent path onto the user's base path, in an order that varies per handler. Only after
 * these checks does it touch local disk through std::filesystem, turning each error code into
 * reply text. Move and copy share handleTransfer, which filters names per server profile and hands
 * each one to transferOne. That helper renames or copies at once inside one storage, and queues a
 * task when the source and destination are different storages. Each handler that changes disk
 * keeps a ListingChange on ex.core.listings alive for the whole span of its changes.
 */
#include "api_common.h"
#include "handlers.h"
#include "task_work.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace qovtest::detail {

namespace fs = std::filesystem;

namespace {

// Copies a single file or a whole tree, overwriting files already at the destination. The three
// helpers below share one convention: an empty string means success, anything else is the OS error
// text.
QString copyRecursively(const QString &from, const QString &to)
{
    std::error_code ec;
    fs::copy(toFsPath(from), toFsPath(to), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return ec ? osErrorText(ec) : QString();
}

// std::filesystem::remove_all on a path that does not exist sets no error, so a missing path
// counts as success here.
QString removeRecursively(const QString &localPath)
{
    std::error_code ec;
    fs::remove_all(toFsPath(localPath), ec);
    return ec ? osErrorText(ec) : QString();
}

QString renamePath(const QString &from, const QString &to)
{
    std::error_code ec;
    fs::rename(toFsPath(from), toFsPath(to), ec);
    return ec ? osErrorText(ec) : QString();
}

// Refuses empty names, ".", slashes of either kind and NUL. The ".." test is a substring match, so
// "a..b" is refused as well as "..".
bool isBadName(const QString &name)
{
    return name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0));
}

enum class Transfer { Move, Copy };

// An empty error means the transfer succeeded. A present task means the work was queued instead of
// done.
struct TransferOutcome
{
    QString error;
    std::optional<QJsonObject> task; ///< set when the real server would have queued a task
};

// The checks run in a fixed order, and that order decides which error text the client sees when a
// request is wrong in more than one way.
TransferOutcome transferOne(Exchange &ex, const User &user, Transfer kind, const QString &srcPath,
                            const QString &dstDir)
{
    const StorageMap &storages = ex.core.storages;
    const auto src = storages.locate(srcPath);
    if (!src)
        return {QStringLiteral("failed get src storage: ") + storageNotFoundReason(srcPath), {}};
    const auto dst = storages.locate(dstDir);
    if (!dst)
        return {QStringLiteral("failed get dst storage: ") + storageNotFoundReason(dstDir), {}};
    // AList compares the two storages before it looks at the object: a mount point moved into
    // the storage above it is refused as crossing storages.
    if (kind == Transfer::Move && !ex.core.isOpenList() && src->storage.id != dst->storage.id)
        return {QStringLiteral("can't move files between two storages, try to copy"), {}};
    // A storage root can't be moved or copied, even though it exists on disk.
    const auto srcEntry = statEntry(src->localPath);
    if (!srcEntry || src->isStorageRoot())
        return {QStringLiteral("failed to get src object: ") + missingChain(src->localPath), {}};
    const auto dstEntry = statEntry(dst->localPath);
    if (!dstEntry || !dstEntry->isDir)
        return {QStringLiteral("failed to get dst dir: ") + missingChain(dst->localPath), {}};

    // The entry keeps its own name under the destination folder. For example, source "/a/x.txt"
    // with destination "/b" gives "<local path of /b>/x.txt".
    const QString target = dst->localPath + QLatin1Char('/') + srcEntry->name;
    const bool sameStorage = src->storage.id == dst->storage.id;
    // Refuses copying or moving a folder into itself or into one of its descendants. This check
    // runs only when both paths resolve to the same storage.
    if (sameStorage && (dstDir == srcPath || isInside(dstDir, srcPath)))
        return {QStringLiteral("the destination folder is a subfolder of the source folder"), {}};

    // Inside one storage the work happens synchronously and no task is created.
    if (sameStorage) {
        return {kind == Transfer::Move ? renamePath(src->localPath, target) : copyRecursively(src->localPath, target),
                {}};
    }
    if (kind == Transfer::Move && !ex.core.isOpenList())
        return {QStringLiteral("can't move files between two storages, try to copy"), {}};

    // Across storages the work is a task: the reply reports it pending, a worker copies.
    const QString name = QStringLiteral("%1 [%2](%3) to [%4](%5)")
                             .arg(kind == Transfer::Move ? QStringLiteral("move") : QStringLiteral("copy"),
                                  src->storage.mountPath, src->actualPath, dst->storage.mountPath, dst->actualPath);
    // The plan carries the local source, its path inside its storage, the destination folder as a
    // user-visible path, and whether the source goes away afterwards.
    const TransferPlan plan{src->localPath, src->actualPath, dstDir, kind == Transfer::Move};
    const TaskInfo task = ex.core.tasks.add(kind == Transfer::Move ? TaskKind::Move : TaskKind::Copy, name, user,
                                            transferWork(ex.core, plan));
    return {QString(), taskInfoJson(ex.core.profile, task)};
}

// Serves both move and copy. It validates the request, then transfers names one at a time and
// stops at the first failure.
void handleTransfer(Exchange &ex, Transfer kind)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    const auto bound = bindRequest(ex, "MoveCopyReq",
                                   {{"src_dir", "SrcDir", FieldType::String},
                                    {"dst_dir", "DstDir", FieldType::String},
                                    {"names", "Names", FieldType::StringList},
                                    {"overwrite", "Overwrite", FieldType::Bool},
                                    {"skip_existing", "SkipExisting", FieldType::Bool}});
    if (!bound)
        return;
    QStringList names = bound->list("names");
    // The empty-list check runs before the permission check, so a request with both problems gets
    // a 400 rather than a 403.
    if (names.isEmpty()) {
        ex.replyError(400, QStringLiteral("Empty file names"));
        return;
    }
    if (!user->can(kind == Transfer::Move ? perm::kMove : perm::kCopy)) {
        ex.replyError(403, QStringLiteral("permission denied"));
        return;
    }
    const auto srcDir = joinUserPath(ex, *user, bound->string("src_dir"));
    if (!srcDir)
        return;
    const auto dstDir = joinUserPath(ex, *user, bound->string("dst_dir"));
    if (!dstDir)
        return;
    // Only the newer AList profile rejects bad names here, and it rejects the whole request if any
    // single name is bad.
    if (ex.core.isAlistNew() && std::any_of(names.begin(), names.end(), isBadName)) {
        ex.replyError(400, QStringLiteral("invalid file name"));
        return;
    }
    if (ex.core.isOpenList()) {
        // OpenList drops, without an error, any name that would resolve outside the source folder,
        // for example "../x".
        names.removeIf([&](const QString &name) { return !isInside(childPath(*srcDir, name), *srcDir); });
    }
    // skip_existing is ignored under the Classic profile.
    const bool skipExisting = ex.core.profile != Profile::Classic && bound->boolean("skip_existing");
    // Without overwrite, each name already present at the destination is either dropped
    // (skip_existing) or fails the whole request with 403. Nothing has been touched on disk at
    // that point.
    if (!bound->boolean("overwrite")) {
        QStringList kept;
        for (const QString &name : names) {
            if (!getObj(ex.core.storages, childPath(*dstDir, name)).value) {
                kept.append(name);
            } else if (!skipExisting) {
                ex.replyError(403, QStringLiteral("file [%1] exists").arg(name));
                return;
            }
        }
        names = kept;
    }

    QJsonArray tasks;
    const ListingChange change(ex.core.listings);
    // Names transferred before a failing one stay transferred, because the reply is a 500 with no
    // rollback.
    for (const QString &name : names) {
        const TransferOutcome outcome = transferOne(ex, *user, kind, childPath(*srcDir, name), *dstDir);
        if (!outcome.error.isEmpty()) {
            ex.replyError(500, outcome.error);
            return;
        }
        if (outcome.task)
            tasks.append(*outcome.task);
    }

    const QString verb = kind == Transfer::Move ? QStringLiteral("move") : QStringLiteral("copy");
    // OpenList reports in its own texts. For example, two copies across storages reply
    // "Successfully created 2 copy task(s)" along with both task objects.
    if (ex.core.isOpenList()) {
        if (tasks.isEmpty()) {
            ex.replyData(QJsonObject{
                {"message",
                 QStringLiteral("%1 operations completed immediately").arg(kind == Transfer::Move ? "Move" : "Copy")}});
        } else {
            ex.replyData(QJsonObject{
                {"message", QStringLiteral("Successfully created %1 %2 task(s)").arg(tasks.size()).arg(verb)},
                {"tasks", tasks}});
        }
        return;
    }
    // Otherwise a move replies with no data, and a copy replies with its task list, which is empty
    // when every name stayed in one storage.
    if (kind == Transfer::Move)
        ex.replyData();
    else
        ex.replyData(QJsonObject{{"tasks", tasks}});
}

} // namespace

// Unlike rename, the path is joined before the write permission is checked, so a bad path is
// reported first.
void handleFsMkdir(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    const auto bound = bindRequest(ex, "MkdirOrLinkReq", {{"path", "path", FieldType::String}});
    if (!bound)
        return;
    const auto path = joinUserPath(ex, *user, bound->string("path"));
    if (!path)
        return;
    if (!user->can(perm::kWrite)) {
        ex.replyError(403, QStringLiteral("permission denied"));
        return;
    }
    const ListingChange change(ex.core.listings);
    const QString error = makeDir(ex.core.storages, *path);
    if (!error.isEmpty()) {
        ex.replyError(500, error);
        return;
    }
    ex.replyData();
}

void handleFsRename(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    const auto bound = bindRequest(ex, "RenameReq",
                                   {{"path", "Path", FieldType::String},
                                    {"name", "Name", FieldType::String},
                                    {"overwrite", "Overwrite", FieldType::Bool}});
    if (!bound)
        return;
    if (!user->can(perm::kRename)) {
        ex.replyError(403, QStringLiteral("permission denied"));
        return;
    }
    const auto path = joinUserPath(ex, *user, bound->string("path"));
    if (!path)
        return;
    const QString name = bound->string("name");
    // The name rules differ per profile: newer AList answers 400, while OpenList answers 403 with
    // its relative-path message.
    if (ex.core.isAlistNew() && isBadName(name)) {
        ex.replyError(400, QStringLiteral("invalid file name"));
        return;
    }
    if (ex.core.isOpenList()
        && (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
            || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))) {
        ex.replyError(403, relativePathMessage(ex.core.profile));
        return;
    }
    const QString target = childPath(parentPath(*path), name);
    // target != *path lets a rename to the same name pass without overwrite.
    if (!bound->boolean("overwrite") && target != *path && getObj(ex.core.storages, target).value) {
        ex.replyError(403, QStringLiteral("file [%1] exists").arg(name));
        return;
    }
    const auto location = ex.core.storages.locate(*path);
    if (!location) {
        ex.replyError(500, storageNotFound(*path));
        return;
    }
    if (location->isStorageRoot() || !statEntry(location->localPath)) {
        ex.replyError(500, QStringLiteral("failed to get src object: ") + missingChain(location->localPath));
        return;
    }
    const ListingChange change(ex.core.listings);
    // Only the last path component changes, because the new local path is built from the directory
    // of the old local path.
    const QString error =
        renamePath(location->localPath, QFileInfo(location->localPath).path() + QLatin1Char('/') + name);
    if (!error.isEmpty()) {
        ex.replyError(500, error);
        return;
    }
    ex.replyData();
}

void handleFsMove(Exchange &ex)
{
    handleTransfer(ex, Transfer::Move);
}

void handleFsCopy(Exchange &ex)
{
    handleTransfer(ex, Transfer::Copy);
}

// Removes each name in turn. A storage root is refused, names already missing are skipped, and the
// handler stops at the first error, leaving earlier removals done.
void handleFsRemove(Exchange &ex)
{
    const auto user = requireUser(ex);
    if (!user)
        return;
    const auto bound =
        bindRequest(ex, "RemoveReq", {{"dir", "Dir", FieldType::String}, {"names", "Names", FieldType::StringList}});
    if (!bound)
        return;
    const QStringList names = bound->list("names");
    if (names.isEmpty()) {
        ex.replyError(400, QStringLiteral("Empty file names"));
        return;
    }
    if (!user->can(perm::kRemove)) {
        ex.replyError(403, QStringLiteral("permission denied"));
        return;
    }
    const auto dir = joinUserPath(ex, *user, bound->string("dir"));
    if (!dir)
        return;
    const ListingChange change(ex.core.listings);
    for (const QString &name : names) {
        const QString path = childPath(*dir, name);
        const auto location = ex.core.storages.locate(path);
        if (!location) {
            ex.replyError(500, storageNotFound(path));
            return;
        }
        if (location->isStorageRoot()) {
            ex.replyError(500, QStringLiteral("delete root folder is not allowed, please goto the "
                                              "manage page to delete the storage instead"));
            return;
        }
        if (!statEntry(location->localPath))
            continue; // already gone: not an error
        const QString error = removeRecursively(location->localPath);
        if (!error.isEmpty()) {
            ex.replyError(500, error);
            return;
        }
    }
    ex.replyData();
}

} // namespace qovtest::detail
