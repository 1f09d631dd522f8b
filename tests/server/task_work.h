#pragma once

#include "task_store.h"

#include <QString>

// The work behind the background tasks.
namespace qovtest::detail {

class ServerCore;

/// A copy or move between two storages: what to take and where to put it.
struct TransferPlan
{
    QString srcLocal; ///< the file or folder
    QString srcActual; ///< its path inside its storage, for error texts
    QString dstDirAbs; ///< the virtual folder it goes into
    bool move = false; ///< the source goes once everything is copied
};

/// Copies the tree in pieces into the target folder (each file under a hidden temporary name
/// until it is whole), then removes the source of a move.
TaskWork transferWork(ServerCore &core, const TransferPlan &plan);

/// Fetches a loopback URL (following redirects) into the virtual folder dstDirAbs, named after
/// the URL's last path segment.
TaskWork downloadWork(ServerCore &core, const QString &url, const QString &dstDirAbs);
/// The name a download of the URL is stored under: the last path segment, decoded; "download"
/// when there is none.
QString downloadName(const QString &url);

} // namespace qovtest::detail
