#include "platform/desktop_notice.h"

#include <QSystemTrayIcon>

DesktopNotice::DesktopNotice(QSystemTrayIcon *tray, QObject *parent)
    : QObject(parent)
    , m_tray(tray)
{
    if (m_tray)
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &DesktopNotice::clicked);
}

bool DesktopNotice::show(const QString &title, const QString &text)
{
    // The notification area's message: Windows shows it as a toast, and a click on it comes back
    // as messageClicked.
    if (!m_tray || !m_tray->isVisible())
        return false;
    m_tray->showMessage(title, text);
    return true;
}

void DesktopNotice::actionInvoked(uint, const QString &)
{ }
