// Installs the host's crash handler and crashes, for tst_crash_report.
#include "crash_report.h"

#include <csignal>

int main()
{
    qov::installCrashHandler();
    std::raise(SIGSEGV);
    return 0;
}
