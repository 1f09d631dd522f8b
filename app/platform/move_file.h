#pragma once

#include <QString>

/// Puts a finished file in place: never over a file that is already there unless told to.
namespace LocalMove {

enum class Outcome {
    Moved, ///< `to` now holds the file
    NameTaken, ///< something already has the name `to`; nothing changed
    Failed, ///< any other error; nothing changed
};

/// Renames `from` to `to` in one step, refusing when `to` exists (Linux: renameat2 with
/// RENAME_NOREPLACE, else a hard link and unlink, else the name claimed with an exclusive create
/// and renamed over that claim; Windows: MoveFileExW without MOVEFILE_REPLACE_EXISTING, long
/// paths in their \\?\ form, a file held for a moment by a scanner tried again). Both lie in the
/// same folder.
Outcome withoutReplacing(const QString &from, const QString &to);

/// The same, replacing whatever `to` holds (the user chose to replace it).
Outcome replacing(const QString &from, const QString &to);

/// The last resort of withoutReplacing() on a file system with neither (FAT, some shares): the
/// target name is created exclusively, then the file renamed over that empty claim. Exposed so
/// that a test can run it where the other two work.
Outcome byClaim(const QString &from, const QString &to);

} // namespace LocalMove
