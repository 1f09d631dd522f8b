#pragma once

// The host's start-up steps that need Win32 but no Qt.

#include <string>
#include <vector>

namespace qov::win32 {

/// Attaches to the parent's console; under a debugger without one, opens a console of its own.
void attachConsole();

/// The command line's arguments after the program name, in UTF-8 ("" for one that does not convert).
std::vector<std::string> commandLineArguments();
/// The same for a given command line.
std::vector<std::string> argumentsOf(const wchar_t *commandLine);

/// origin and size in logical pixels scaled by dpi / 96 and truncated toward zero.
struct Geometry
{
    int x, y, width, height;
};
Geometry scaledGeometry(int x, int y, int width, int height, unsigned dpi);

} // namespace qov::win32
