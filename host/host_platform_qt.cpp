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
{ }

void allowForeground()
{
    // Window managers here let the running window raise itself.
}

std::vector<std::string> applicationArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace HostPlatform
