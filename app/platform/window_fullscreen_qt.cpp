/*
 * Fullscreen outside Windows uses Qt's showFullScreen on a top-level widget remembered in
 * g_window. Leaving restores the geometry saved at enter.
 */
#include "platform/window_fullscreen.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> g_window;
QRect g_savedGeometry;
bool g_geometrySaved = false;

QWidget *findWindow()
{
    // QPointer clears itself when the widget is destroyed, so a deleted window is searched for
    // again.
    if (g_window)
        return g_window;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == u"Nuvra网盘" && widget->isVisible())
            return g_window = widget;
    }
    if (QWidget *active = QApplication::activeWindow())
        return g_window = active;
    return nullptr;
}

} // namespace

bool WindowFullscreen::enter()
{
    if (m_active)
        return true;
    QWidget *window = findWindow();
    if (!window)
        return false;
    g_savedGeometry = window->geometry();
    g_geometrySaved = true;
    window->showFullScreen();
    setActive(true);
    return true;
}

bool WindowFullscreen::exit()
{
    if (!m_active)
        return true;
    QWidget *window = findWindow();
    if (!window) {
        setActive(false);
        return false;
    }
    window->showNormal();
    // The saved geometry is applied after showNormal, so the window returns to its earlier place
    // and size.
    if (g_geometrySaved)
        window->setGeometry(g_savedGeometry);
    setActive(false);
    return true;
}
