#pragma once

#include "platform/launcher_progress.h"
#include "ui/dialogs/close_dialog.h"
#include "ui/theme/qov_theme.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <optional>

class AppState;
class DesktopNotice;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class SettingsStore;
class TransferManager;

/// The program beside its window: the question when the window closes while transfers run, the
/// notification area's icon (progress and speed in its tooltip; 显示主窗口, 全部暂停 / 全部继续,
/// 退出 in its menu), and a notice when the queue is done while the window is not in front.
class TrayShell final : public QObject
{
    Q_OBJECT

public:
    /// `startHidden`: the program was started minimised (at logon): it goes to the notification
    /// area once the window is first minimised, where there is one.
    /// `theme` gives the theme in force (it changes while the program runs).
    TrayShell(QWidget *window, AppState &state, SettingsStore &settings, std::function<QovTheme()> theme,
              bool startHidden = false, QObject *parent = nullptr);
    ~TrayShell() override;

    /// The question on closing; a test may replace it.
    std::function<std::optional<CloseDialog::Answer>(int running, const QString &trayText)> askClose;
    /// Shows a notice (DesktopNotice unless a test replaces it); false when nothing showed it.
    std::function<bool(const QString &title, const QString &text)> showNotice;
    /// Ends the program (a test replaces it).
    std::function<void()> quitApplication;

    bool eventFilter(QObject *watched, QEvent *event) override;

    /// "最小化到通知区域" where the system has one, else "最小化".
    static QString trayText();
    QSystemTrayIcon *tray() const { return m_tray; }
    QMenu *menu() const { return m_menu; }
    /// What the icon's tooltip says now.
    QString tooltip() const;
    /// What the taskbar button or launcher icon shows now: running (with the share done of
    /// the unfinished tasks), all paused, failures left after the queue ended, or nothing.
    std::pair<LauncherProgress::State, double> launcherState() const;

    void toTray();
    void showWindow();
    /// The user clicked the last notice: the file it names in the file manager, or the
    /// transfer page for failures and uploads.
    void openNotice();

private:
    void follow();
    void queueChanged();
    void noticeDone();
    void syncMenu();
    /// The menu's entries and the tooltip in the language in force.
    void retranslate();

    QWidget *m_window;
    AppState &m_state;
    SettingsStore &m_settings;
    QPointer<TransferManager> m_manager;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_show = nullptr;
    QAction *m_pauseAll = nullptr;
    QAction *m_resumeAll = nullptr;
    QAction *m_quit = nullptr;
    DesktopNotice *m_notice = nullptr;
    std::unique_ptr<LauncherProgress> m_launcher;
    bool m_startHidden = false;
    bool m_quitting = false;
    bool m_wasActive = false;
    QDateTime m_burstStart;
    /// What the last notice leads to: a downloaded file, or "" for the transfer page.
    QString m_noticePath;
};
