#include "local_move.h"

#include <windows.h>

#include <algorithm>

namespace qov::win32 {

namespace {

constexpr std::size_t kLongFrom = 248; // a folder's limit: MAX_PATH less room for an 8.3 name

bool isDriveAbsolute(const std::u16string &path)
{
    return path.size() >= 3 && ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'))
        && path[1] == u':' && path[2] == u'\\';
}

} // namespace

std::u16string extendedPath(const std::u16string &path)
{
    if (path.size() < kLongFrom || path.rfind(u"\\\\?\\", 0) == 0)
        return path;
    std::u16string native = path;
    std::replace(native.begin(), native.end(), u'/', u'\\');
    if (isDriveAbsolute(native))
        return u"\\\\?\\" + native;
    if (native.rfind(u"\\\\", 0) == 0)
        return u"\\\\?\\UNC\\" + native.substr(2);
    return path; // relative: Win32 takes no long form of those
}

MoveResult moveFile(const std::u16string &from, const std::u16string &to, bool replace, int attempts)
{
    const std::u16string source = extendedPath(from);
    const std::u16string target = extendedPath(to);
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(reinterpret_cast<LPCWSTR>(source.c_str()), reinterpret_cast<LPCWSTR>(target.c_str()), flags))
            return MoveResult::Moved;
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return MoveResult::NameTaken;
        // A scanner or indexer that opened the new file without sharing lets go within moments.
        const bool held =
            error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
        if (!held || attempt >= attempts)
            return MoveResult::Failed;
        Sleep(DWORD(std::min(50 * attempt, 400)));
    }
}

} // namespace qov::win32
