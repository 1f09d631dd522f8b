#include "platform/process_symbols.h"

#include <dlfcn.h>

namespace ProcessSymbols {

void *find(const char *name)
{
    return dlsym(RTLD_DEFAULT, name);
}

} // namespace ProcessSymbols
