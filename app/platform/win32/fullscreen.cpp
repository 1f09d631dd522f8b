/*
 * Enter saves the window's style and rectangle in the caller's FullscreenState, strips the frame
 * bits and stretches the window over its nearest monitor. Exit puts the saved style and rectangle
 * back. The state's active flag makes repeated calls return early.
 */
#include "fullscreen.h"

namespace qov::win32 {

namespace {

constexpr LONG_PTR kFrameBits = 0x00CF0000; // caption, system menu, thick frame, min/max boxes

} // namespace

bool enterFullscreen(HWND window, FullscreenState &state)
{
    if (state.active)
        return true;
    if (!window)
        return false;
    state.savedStyle = GetWindowLongPtrW(window, GWL_STYLE);
    RECT rect{};
    if (GetWindowRect(window, &rect)) {
        state.savedRect = rect;
        state.rectSaved = true;
    }
    int x = 0, y = 0, width = 0, height = 0;
    // MONITOR_DEFAULTTONEAREST picks the monitor holding most of the window, or the closest one
    // when the window is off-screen.
    if (HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)) {
        MONITORINFO info{};
        info.cbSize = sizeof(MONITORINFO);
        if (GetMonitorInfoW(monitor, &info)) {
            x = info.rcMonitor.left;
            y = info.rcMonitor.top;
            width = info.rcMonitor.right - info.rcMonitor.left;
            height = info.rcMonitor.bottom - info.rcMonitor.top;
        }
    }
    // Without monitor information, the primary screen's size at the origin is used instead.
    if (width == 0 || height == 0) {
        x = 0;
        y = 0;
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }
    SetWindowLongPtrW(window, GWL_STYLE, state.savedStyle & ~kFrameBits);
    SetWindowPos(window, HWND_TOP, x, y, width, height, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    state.active = true;
    return true;
}

bool exitFullscreen(HWND window, FullscreenState &state)
{
    if (!state.active)
        return true;
    // A lost window still clears active, so a later enter saves fresh state instead of returning
    // early.
    if (!window) {
        state.active = false;
        return false;
    }
    SetWindowLongPtrW(window, GWL_STYLE, state.savedStyle);
    if (state.rectSaved)
        SetWindowPos(window, HWND_TOP, state.savedRect.left, state.savedRect.top,
                     state.savedRect.right - state.savedRect.left, state.savedRect.bottom - state.savedRect.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    state.active = false;
    return true;
}

} // namespace qov::win32
