/*
 * Registers one filter for unhandled exceptions. On a crash it writes a minidump of the process
 * into a .dmp file named by the local time to the second, under the local application-data folder,
 * and creates qov-client and its crash subfolder each time. When that folder can't be found, the
 * file goes to the current directory instead.
 */
#include "crash_report.h"

#include <windows.h>
#include <dbghelp.h>
#include <shlobj.h>

#include <cwchar>

// "%ls", not "%s": with mingw's ISO printf "%s" in a wide format means a narrow string.

namespace qov {

namespace {

LONG WINAPI onCrash(EXCEPTION_POINTERS *exception)
{
    SYSTEMTIME time;
    GetLocalTime(&time);
    wchar_t base[MAX_PATH];
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base))) {
        wchar_t parent[MAX_PATH];
        swprintf(parent, MAX_PATH, L"%ls\\qov-client", base);
        // CreateDirectoryW makes one level at a time and fails without harm when the folder
        // already exists. The parent is created first so the crash folder can then be made inside
        // it.
        CreateDirectoryW(parent, nullptr);
        swprintf(folder, MAX_PATH, L"%ls\\qov-client\\crash", base);
        CreateDirectoryW(folder, nullptr);
        swprintf(path, MAX_PATH, L"%ls\\qov_client_%04d%02d%02d_%02d%02d%02d.dmp", folder, time.wYear, time.wMonth,
                 time.wDay, time.wHour, time.wMinute, time.wSecond);
    } else {
        swprintf(path, MAX_PATH, L"qov_client_crash_%04d%02d%02d_%02d%02d%02d.dmp", time.wYear, time.wMonth, time.wDay,
                 time.wHour, time.wMinute, time.wSecond);
    }
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // If the file can't be created, no dump is written, but the process still ends the same way.
    if (file == INVALID_HANDLE_VALUE)
        return EXCEPTION_EXECUTE_HANDLER;
    MINIDUMP_EXCEPTION_INFORMATION information;
    information.ThreadId = GetCurrentThreadId();
    information.ExceptionPointers = exception;
    information.ClientPointers = FALSE;
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, static_cast<MINIDUMP_TYPE>(0x1060),
                      &information, nullptr, nullptr);
    CloseHandle(file);
    // Every path returns EXCEPTION_EXECUTE_HANDLER, so the process ends once the dump has been
    // attempted.
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

std::string crashFolder()
{
    // This always returns an empty string here; the handler works out its folder itself when a
    // crash happens.
    return {};
}

void installCrashHandler()
{
    SetUnhandledExceptionFilter(onCrash);
}

} // namespace qov
