/*
 * Goes through the candidate uploads in order and gives each a final name, a replace flag or a
 * skip, asking the run only about names an existing file holds. It uses two name sets for each
 * target folder: `takenIn`, the caller's map, is updated in place and lets freeName avoid every
 * name the folder holds; `claimedIn`, kept only for this call, catches a later upload that reuses
 * a name this run already took.
 */
#include "state/upload_conflicts.h"

#include <QFileInfo>

#include <algorithm>

std::optional<QList<PendingUpload>> settleUploadConflicts(const QList<PendingUpload> &candidates,
                                                          QHash<QString, QSet<QString>> &takenIn, ConflictRun &run)
{
    // Counts the candidates that meet an existing entry; each question shows how many remain after
    // it, so three conflicts show 2, 1, then 0.
    int conflictsLeft = int(std::count_if(candidates.cbegin(), candidates.cend(),
                                          [](const PendingUpload &u) { return u.existing.has_value(); }));
    QList<PendingUpload> uploads;
    QHash<QString, QSet<QString>> claimedIn; // names this run puts into each folder
    for (PendingUpload upload : candidates) {
        QSet<QString> &namesThere = takenIn[upload.remoteDir];
        QSet<QString> &claimed = claimedIn[upload.remoteDir];
        // A name this run already claimed gets a numbered free name, and it counts as one conflict
        // settled without asking.
        if (claimed.contains(upload.name)) {
            // An earlier file of this run takes that name already: never over it.
            if (upload.existing)
                --conflictsLeft;
            upload.existing.reset();
            upload.name = NameConflicts::freeName(upload.name, false, namesThere);
        }
        if (upload.existing) {
            --conflictsLeft;
            if (upload.existing->isDir()) {
                // A folder holds the name: a file never takes its place.
                upload.name = NameConflicts::freeName(upload.name, false, namesThere);
            } else {
                const QFileInfo info(upload.localPath);
                const ConflictQuestion question{upload.name,
                                                upload.remoteDir,
                                                info.size(),
                                                info.lastModified().toString(Qt::ISODate),
                                                upload.existing->size(),
                                                upload.existing->modified(),
                                                false,
                                                conflictsLeft,
                                                upload.localPath,
                                                upload.existing->thumb()};
                const std::optional<ConflictChoice> choice = run.decide(question);
                // A cancelled question abandons the whole run: no upload is returned, not even
                // those settled before it.
                if (!choice)
                    return std::nullopt;
                // A skipped upload claims no name, so a later file with the same name still meets
                // the existing one.
                if (*choice == ConflictChoice::Skip)
                    continue;
                if (*choice == ConflictChoice::KeepBoth)
                    upload.name = NameConflicts::freeName(upload.name, false, namesThere);
                else
                    upload.replace = true;
            }
        }
        // Both sets get the final name, whether it is replaced, numbered or new.
        namesThere.insert(upload.name);
        claimed.insert(upload.name);
        uploads.append(upload);
    }
    return uploads;
}
