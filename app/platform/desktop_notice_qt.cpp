/*
 * Shows notices through the freedesktop Notifications service on the session bus, falling back to
 * the tray icon's message. The constructor subscribes to ActionInvoked, show() records the id the
 * service returns, and actionInvoked() emits clicked only for that id's "default" action.
 */
#include "platform/desktop_notice.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";

} // namespace

DesktopNotice::DesktopNotice(QSystemTrayIcon *tray, QObject *parent)
    : QObject(parent)
    , m_tray(tray)
{
    // The subscription lasts for the object's lifetime; it carries actions for every program's
    // notices, which actionInvoked filters by id.
    QDBusConnection::sessionBus().connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                          QString::fromLatin1(kInterface), QStringLiteral("ActionInvoked"), this,
                                          SLOT(actionInvoked(uint, QString)));
}

bool DesktopNotice::show(const QString &title, const QString &text)
{
    QDBusInterface service(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                           QDBusConnection::sessionBus());
    if (service.isValid()) {
        // The default action is what a click on the notice does.
        const QDBusReply<uint> reply = service.call(
            QStringLiteral("Notify"), QStringLiteral("Nuvra网盘"), m_shown, QStringLiteral("io.github.nuvra.Nuvra"),
            //: The button of a desktop notice that opens the program
            title, text, QStringList{QStringLiteral("default"), tr("打开")}, QVariantMap(), int(-1));
        if (reply.isValid()) {
            m_shown = reply.value();
            return true;
        }
    }
    // No notification service: the notification area's own message, where there is one.
    if (m_tray && m_tray->isVisible() && QSystemTrayIcon::supportsMessages()) {
        // UniqueConnection keeps repeated fallbacks from connecting clicked more than once.
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &DesktopNotice::clicked, Qt::UniqueConnection);
        m_tray->showMessage(title, text);
        return true;
    }
    return false;
}

void DesktopNotice::actionInvoked(uint id, const QString &action)
{
    if (id == m_shown && action == u"default")
        emit clicked();
}
