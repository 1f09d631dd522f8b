#pragma once

// Renaming a finished file into place, without Qt.

#include <string>

namespace qov::win32 {

enum class MoveResult {
    Moved, ///< `to` now holds the file
    NameTaken, ///< `to` exists and was not to be replaced; nothing changed
    Failed, ///< any other error; nothing changed
};

/// The form of `path` Win32 accepts past MAX_PATH: "\\?\C:\…" or "\\?\UNC\server\share\…"
/// for an absolute path of 248 characters or more (forward slashes turned round), else `path`.
std::u16string extendedPath(const std::u16string &path);

/// MoveFileExW of `from` to `to`, replacing an existing `to` only when `replace` is set. A file
/// an antivirus scanner or the search indexer holds open for a moment (sharing violation, access
/// denied) is tried again, `attempts` times in all with a growing pause (about 2.5 s for 12).
MoveResult moveFile(const std::u16string &from, const std::u16string &to, bool replace, int attempts = 12);

} // namespace qov::win32
