/*
 * On Windows, Native holds a TaskbarProgress. show() maps the state to TaskbarState and passes the
 * whole percent out of 100 for the window's native handle.
 */
#include "platform/launcher_progress.h"

#include "platform/win32/taskbar_progress.h"

struct LauncherProgress::Native
{
    qov::win32::TaskbarProgress taskbar;
};

LauncherProgress::LauncherProgress(QWidget *window)
    : m_window(window)
    , m_native(std::make_unique<Native>())
{ }

LauncherProgress::~LauncherProgress() = default;

void LauncherProgress::show(State state, double fraction)
{
    // When the window is gone, changes() is not called, so the noted state stays as last shown.
    if (!m_window || !changes(state, fraction))
        return;
    using qov::win32::TaskbarState;
    const TaskbarState native = state == State::Normal ? TaskbarState::Normal
                              : state == State::Paused ? TaskbarState::Paused
                              : state == State::Error  ? TaskbarState::Error
                                                       : TaskbarState::None;
    // m_percent was just set by changes(). winId() creates the native window if it does not exist
    // yet.
    m_native->taskbar.show(reinterpret_cast<HWND>(m_window->winId()), native, unsigned(m_percent), 100);
}
