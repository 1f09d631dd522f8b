#include "platform/window_fullscreen.h"

#include "platform/win32/fullscreen.h"

#include <QApplication>
#include <QWidget>

#include <windows.h>

namespace {

HWND g_window = nullptr;
qov::win32::FullscreenState g_state;

HWND findWindow()
{
    if (g_window && IsWindow(g_window))
        return g_window;
    // This process's own main window first; another instance may carry the same title.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == u"Nuvra网盘" && widget->isVisible())
            return g_window = reinterpret_cast<HWND>(widget->winId());
    }
    // The host is a Qt window: its class name is Qt's own, so the title finds it.
    if (HWND byTitle = FindWindowW(nullptr, L"Nuvra网盘"))
        return g_window = byTitle;
    if (HWND foreground = GetForegroundWindow())
        return g_window = foreground;
    return nullptr;
}

} // namespace

bool WindowFullscreen::enter()
{
    if (m_active)
        return true;
    const bool done = qov::win32::enterFullscreen(findWindow(), g_state);
    setActive(g_state.active);
    return done;
}

bool WindowFullscreen::exit()
{
    if (!m_active)
        return true;
    const bool done = qov::win32::exitFullscreen(findWindow(), g_state);
    setActive(g_state.active);
    return done;
}
