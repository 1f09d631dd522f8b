#include "platform/window_fullscreen.h"

#include <windows.h>

namespace {

HWND g_window = nullptr;
LONG_PTR g_savedStyle = 0;
RECT g_savedRect{};
bool g_rectSaved = false;
constexpr LONG_PTR kFrameBits = 0x00CF0000; // caption, system menu, thick frame, min/max boxes

HWND findWindow()
{
    if (g_window && IsWindow(g_window))
        return g_window;
    // The host is a Qt window: its class name is Qt's own, so the title finds it.
    if (HWND byTitle = FindWindowW(nullptr, L"Nuvra网盘"))
        return g_window = byTitle;
    if (HWND foreground = GetForegroundWindow())
        return g_window = foreground;
    return nullptr;
}

} // namespace

WindowFullscreen &WindowFullscreen::instance()
{
    static WindowFullscreen *fullscreen = new WindowFullscreen;
    return *fullscreen;
}

void WindowFullscreen::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged(active);
}

bool WindowFullscreen::enter()
{
    if (m_active)
        return true;
    HWND hwnd = findWindow();
    if (!hwnd)
        return false;
    g_savedStyle = GetWindowLongPtrW(hwnd, GWL_STYLE);
    RECT rect{};
    if (GetWindowRect(hwnd, &rect)) {
        g_savedRect = rect;
        g_rectSaved = true;
    }
    int x = 0, y = 0, width = 0, height = 0;
    if (HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)) {
        MONITORINFO info{};
        info.cbSize = sizeof(MONITORINFO);
        if (GetMonitorInfoW(monitor, &info)) {
            x = info.rcMonitor.left;
            y = info.rcMonitor.top;
            width = info.rcMonitor.right - info.rcMonitor.left;
            height = info.rcMonitor.bottom - info.rcMonitor.top;
        }
    }
    if (width == 0 || height == 0) {
        x = 0;
        y = 0;
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
    SetWindowLongPtrW(hwnd, GWL_STYLE, g_savedStyle & ~kFrameBits);
    SetWindowPos(hwnd, HWND_TOP, x, y, width, height, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    setActive(true);
    return true;
}

bool WindowFullscreen::exit()
{
    if (!m_active)
        return true;
    HWND hwnd = findWindow();
    if (!hwnd) {
        setActive(false);
        return false;
    }
    SetWindowLongPtrW(hwnd, GWL_STYLE, g_savedStyle);
    if (g_rectSaved)
        SetWindowPos(hwnd, HWND_TOP, g_savedRect.left, g_savedRect.top,
                     g_savedRect.right - g_savedRect.left, g_savedRect.bottom - g_savedRect.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    setActive(false);
    return true;
}
