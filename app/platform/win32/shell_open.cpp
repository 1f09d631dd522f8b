/*
 * Wraps ShellExecuteW, whose returned pseudo-handle is an error code when it is 32 or less.
 */
#include "shell_open.h"

#include <windows.h>
#include <shellapi.h>

namespace qov::win32 {

bool shellOpen(const std::u16string &target)
{
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(target.c_str()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

} // namespace qov::win32
