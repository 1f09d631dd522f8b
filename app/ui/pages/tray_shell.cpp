/*
 * Keeps the program running beside its window through a notification-area icon with a menu, a
 * filter on the window's close and minimise events, a taskbar progress display, and a desktop
 * notice when a run of transfers ends. The constructor builds the menu and icon, then follow()
 * attaches to whichever transfer manager the app state holds, and it attaches again whenever that
 * state changes. Each change of that manager's queue runs queueChanged(), which refreshes the
 * tooltip and launcher progress and, when the queue goes from active to idle, calls noticeDone().
 * The close dialog, the notice and the exit are function members, so each can be replaced.
 */
#include "ui/pages/tray_shell.h"

#include "platform/desktop_notice.h"
#include "platform/reveal_file.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "transfers/transfer_manager.h"
#include "ui/theme/icons.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

TrayShell::TrayShell(QWidget *window, AppState &state, SettingsStore &settings, std::function<QovTheme()> theme,
                     bool startHidden, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_state(state)
    , m_settings(settings)
    , m_startHidden(startHidden)
{
    // theme() is called on each ask, so the dialog uses the theme in force at that moment;
    // eventFilter treats an empty answer as cancelling the close.
    askClose = [this, theme](int running, const QString &text) {
        return answerOf(new CloseDialog(running, text, theme(), m_window));
    };
    quitApplication = [] {
        QCoreApplication::quit();
    };

    // The entries start without text; retranslate() fills them in here and again on every language
    // change.
    m_menu = new QMenu(window);
    m_show = m_menu->addAction(QString());
    connect(m_show, &QAction::triggered, this, &TrayShell::showWindow);
    m_pauseAll = m_menu->addAction(QString());
    // m_manager is a QPointer and may be null or gone, so the bulk actions then do nothing.
    connect(m_pauseAll, &QAction::triggered, this, [this] {
        if (m_manager)
            m_manager->pauseAll();
    });
    m_resumeAll = m_menu->addAction(QString());
    connect(m_resumeAll, &QAction::triggered, this, [this] {
        if (m_manager)
            m_manager->resumeAll();
    });
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QString());
    connect(m_quit, &QAction::triggered, this, [this] {
        // Set before quitting, so any Close event the window gets afterwards passes eventFilter
        // without the running-transfers question.
        m_quitting = true;
        quitApplication();
    });
    // Whether pause and resume are enabled is worked out only when the menu opens, not on every
    // queue change.
    connect(m_menu, &QMenu::aboutToShow, this, &TrayShell::syncMenu);

    m_tray = new QSystemTrayIcon(Icons::icon(QStringLiteral("cloud"), QColor(QovTheme::kBrandBlue), 64), this);
    m_tray->setContextMenu(m_menu);
    retranslate();
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A click or a double click brings the window back; the context click is left to the menu.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            showWindow();
    });
    // Where there is no notification area the icon stays hidden, and toTray() falls back to
    // minimising.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
    m_notice = new DesktopNotice(m_tray, this);
    connect(m_notice, &DesktopNotice::clicked, this, &TrayShell::openNotice);
    showNotice = [this](const QString &title, const QString &text) {
        return m_notice->show(title, text);
    };

    m_launcher = std::make_unique<LauncherProgress>(window);
    // The window filter handles close and minimise, and the application filter catches
    // LanguageChange.
    window->installEventFilter(this);
    // The tray outlives the window's pages: it follows a change of language itself.
    qApp->installEventFilter(this);
    connect(&m_state, &AppState::changed, this, &TrayShell::follow);
    // The first call attaches to the current manager and sets the initial tooltip and progress.
    follow();
}

TrayShell::~TrayShell()
{
    if (m_window)
        m_window->removeEventFilter(this);
    // qApp is null once the application object is destroyed, so it is checked before the filter is
    // removed.
    if (qApp)
        qApp->removeEventFilter(this);
}

void TrayShell::retranslate()
{
    m_show->setText(tr("显示主窗口"));
    m_pauseAll->setText(tr("全部暂停"));
    m_resumeAll->setText(tr("全部继续"));
    //: Tray menu entry: quit the program
    m_quit->setText(tr("退出"));
    m_tray->setToolTip(tooltip());
}

QString TrayShell::trayText()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return tr("最小化到通知区域");
    //: Choice when closing the window during transfers, where the system has no notification area
    return tr("最小化");
}

bool TrayShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::LanguageChange) {
        retranslate();
        // Returning false lets the language change reach every other receiver.
        return false;
    }
    if (watched != m_window)
        return false;
    // This acts only on the first minimise after a hidden start, and the hiding is deferred to the
    // event loop, outside the handling of the state change.
    if (event->type() == QEvent::WindowStateChange && m_startHidden && m_window->isMinimized()) {
        m_startHidden = false;
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QTimer::singleShot(0, this, &TrayShell::toTray);
        return false;
    }
    if (event->type() != QEvent::Close || m_quitting)
        return false;
    const int running = m_manager ? m_manager->running() : 0;
    // With nothing running, the close goes through unasked.
    if (running == 0)
        return false;
    QString action = m_settings.closeAction();
    if (action == u"ask") {
        const std::optional<CloseDialog::Answer> answer = askClose(running, trayText());
        if (!answer) {
            event->ignore();
            return true;
        }
        // The answer maps onto the same words the setting stores, so a remembered choice skips the
        // dialog on later closes.
        action = answer->choice == CloseDialog::Choice::ToTray ? QStringLiteral("tray") : QStringLiteral("quit");
        if (answer->remember)
            m_settings.setCloseAction(action);
    }
    if (action == u"tray") {
        // Ignoring the close keeps the window alive, only hidden.
        event->ignore();
        toTray();
        return true;
    }
    // Quitting: the queue's journal brings the tasks back, paused, at the next login.
    m_quitting = true;
    // Returning false lets the Close event go on and the window closes.
    return false;
}

