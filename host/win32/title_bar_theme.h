#pragma once

#include <windows.h>

#include <optional>

namespace qov::win32 {

/// "AppsUseLightTheme" of the current user; none when it cannot be read.
std::optional<DWORD> appsUseLightTheme();

/// Dark title bar when the apps use the dark theme (DWM attribute 20); nothing when unreadable.
void applyTitleBarTheme(HWND window);

} // namespace qov::win32
