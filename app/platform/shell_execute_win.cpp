#include "platform/shell_execute.h"

#include <windows.h>
#include <shellapi.h>

namespace ShellExecute {

bool open(const QString &path)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

} // namespace ShellExecute
