// Installs the host's crash filter and crashes.
#include "crash_report.h"

#include <windows.h>

int main()
{
    qov::installCrashHandler();
    volatile int *nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
