// The program beside its window: closing while transfers run asks (or does what was chosen),
// the notification area's menu and tooltip follow the queue, and a notice tells when the queue
// is done while the window is not in front.

#include "api_fixture.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "transfers/transfer_manager.h"
#include "ui/pages/tray_shell.h"
#include "ui/theme/app_language.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QScopeGuard>
#include <QTest>

using qovtest::Fault;

// Lets std::optional<CloseDialog::Answer> be used as a QTest data column.
Q_DECLARE_METATYPE(std::optional<CloseDialog::Answer>)

class TstTrayShell : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::shared_ptr<PreferenceStore> m_prefs;
    // Created once in initTestCase and shared by every test, so init resets the close action and
    // aNoticeWhenTheQueueIsDone switches notices back on.
    SettingsStore *m_settings = nullptr;

    struct Session
    {
        qovtest::ApiFixture fixture;
        std::unique_ptr<AppState> state;
        // The window that TrayShell watches for close events.
        QWidget window;
    };

    /// Signed in as admin, with `files` files of 300 KB under /files; `stalled`: their
    /// downloads hold after their first bytes.
    std::unique_ptr<Session> session(int files, bool stalled)
    {
        // Held through a unique_ptr because Session contains a QWidget, which can be neither
        // copied nor moved, yet session() must return it.
        auto s = std::make_unique<Session>();
        // Files f1.bin to fN.bin, each 300,000 bytes of test pattern.
        for (int i = 1; i <= files; ++i)
            s->fixture.write(QStringLiteral("/files/f%1.bin").arg(i), qovtest::pattern(300'000));
        if (stalled)
            s->fixture.server.addFault(
                Fault::stall(100'000, 60'000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        s->state = std::make_unique<AppState>(ConfigStore(m_home.filePath(QStringLiteral("cfg.json"))), m_prefs);
        // Blocks until the login finishes, so the transfer manager is ready when the test starts.
        QCoro::waitFor(s->state->login(
            ServerConfig{s->fixture.server.url(), QStringLiteral("admin"), QStringLiteral("admin123")}));
        return s;
    }
    void download(Session &s, const QStringList &names)
    {
        QList<TransferManager::DownloadRecord> records;
        for (const QString &name : names)
            records.append({name, 300'000});
        s.state->transferManager()->enqueueDownload(
            records, QStringLiteral("/files"), m_home.filePath(QStringLiteral("dl-%1").arg(QTest::currentDataTag())));
    }

private slots:
    void initTestCase()
    {
        m_prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("p.ini")));
        // Blocks until the asynchronous SettingsStore creation completes.
        m_settings = QCoro::waitFor(SettingsStore::create(m_prefs));
    }
    // Runs before each test; earlier data rows store "quit" or "tray", and the next row must start
    // from "ask".
    void init() { m_settings->setCloseAction(QStringLiteral("ask")); }

    void closingWhileTransfersRun_data()
    {
        // answer is what the close dialog returns, closed is what close() must return, and stored
        // is the close action kept afterwards.
        QTest::addColumn<std::optional<CloseDialog::Answer>>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        using C = CloseDialog::Choice;
        // An empty optional stands for a cancelled dialog: the window stays up and nothing is
        // stored.
        QTest::newRow("取消") << std::optional<CloseDialog::Answer>() << false << "ask";
        QTest::newRow("to the notification area")
            << std::optional<CloseDialog::Answer>(CloseDialog::Answer{C::ToTray, false}) << false << "ask";
        QTest::newRow("quit") << std::optional<CloseDialog::Answer>(CloseDialog::Answer{C::Quit, false}) << true
                              << "ask";
        QTest::newRow("quit, not asked again")
            << std::optional<CloseDialog::Answer>(CloseDialog::Answer{C::Quit, true}) << true << "quit";
        QTest::newRow("to the notification area, not asked again")
            << std::optional<CloseDialog::Answer>(CloseDialog::Answer{C::ToTray, true}) << false << "tray";
    }
    void closingWhileTransfersRun()
    {
        QFETCH(std::optional<CloseDialog::Answer>, answer);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        auto s = session(2, true);
        download(*s, {QStringLiteral("f1.bin"), QStringLiteral("f2.bin")});
        // Both downloads stay running because the stall fault holds them.
        QCOMPARE(s->state->transferManager()->running(), 2);
        s->window.show();
        TrayShell shell(&s->window, *s->state, *m_settings, &QovTheme::light);
        QStringList asked;
        // Replaces the dialog; it records the running count and tray text it was given, so the
        // test can check that exactly one question was asked.
        shell.askClose = [&](int running, const QString &trayText) {
            asked << QStringLiteral("%1 %2").arg(running).arg(trayText);
            return answer;
        };
        // close() returns true only when the window really closed.
        QCOMPARE(s->window.close(), closed);
        QCOMPARE(asked, QStringList{QStringLiteral("2 ") + TrayShell::trayText()});
        QCOMPARE(m_settings->closeAction(), stored);
        if (!closed && answer) // to the notification area, or minimised where there is none
            QVERIFY(!s->window.isVisible() || s->window.isMinimized());
        if (!answer)
            QVERIFY(s->window.isVisible() && !s->window.isMinimized());
        // A stored choice of "quit" or "tray" must apply on the next close without asking, so
        // asked stays at one entry.
        if (stored != u"ask") {
            // Chosen for good: the next close does it without a question.
            s->window.showNormal();
            QCOMPARE(s->window.close(), closed);
            QCOMPARE(asked.size(), 1);
        }
    }

    // What the launcher entry signal carries, as docks read it.
    void launcherEntryProperties()
    {
        using State = LauncherProgress::State;
        // Running at 0.42: the progress is shown and the icon is not urgent.
        const QVariantMap running = LauncherProgress::launcherProperties(State::Normal, 0.42);
        QCOMPARE(running.value(QStringLiteral("progress")).toDouble(), 0.42);
        QCOMPARE(running.value(QStringLiteral("progress-visible")).toBool(), true);
        QCOMPARE(running.value(QStringLiteral("urgent")).toBool(), false);
        // Only the error state marks the icon urgent.
        QCOMPARE(LauncherProgress::launcherProperties(State::Error, 1).value(QStringLiteral("urgent")).toBool(), true);
        QCOMPARE(
            LauncherProgress::launcherProperties(State::None, 0).value(QStringLiteral("progress-visible")).toBool(),
            false);
        // A fraction above 1, here 1.7, is clamped to 1.0.
        QCOMPARE(LauncherProgress::launcherProperties(State::Normal, 1.7).value(QStringLiteral("progress")).toDouble(),
                 1.0);
    }

    void closingWithNothingRunningClosesAtOnce()
    {
        auto s = session(0, false);
        s->window.show();
        TrayShell shell(&s->window, *s->state, *m_settings, &QovTheme::light);
        int asked = 0;
        shell.askClose = [&](int, const QString &) {
            ++asked;
            return std::optional<CloseDialog::Answer>();
        };
        // With no transfers the window closes at once, and askClose is never called.
        QVERIFY(s->window.close());
        QCOMPARE(asked, 0);
    }

    void theMenuAndTooltipFollowTheQueue()
    {
        auto s = session(2, true);
        TrayShell shell(&s->window, *s->state, *m_settings, &QovTheme::light);
        // When idle the tooltip is the name alone; with work queued it grows a task count.
        QCOMPARE(shell.tooltip(), QStringLiteral("Nuvra网盘"));
        download(*s, {QStringLiteral("f1.bin"), QStringLiteral("f2.bin")});
        QTRY_VERIFY(shell.tooltip().startsWith(QStringLiteral("Nuvra网盘 · 2 个任务 · ")));
        QCOMPARE(shell.tray()->toolTip(), shell.tooltip());
        const auto action = [&shell](const QString &text) {
            for (QAction *a : shell.menu()->actions()) {
                if (a->text() == text)
                    return a;
            }
            return static_cast<QAction *>(nullptr);
        };
        // Emitting aboutToShow by hand refreshes which actions are enabled without opening the
        // menu.
        emit shell.menu()->aboutToShow();
        QVERIFY(action(QStringLiteral("全部暂停"))->isEnabled());
        QVERIFY(!action(QStringLiteral("全部继续"))->isEnabled());
        QCOMPARE(shell.launcherState().first, LauncherProgress::State::Normal);
        action(QStringLiteral("全部暂停"))->trigger();
        TransferManager *manager = s->state->transferManager();
        // Pausing is asynchronous, so the check waits for both downloads to pause.
        QTRY_COMPARE(manager->paused().size(), 2);
        // The taskbar button or launcher icon: paused, short of the end.
        const auto [state, fraction] = shell.launcherState();
        QCOMPARE(state, LauncherProgress::State::Paused);
        // The stalled downloads cannot finish, so the fraction stays below 1.
        QVERIFY(fraction >= 0 && fraction < 1);
        emit shell.menu()->aboutToShow();
        QVERIFY(action(QStringLiteral("全部继续"))->isEnabled());
        action(QStringLiteral("全部继续"))->trigger();
        QTRY_COMPARE(manager->running(), 2);
        bool quit = false;
        // Replaced so that the quit action does not end the test application.
        shell.quitApplication = [&quit] {
            quit = true;
        };
        action(QStringLiteral("退出"))->trigger();
        QVERIFY(quit);
    }

    void theMenuAndTooltipFollowTheLanguage()
    {
        auto s = session(1, true);
        TrayShell shell(&s->window, *s->state, *m_settings, &QovTheme::light);
        download(*s, {QStringLiteral("f1.bin")});
        QTRY_VERIFY(shell.tooltip().startsWith(QStringLiteral("Nuvra网盘 · 1 个任务")));
        const auto texts = [&shell] {
            QStringList all;
            for (QAction *a : shell.menu()->actions())
                all << a->text();
            return all;
        };
        QVERIFY(texts().contains(QStringLiteral("全部暂停")));

        // The tray lives outside the window that is built again: it follows by itself.
        QVERIFY(AppLanguage::apply(UiLanguage::English));
        // The guard switches the language back even if a later check fails and returns early.
        const auto back = qScopeGuard([] { AppLanguage::apply(UiLanguage::Chinese); });
        QVERIFY(texts().contains(QStringLiteral("Pause all")));
        QVERIFY(!texts().contains(QStringLiteral("全部暂停")));
        QTRY_VERIFY(shell.tooltip().startsWith(QStringLiteral("Nuvra网盘 · 1 transfer")));
        QCOMPARE(shell.tray()->toolTip(), shell.tooltip());
        // Cancelled so the stalled download does not outlive the test.
        s->state->transferManager()->cancelAll();
    }

    void aNoticeWhenTheQueueIsDone_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("noticesOn");
        QTest::addColumn<QString>("notice");
        QTest::newRow("downloads") << QStringList{"f1.bin", "f2.bin", "f3.bin"} << true << "3 个文件已下载完成";
        // gone.bin is never written, so its download fails and the notice reports the failure.
        QTest::newRow("a failure among them") << QStringList{"f1.bin", "gone.bin"} << true << "1 个任务失败";
        QTest::newRow("notices off") << QStringList{"f1.bin"} << false << "";
    }
    void aNoticeWhenTheQueueIsDone()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, noticesOn);
        QFETCH(QString, notice);
        m_settings->setNotifyDone(noticesOn);
        auto s = session(3, false);
        // All three retry delays drop to 1 ms, so the failing download gives up well inside the
        // 20-second wait.
        s->state->transferManager()->timings.retryDelays[0] = std::chrono::milliseconds(1);
        s->state->transferManager()->timings.retryDelays[1] = std::chrono::milliseconds(1);
        s->state->transferManager()->timings.retryDelays[2] = std::chrono::milliseconds(1);
        // The window is never shown, so it is not in front and the notice is due.
        TrayShell shell(&s->window, *s->state, *m_settings, &QovTheme::light); // the window is not shown
        QStringList shown;
        // Replaces the system notice; it records title and text and returns true.
        shell.showNotice = [&shown](const QString &title, const QString &text) {
            shown << title + u' ' + text;
            return true;
        };
        download(*s, names);
        QTRY_VERIFY_WITH_TIMEOUT(!s->state->transferManager()->hasActive(), 20000);
        // Exactly one notice, the name followed by the text, or none at all when notices are off.
        QCOMPARE(shown, notice.isEmpty() ? QStringList() : QStringList{QStringLiteral("Nuvra网盘 ") + notice});
        // Failures left: the taskbar button turns red; otherwise it shows nothing.
        QCOMPARE(shell.launcherState().first,
                 notice.contains(u"失败") ? LauncherProgress::State::Error : LauncherProgress::State::None);
        if (notice.contains(u"失败")) {
            // Clicked: the window and the transfer page, where the failure is.
            shell.openNotice();
            QCOMPARE(s->state->section(), HomeSection::Transfer);
            QVERIFY(s->window.isVisible());
        }
        // Switches notices back on for the tests that share the settings.
        m_settings->setNotifyDone(true);
    }
};

QTEST_MAIN(TstTrayShell)
#include "tst_tray_shell.moc"
