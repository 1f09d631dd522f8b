#include "platform/window_fullscreen.h"

// The parts both systems share; enter() and exit() are in window_fullscreen_<system>.cpp.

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
