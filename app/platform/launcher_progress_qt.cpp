#include "platform/launcher_progress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>

#include <algorithm>

struct LauncherProgress::Native
{
};

LauncherProgress::LauncherProgress(QWidget *window)
    : m_window(window)
{ }

LauncherProgress::~LauncherProgress()
{
    show(State::None, 0);
}

void LauncherProgress::show(State state, double fraction)
{
    const int percent = int(std::clamp(fraction, 0.0, 1.0) * 100);
    if (state == m_state && (percent == m_percent || state == State::None))
        return;
    m_state = state;
    m_percent = percent;
    // The desktop entry names the program to the dock.
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/io/github/nuvra/Nuvra"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << QStringLiteral("application://%1.desktop").arg(QGuiApplication::desktopFileName())
           << launcherProperties(state, fraction);
    QDBusConnection::sessionBus().send(signal);
}
