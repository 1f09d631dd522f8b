#pragma once

#include "transfers/transfer_manager.h"
#include "utils/name_conflicts.h"

#include <QList>
#include <QString>

#include <utility>

/// Files to download, grouped by the remote folder they lie in.
using DownloadGroups = QList<std::pair<QString, QList<TransferManager::DownloadRecord>>>;

/// Decides the downloads whose name `localDir` already holds as a file: skipped ones leave
/// `groups`, replacing ones are marked so, the rest keep both (the queue numbers them). False
/// when the user cancelled: nothing is to be queued then. `windowsNames` as the queue's.
bool settleDownloadConflicts(DownloadGroups &groups, const QString &localDir, ConflictRun &run, bool windowsNames);
