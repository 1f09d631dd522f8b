#include "host_platform.h"

#include "crash_report.h"

namespace HostPlatform {

void prepareProcess()
{
    qov::installCrashHandler();
}

void prepareWindow(QWidget &)
{
    // Drops arrive as Qt drop events on HostWindow.
}

void finishProcess()
{
}

} // namespace HostPlatform
