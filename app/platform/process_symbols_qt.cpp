/*
 * POSIX lookups through dlfcn: RTLD_DEFAULT searches the global symbol scope, and dladdr names the
 * object file that contains an address.
 */
#include "platform/process_symbols.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace ProcessSymbols {

void *find(const char *name)
{
    return dlsym(RTLD_DEFAULT, name);
}

QString folderOf(const void *address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace ProcessSymbols