void TrayShell::toTray()
{
    // Without a notification area the window is only minimised: it must stay reachable.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray->show();
        m_window->hide();
    } else {
        m_window->showMinimized();
    }
}

void TrayShell::showWindow()
{
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TrayShell::follow()
{
    TransferManager *manager = m_state.transferManager();
    // The same manager needs nothing, which also avoids connecting twice.
    if (manager == m_manager)
        return;
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    // Reset so that a new manager never sends a done notice for a run that began under the old
    // one.
    m_wasActive = false;
    if (m_manager)
        connect(m_manager, &TransferManager::changed, this, &TrayShell::queueChanged);
    queueChanged();
}

namespace {

/// The share of the tasks' bytes moved, none when no size is known.
std::optional<double> shareDone(const QList<TransferManager::TaskPtr> &tasks)
{
    // Totals are summed before dividing: tasks at 30/100 and 10/300 bytes give 40/400 = 0.1, not
    // the mean of the two shares.
    qint64 done = 0;
    qint64 size = 0;
    for (const auto &task : tasks) {
        done += task->transferred;
        size += task->size;
    }
    return size > 0 ? std::optional<double>(double(done) / double(size)) : std::nullopt;
}

} // namespace

QString TrayShell::tooltip() const
{
    if (!m_manager || !m_manager->hasActive())
        return QStringLiteral("Nuvra网盘");
    const QList<TransferManager::TaskPtr> running = m_manager->active();
    //: Tray icon tooltip: %n is the number of running transfers
    QString text = tr("Nuvra网盘 · %n 个任务", nullptr, int(running.size()));
    if (const std::optional<double> share = shareDone(running))
        text += QStringLiteral(" · %1%").arg(int(*share * 100));
    if (const double speed = m_manager->totalSpeed(); speed > 0)
        text += QStringLiteral(" · ") + formatSpeed(speed);
    return text;
}

std::pair<LauncherProgress::State, double> TrayShell::launcherState() const
{
    using State = LauncherProgress::State;
    if (!m_manager)
        return {State::None, 0};
    const QList<TransferManager::TaskPtr> running = m_manager->active();
    const QList<TransferManager::TaskPtr> paused = m_manager->paused();
    if (!running.isEmpty())
        return {State::Normal, shareDone(running + paused).value_or(0)};
    if (!paused.isEmpty())
        return {State::Paused, shareDone(paused).value_or(0)};
    // The error bar shows only once nothing is running or paused.
    if (m_manager->failedCount() > 0)
        return {State::Error, 1.0};
    return {State::None, 0};
}

void TrayShell::syncMenu()
{
    m_pauseAll->setEnabled(m_manager && m_manager->hasActive());
    m_resumeAll->setEnabled(m_manager && !m_manager->paused().isEmpty());
}

void TrayShell::queueChanged()
{
    m_tray->setToolTip(tooltip());
    const auto [state, fraction] = launcherState();
    m_launcher->show(state, fraction);
    const bool active = m_manager && m_manager->hasActive();
    // The start of the run is set one second before now, which gives a margin in the finishedAt
    // comparison that noticeDone() makes.
    if (active && !m_wasActive)
        m_burstStart = QDateTime::currentDateTimeUtc().addSecs(-1);
    // Only the edge from active to idle sends a notice, so there is at most one per run.
    if (!active && m_wasActive)
        noticeDone();
    m_wasActive = active;
}

void TrayShell::noticeDone()
{
    // No notice when notices are off, when there is no manager, or when the window is visible and
    // in front.
    if (!m_settings.notifyDone() || !m_manager || (m_window->isVisible() && m_window->isActiveWindow()))
        return;
    int downloaded = 0;
    int uploaded = 0;
    int failed = 0;
    QString lastFile;
    for (const auto &task : m_manager->tasks()) {
        // Only files that finished since this run began are counted; folders are skipped.
        if (!task->finishedAt || *task->finishedAt < m_burstStart || task->isFolder)
            continue;
        if (task->state == TransferState::Failed) {
            ++failed;
        } else if (task->state == TransferState::Success) {
            if (task->kind == TransferKind::Download) {
                ++downloaded;
                // The last downloaded file in the task order becomes the file the notice opens.
                lastFile = task->savedPath();
            } else {
                ++uploaded;
            }
        }
    }
    QString text;
    // Failures outrank downloads, and downloads outrank uploads. For example, 2 downloads and 1
    // failure give the failure text, with the path cleared so a click opens the transfer page.
    if (failed > 0) {
        text = tr("%n 个任务失败", nullptr, failed);
        m_noticePath.clear();
    } else if (downloaded > 0) {
        text = tr("%n 个文件已下载完成", nullptr, downloaded);
        m_noticePath = lastFile;
    } else if (uploaded > 0) {
        text = tr("%n 个文件已上传完成", nullptr, uploaded);
        m_noticePath.clear();
    } else {
        return; // paused or canceled: nothing to tell
    }
    showNotice(QStringLiteral("Nuvra网盘"), text);
}

void TrayShell::openNotice()
{
    showWindow();
    // A remembered file is shown in the file manager; otherwise the transfer page opens.
    if (!m_noticePath.isEmpty())
        RevealFile::reveal(m_noticePath);
    else
        m_state.goSection(HomeSection::Transfer);
}
