/*
 * Off Windows, Native is empty, and show() emits the Unity LauncherEntry "Update" signal on the
 * session bus, naming the program by its desktop file name.
 */
#include "platform/launcher_progress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>

struct LauncherProgress::Native
{
};

LauncherProgress::LauncherProgress(QWidget *window)
    : m_window(window)
{ }

LauncherProgress::~LauncherProgress()
{
    // This clears the dock's progress, but only when something other than None was shown, because
    // changes() filters a repeated None.
    show(State::None, 0);
}

void LauncherProgress::show(State state, double fraction)
{
    if (!changes(state, fraction))
        return;
    // The desktop entry names the program to the dock.
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/io/github/nuvra/Nuvra"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << QStringLiteral("application://%1.desktop").arg(QGuiApplication::desktopFileName())
           << launcherProperties(state, fraction);
    QDBusConnection::sessionBus().send(signal);
}
