/*
 * Start-up helpers for a Windows program: they connect the standard streams to a console, turn the
 * wide command line into UTF-8 arguments, and scale a window's geometry for a display's DPI. Each
 * helper stands alone, and none keeps state.
 */
#include "startup.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <ios>
#include <io.h>

namespace qov::win32 {

void attachConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!IsDebuggerPresent() || !AllocConsole())
        return;
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    // Resynchronises the C++ streams with the reopened C streams, so that std::cout and std::cerr
    // reach the console too.
    std::ios_base::sync_with_stdio();
}

std::vector<std::string> commandLineArguments()
{
    return argumentsOf(GetCommandLineW());
}

std::vector<std::string> argumentsOf(const wchar_t *commandLine)
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR *argv = CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return arguments;
    // Starts at 1 to skip the program name.
    for (int i = 1; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argv[i], -1, nullptr, 0, nullptr, nullptr);
        // A conversion that fails, such as an unpaired surrogate under WC_ERR_INVALID_CHARS, keeps
        // its place as an empty string, so the argument positions still match.
        if (size <= 0) {
            arguments.emplace_back();
            continue;
        }
        std::string utf8(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argv[i], -1, utf8.data(), size, nullptr, nullptr);
        // Passing -1 made `size` count the terminating null, which is dropped here. For "ab", size
        // is 3 and the string ends at 2.
        utf8.resize(static_cast<std::size_t>(size - 1));
        arguments.push_back(std::move(utf8));
    }
    LocalFree(argv);
    return arguments;
}

Geometry scaledGeometry(int x, int y, int width, int height, unsigned dpi)
{
    // 96 DPI is scale 1. At 144 DPI a width of 100 becomes 150; at 120 DPI, 101 gives 126.25,
    // which truncates to 126.
    const double factor = dpi / 96.0;
    return Geometry{static_cast<int>(x * factor), static_cast<int>(y * factor), static_cast<int>(width * factor),
                    static_cast<int>(height * factor)};
}

} // namespace qov::win32
