#include "platform/process_symbols.h"

#include <windows.h>

namespace ProcessSymbols {

void *find(const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(nullptr), name));
}

} // namespace ProcessSymbols
