#pragma once

#include <QString>

/// Puts a finished file in place without ever replacing one that is already there.
namespace LocalMove {

enum class Outcome {
    Moved,     ///< `to` now holds the file
    NameTaken, ///< something already has the name `to`; nothing changed
    Failed,    ///< any other error; nothing changed
};

/// Renames `from` to `to` in one step, refusing when `to` exists (Linux: renameat2 with
/// RENAME_NOREPLACE, or a hard link and unlink where the file system lacks it; Windows:
/// MoveFileExW without MOVEFILE_REPLACE_EXISTING). Both lie in the same folder.
Outcome withoutReplacing(const QString &from, const QString &to);

} // namespace LocalMove
