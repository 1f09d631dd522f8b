#pragma once

#include "transfers/folder_walk.h"
#include "utils/name_conflicts.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

/// Decides the names of uploads into folders that already hold some of them. `takenIn` maps each
/// target folder to the names it holds (updated with the names this run takes). A name the
/// folder holds as a file is asked about through `run` (替换 / 跳过 / 保留两者); one a folder
/// holds, or one an earlier upload of the same run takes, is numbered and kept beside. Returns
/// the uploads to queue, in order; none when the user cancelled (nothing is to be queued then).
/// Nothing is ever replaced unless the user chose to.
std::optional<QList<PendingUpload>> settleUploadConflicts(const QList<PendingUpload> &candidates,
                                                          QHash<QString, QSet<QString>> &takenIn, ConflictRun &run);
