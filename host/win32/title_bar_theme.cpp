/*
 * Reads the current user's app-theme setting and gives a window a dark or light title bar to
 * match. When the value cannot be read, the window is left as it is.
 */
#include "title_bar_theme.h"

#include <dwmapi.h>

namespace qov::win32 {

std::optional<DWORD> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void applyTitleBarTheme(HWND window)
{
    const auto light = appsUseLightTheme();
    if (!light)
        return;
    // The setting is 0 for the dark theme, so 0 asks for a dark bar and any other value asks for a
    // light one.
    const BOOL dark = *light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, 20 /* DWMWA_USE_IMMERSIVE_DARK_MODE */, &dark, sizeof(dark));
}

} // namespace qov::win32
