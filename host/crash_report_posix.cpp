/*
 * Sets onCrash as the handler for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL. On a crash it
 * writes a text report with the signal, the local time, the pid and a backtrace into a file named
 * by the time. It then restores the default action and raises the signal again. The folder is
 * worked out once at installation and copied into a fixed buffer, so the handler only formats into
 * stack arrays.
 */
#include "crash_report.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qov {

namespace {

// Prepared at installation: the handler itself must not allocate.
char g_folder[1024];

// write may write only part of the text, so this loops until all of it is out. It gives up on an
// error or on zero bytes written.
void writeText(int fd, const char *text)
{
    const std::size_t length = std::strlen(text);
    std::size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(fd, text + written, length - written);
        if (n <= 0)
            return;
        written += static_cast<std::size_t>(n);
    }
}

// Creates each parent folder in turn: for "/a/b/c" it makes "/a", then "/a/b", then the full path.
// Errors for folders that already exist are ignored. Starting at index 1 skips the leading slash,
// so the first mkdir never gets an empty path.
void makeFolders(const char *path)
{
    char partial[sizeof g_folder];
    for (std::size_t i = 1; path[i] != '\0' && i < sizeof partial - 1; ++i) {
        if (path[i] == '/') {
            std::memcpy(partial, path, i);
            partial[i] = '\0';
            ::mkdir(partial, 0700);
        }
    }
    ::mkdir(path, 0700);
}

void onCrash(int signalNumber)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char path[sizeof g_folder + 64];
    if (g_folder[0] != '\0') {
        makeFolders(g_folder);
        // The name has only second resolution, so two crashes in the same second share one file,
        // and O_TRUNC keeps the later report.
        std::snprintf(path, sizeof path, "%s/qov_client_%04d%02d%02d_%02d%02d%02d.txt", g_folder, local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    } else {
        // With no folder known, the report goes to the current working directory.
        std::snprintf(path, sizeof path, "qov_client_crash_%04d%02d%02d_%02d%02d%02d.txt", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        char header[256];
        std::snprintf(header, sizeof header,
                      "qov_client crashed\nsignal %d (%s)\ntime %04d-%02d-%02d %02d:%02d:%02d\npid %d\nbacktrace:\n",
                      signalNumber, strsignal(signalNumber), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec, int(::getpid()));
        writeText(fd, header);
        void *frames[64];
        const int count = backtrace(frames, 64);
        // This writes the symbols straight to the descriptor instead of returning an allocated
        // array.
        backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // The process still ends, the way it would have without us.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

std::string crashFolder()
{
    std::string base;
    // LOCALAPPDATA is tried first, then XDG_STATE_HOME, then HOME with "/.local/state" added.
    // Variables that are set but empty are skipped.
    if (const char *local = std::getenv("LOCALAPPDATA"); local && *local)
        base = local;
    else if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state)
        base = state;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/state";
    if (base.empty())
        return {};
    return base + "/qov-client/crash";
}

void installCrashHandler()
{
    const std::string folder = crashFolder();
    // A path longer than 1023 characters is cut short to fit the buffer.
    std::snprintf(g_folder, sizeof g_folder, "%s", folder.c_str());
    void *frames[1];
    backtrace(frames, 1); // loads what backtrace needs now, not inside the handler
    for (int signalNumber : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signalNumber, onCrash);
}

} // namespace qov
