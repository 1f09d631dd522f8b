/*
 * Finds the downloads whose local name is already taken by a file and settles each one through a
 * ConflictRun. It makes one pass to count the conflicts, then a second pass that asks about each
 * in turn. Skipped records are dropped, replacing ones are marked, and the rest are kept for the
 * queue to number. A cancel returns false at once.
 */
#include "state/download_conflicts.h"

#include "utils/local_names.h"
#include "utils/local_paths.h"

#include <QFileInfo>

namespace {

/// The file of that name in `localDir`, when one is there (a folder of the name is no question:
/// the download is numbered beside it).
std::optional<QFileInfo> localFile(const QString &localDir, const QString &name, bool windowsNames)
{
    // The name is checked as the queue would write it; when sanitize gives no name, the remote
    // name is used unchanged.
    const QString local = LocalNames::sanitize(name, windowsNames).value_or(name);
    const QFileInfo info(LocalPaths::join(localDir, local));
    if (!info.isFile())
        return std::nullopt;
    return info;
}

} // namespace

bool settleDownloadConflicts(DownloadGroups &groups, const QString &localDir, ConflictRun &run, bool windowsNames)
{
    // This counts every conflict up front so each question can tell how many follow it; three
    // taken names give 2, 1, 0.
    int left = 0;
    for (const auto &group : std::as_const(groups)) {
        for (const TransferManager::DownloadRecord &record : group.second)
            left += localFile(localDir, record.name, windowsNames) ? 1 : 0;
    }
    for (auto &group : groups) {
        QList<TransferManager::DownloadRecord> kept;
        for (TransferManager::DownloadRecord record : std::as_const(group.second)) {
            const std::optional<QFileInfo> there = localFile(localDir, record.name, windowsNames);
            if (there) {
                --left;
                const ConflictQuestion question{record.name,   localDir,
                                                record.size,   record.modified,
                                                there->size(), there->lastModified().toString(Qt::ISODate),
                                                false,         left,
                                                record.thumb,  there->filePath()};
                const std::optional<ConflictChoice> choice = run.decide(question);
                if (!choice)
                    return false;
                if (*choice == ConflictChoice::Skip)
                    continue;
                // Keep-both sets replace to false.
                record.replace = *choice == ConflictChoice::Replace;
            }
            kept.append(record);
        }
        // A group whose records were all skipped stays with an empty list.
        group.second = kept;
    }
    return true;
}
