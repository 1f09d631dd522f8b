/*
 * Builds the background work for a copy or move between storages. transferWork returns a closure
 * that first collects the whole source tree, totals its file sizes for progress, then creates each
 * folder and copies each file with copyFile, which writes under a hidden temporary name and
 * renames it into place. The source of a move is deleted only after every item has been copied.
 * Each folder, file and deletion runs inside a ListingChange on core.listings. The closure holds
 * core by reference and plan by value, so core must outlive the task.
 */
#include "server_core.h"
#include "task_work.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace qovtest::detail {

namespace fs = std::filesystem;

namespace {

// One entry of the flattened tree; relative is appended to the target base to give each item's
// destination.
struct Item
{
    QString relative; ///< "" for the source itself, else "/a/b" below it
    Entry entry;
};

// Pre-order: a folder is listed before its contents, which lets the copy loop create each folder
// before any file goes into it. A folder that cannot be read stays in the list, but nothing below
// it is copied.
void collect(const Entry &entry, const QString &relative, QList<Item> &items)
{
    items.append({relative, entry});
    if (!entry.isDir)
        return;
    const auto children = readDir(entry.localPath);
    if (!children)
        return;
    for (const Entry &child : *children)
        collect(child, relative + QLatin1Char('/') + child.name, items);
}

// One file, piece by piece under a hidden name beside the target, renamed into place when whole.
// "" when done or when the run has to end (the temporary is gone either way).
QString copyFile(TaskRun &run, const Entry &source, const QString &target)
{
    // Opened before the temporary is made, so a source that cannot be read leaves nothing behind
    // in the target folder.
    QFile in(source.localPath);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("failed get [%1] stream: %2").arg(source.name, in.errorString().toLower());
    // The temporary sits in the target's own folder, so the final rename stays on one file system.
    const QString temporary = QFileInfo(target).path() + QLatin1Char('/') + uploadTemporaryName();
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("open %1: %2").arg(target, out.errorString().toLower());
    for (;;) {
        const QByteArray piece = in.read(run.pieceSize());
        // An empty piece with no error is the end of the file; an empty piece with an error is a
        // failed read and goes to the clean-up below.
        if (piece.isEmpty() && in.error() == QFileDevice::NoError)
            break;
        if (piece.isEmpty() || out.write(piece) != piece.size()) {
            out.close();
            QFile::remove(temporary);
            return QStringLiteral("failed to write file: %1").arg(out.errorString().toLower());
        }
        // A false return means the run has to end; the temporary is removed and "" is returned, so
        // the caller checks the run's state to tell this apart from success.
        if (!run.advance(piece.size())) {
            out.close();
            QFile::remove(temporary);
            return {};
        }
    }
    out.close();
    // Nanoseconds to milliseconds: 1715953675417000000 becomes 1715953675417.
    setModifiedTime(temporary, source.mtimeNanos / 1000000);
    std::error_code ec;
    // rename replaces an existing file at the target, which is how a copy with overwrite takes the
    // place of the old file.
    fs::rename(toFsPath(temporary), toFsPath(target), ec);
    if (ec) {
        QFile::remove(temporary);
        return osErrorText(ec);
    }
    return {};
}

} // namespace

TaskWork transferWork(ServerCore &core, const TransferPlan &plan)
{
    // plan is copied into the closure because the task may run after the caller's plan has gone.
    return [&core, plan](TaskRun &run) -> QString {
        run.setStatus(QStringLiteral("getting src object"));
        const auto source = statEntry(plan.srcLocal);
        if (!source)
            return QStringLiteral("failed get src [%1] file: object not found").arg(plan.srcActual);
        const auto dst = core.storages.locate(plan.dstDirAbs);
        if (!dst)
            return storageNotFound(plan.dstDirAbs);
        QList<Item> items;
        collect(*source, QString(), items);
        // Only file sizes add up, folders count 0; a tree of a 10-byte and a 5-byte file gives a
        // total of 15.
        qint64 total = 0;
        for (const Item &item : std::as_const(items))
            total += item.entry.size;
        run.setTotal(total);
        // A run stopped before the first byte ends here with no error and nothing created.
        if (!run.advance(0))
            return {};

        run.setStatus(QStringLiteral("uploading"));
        // dst->localPath is the local folder that dstDirAbs resolves to; base is where the
        // source's own name lands, e.g. ".../backup/docs" for a folder named docs.
        const QString base = dst->localPath + QLatin1Char('/') + source->name;
        for (const Item &item : std::as_const(items)) {
            const QString target = base + item.relative;
            // Every folder and finished file shows in listings at once, as the real server's
            // cache is updated on each put.
            const ListingChange change(core.listings);
            if (item.entry.isDir) {
                // Folders are made through the virtual path, so the storage layer resolves and
                // checks them the same way as a mkdir request.
                const QString error =
                    makeDir(core.storages, cleanPath(plan.dstDirAbs + QLatin1Char('/') + source->name + item.relative));
                if (!error.isEmpty())
                    return error;
                continue;
            }
            // A single-file source (relative "" and not a folder) has no folder item of its own,
            // so the destination folder is ensured here before the copy.
            if (item.relative.isEmpty()) {
                if (const QString error = makeDir(core.storages, plan.dstDirAbs); !error.isEmpty())
                    return error;
            }
            const QString error = copyFile(run, item.entry, target);
            // A stop or failure recorded during the copy ends the loop even when copyFile returned
            // "", so no later item starts.
            if (!error.isEmpty() || run.stopped() || run.failed())
                return error;
        }
        // Reached only when every item was copied; a stopped or failed move keeps its source.
        if (plan.move) {
            const ListingChange change(core.listings);
            std::error_code ec;
            fs::remove_all(toFsPath(plan.srcLocal), ec);
            if (ec)
                return osErrorText(ec);
        }
        return {};
    };
}

} // namespace qovtest::detail
