/*
 * Windows lookups: exports are read from the main executable's module, and a code address is
 * mapped to its module and then to that module's file path.
 */
#include "platform/process_symbols.h"

#include <QDir>
#include <QFileInfo>

#include <string>

#include <windows.h>

namespace ProcessSymbols {

void *find(const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(nullptr), name));
}

QString folderOf(const void *address)
{
    HMODULE module = nullptr;
    // UNCHANGED_REFCOUNT means no FreeLibrary is owed for the handle.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return {};
    // The call cuts a path that does not fit and says so only through the length it returns.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            const QString file = QString::fromWCharArray(path.data(), int(length));
            return QFileInfo(QDir::fromNativeSeparators(file)).absolutePath();
        }
        // The buffer doubles from MAX_PATH (260, 520, 1040, …) until the name fits, and the lookup
        // gives up once the buffer reaches 32768 characters.
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

} // namespace ProcessSymbols
