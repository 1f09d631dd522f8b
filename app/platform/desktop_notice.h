#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;

/// One notification at a time from the program to the desktop: on Linux through the desktop's
/// notification service (org.freedesktop.Notifications, clicked through its default action), on
/// Windows as the notification area icon's message.
class DesktopNotice final : public QObject
{
    Q_OBJECT

public:
    /// `tray`: the notification area's icon (Windows shows the message there); may be null.
    explicit DesktopNotice(QSystemTrayIcon *tray, QObject *parent = nullptr);

    /// Shows the notice; false when nothing on this system can show it.
    bool show(const QString &title, const QString &text);

signals:
    /// The user clicked the notice shown last.
    void clicked();

private slots:
    void actionInvoked(uint id, const QString &action);

private:
    QPointer<QSystemTrayIcon> m_tray;
    uint m_shown = 0;
};
