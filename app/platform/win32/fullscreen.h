#pragma once

// Borderless fullscreen of a window over its monitor and back, without Qt.

#include <windows.h>

namespace qov::win32 {

struct FullscreenState
{
    bool active = false;
    LONG_PTR savedStyle = 0;
    RECT savedRect{};
    bool rectSaved = false;
};

/// True when the window is fullscreen afterwards; a second call keeps the first saved state.
bool enterFullscreen(HWND window, FullscreenState &state);
/// True when back to normal afterwards; no window calls when it was not fullscreen.
bool exitFullscreen(HWND window, FullscreenState &state);

} // namespace qov::win32
