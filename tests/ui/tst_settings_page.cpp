// The settings page: every change stored and read back, switches that act (the autostart entry
// written and removed), the concurrency applied to the running queue, the account tile, theme,
// download folder and logout.

#include "api_fixture.h"
#include "platform/auto_start.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "transfers/queue_journal.h"
#include "transfers/transfer_manager.h"
#include "ui/dialogs/proxy_dialog.h"
#include "ui/dialogs/speed_limit_dialog.h"
#include "ui/pages/settings_page.h"
#include "ui/views/settings_tiles.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using qovtest::Fault;

class TstSettingsPage : public QObject
{
    Q_OBJECT

private:
    // Holds the config folder, the preferences file and the download folders for every test; it is
    // removed with the test object.
    QTemporaryDir m_home;
    // One preference file is shared by all tests in this class, so several tests put back the
    // values they change before they end.
    std::shared_ptr<PreferenceStore> m_prefs;
    SettingsStore *m_settings = nullptr;

    // A fresh AppState over the same config file and shared preferences; bootstrap() is never
    // called on it, so it starts signed out even if the file holds a login.
    std::unique_ptr<AppState> loggedOutState()
    {
        return std::make_unique<AppState>(ConfigStore(m_home.filePath(QStringLiteral("cfg.json"))), m_prefs);
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        m_prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("p.ini")));
        // SettingsStore::create is a coroutine; waitFor runs the event loop until it yields the
        // store.
        m_settings = QCoro::waitFor(SettingsStore::create(m_prefs));
    }

    void nobodyLoggedIn()
    {
        auto state = loggedOutState();
        SettingsPage page(*state, *m_settings, QovTheme::light());
        QCOMPARE(page.accountTitle()->text(), QStringLiteral("未登录"));
        QCOMPARE(page.accountSubtitle()->text(), QString());
        QCOMPARE(page.avatar()->text(), QStringLiteral("N"));
    }

    // Each row gives the name switchFor() takes, the preference key the switch writes, and the
    // value shown when that key is absent.
    void switchesStoredAndReadBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<bool>("initial");
        QTest::newRow("confirm before deleting") << "confirmDelete"
                                                 << "settings.confirmDelete" << true;
        QTest::newRow("thumbnails") << "showThumbs"
                                    << "settings.showThumbs" << true;
        QTest::newRow("notice when done") << "notifyDone"
                                          << "settings.notifyDone" << true;
    }

    void switchesStoredAndReadBack()
    {
        QFETCH(QString, key);
        QFETCH(QString, preference);
        QFETCH(bool, initial);
        // Removing the key makes the switch show its default, whatever an earlier run left.
        m_prefs->remove(preference);
        auto state = loggedOutState();
        SettingsPage page(*state, *m_settings, QovTheme::light());
        page.show();
        ToggleSwitch *toggle = page.switchFor(key);
        QCOMPARE(toggle->isChecked(), initial);
        // A click stores the new value at once; there is no separate save step.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(m_prefs->boolean(preference), std::optional<bool>(!initial));
        QCOMPARE(toggle->isChecked(), !initial);
        // A fresh page (the next visit) shows what is stored.
        SettingsPage again(*state, *m_settings, QovTheme::light());
        QCOMPARE(again.switchFor(key)->isChecked(), !initial);
        // Clicking the first page's switch again writes the initial value back, so the stored
        // value ends as it began.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(m_prefs->boolean(preference), std::optional<bool>(initial));
    }

    void autoStartWritesAndRemovesTheEntry()
    {
        auto state = loggedOutState();
        SettingsPage page(*state, *m_settings, QovTheme::light());
        // A fixed program path with a space checks that Exec quotes the path.
        page.autoStartProgram = QStringLiteral("/opt/Nuvra Drive/qov_client");
        // The spy counts snack messages; it stays at zero because nothing fails in this test.
        QSignalSpy snacks(&page, &SettingsPage::showSnack);
        page.show();
        const QString entry = m_home.filePath(QStringLiteral("config/autostart/qov-client.desktop"));
        QCOMPARE(AutoStart::location(), entry);
        QVERIFY(!page.switchFor(QStringLiteral("autoStart"))->isChecked());

        QTest::mouseClick(page.switchFor(QStringLiteral("autoStart")), Qt::LeftButton);
        QVERIFY(page.switchFor(QStringLiteral("autoStart"))->isChecked());
        QVERIFY(m_settings->autoStart());
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.startsWith(QStringLiteral("[Desktop Entry]\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nExec=\"/opt/Nuvra Drive/qov_client\" --minimized\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
        QVERIFY(text.contains(QStringLiteral("\nName=Nuvra网盘\n")));
        file.close();

        // The characters the desktop-entry rules reserve are escaped inside the quotes, and every
        // backslash is doubled again for the string value (a literal one becomes four).
        QVERIFY(AutoStart::setEnabled(true, QStringLiteral("/opt/a\"b$c\\d/qov")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll())
                    .contains(QStringLiteral("\nExec=\"/opt/a\\\\\"b\\\\$c\\\\\\\\d/qov\" --minimized\n")));
        file.close();

        // The switch shows the entry as it is, also after it was removed elsewhere.
        QVERIFY(QFile::remove(entry));
        // sync() reads the entry on disk again, so the switch follows the file rather than the
        // stored setting.
        page.sync();
        QVERIFY(!page.switchFor(QStringLiteral("autoStart"))->isChecked());
        QVERIFY(AutoStart::setEnabled(true, page.autoStartProgram));
        page.sync();
        QVERIFY(page.switchFor(QStringLiteral("autoStart"))->isChecked());

        QTest::mouseClick(page.switchFor(QStringLiteral("autoStart")), Qt::LeftButton);
        // Turning the switch off deletes the desktop entry and clears the stored setting.
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!m_settings->autoStart());
        QCOMPARE(snacks.count(), 0);
    }

    void autoStartFailureIsTold()
    {
        // The autostart folder cannot be made: a file stands where it would go.
        QTemporaryDir config;
        // A plain file named autostart makes creating the autostart folder fail.
        QFile blocker(config.filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray before = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        auto state = loggedOutState();
        SettingsPage page(*state, *m_settings, QovTheme::light());
        QSignalSpy snacks(&page, &SettingsPage::showSnack);
        page.show();
        QTest::mouseClick(page.switchFor(QStringLiteral("autoStart")), Qt::LeftButton);
        // Restored right after the click and before any check, because a failing QCOMPARE returns
        // from the test and would leave the variable pointing into the temporary folder.
        qputenv("XDG_CONFIG_HOME", before);
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().first().toString(), SettingsPage::kAutoStartFailed());
        // On failure the switch falls back to off and nothing is stored, besides the one snack.
        QVERIFY(!page.switchFor(QStringLiteral("autoStart"))->isChecked());
        QVERIFY(!m_settings->autoStart());
    }

    void downloadFolder()
    {
        auto state = loggedOutState();
        // Stored before the page is built, so the label starts with it.
        m_settings->setDownloadDir(QStringLiteral("/data/first"));
        SettingsPage page(*state, *m_settings, QovTheme::light());
        std::optional<QString> answer;
        // pickDirectory stands in for the folder dialog; an empty optional acts as a cancelled
        // dialog.
        page.pickDirectory = [&answer] {
            return answer;
        };
        page.changeDownloadDir(); // cancelled
        QCOMPARE(m_settings->downloadDir(), QStringLiteral("/data/first"));
        QCOMPARE(page.downloadDirLabel()->fullText(), QStringLiteral("/data/first"));
        answer = QStringLiteral("/data/second");
        page.changeDownloadDir();
        QCOMPARE(m_settings->downloadDir(), QStringLiteral("/data/second"));
        QCOMPARE(page.downloadDirLabel()->fullText(), QStringLiteral("/data/second"));

        // A very long folder: two lines at most, the second cut with an ellipsis.
        answer = QStringLiteral("/data") + QStringLiteral("/a-very-long-folder-name").repeated(40);
        page.resize(700, 900);
        page.show();
        page.changeDownloadDir();
        // The label wraps and elides when laid out, so events are processed before reading its
        // shown text.
        QCoreApplication::processEvents();
        const QString shown = page.downloadDirLabel()->text();
        // A single newline means exactly two lines.
        QCOMPARE(shown.count(u'\n'), 1);
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // The tooltip keeps the whole path that the label cuts.
        QCOMPARE(page.downloadDirLabel()->toolTip(), *answer);
    }

    void themeChoice()
    {
        // With no stored mode the page shows the system option.
        m_prefs->remove(QStringLiteral("settings.themeMode"));
        auto state = loggedOutState();
        SettingsPage page(*state, *m_settings, QovTheme::light());
        QSignalSpy modes(&page, &SettingsPage::themeModeChanged);
        page.show();
        QVERIFY(page.themeOption(QStringLiteral("system"))->isChecked());
        QTest::mouseClick(page.themeOption(QStringLiteral("dark")), Qt::LeftButton);
        QVERIFY(page.themeOption(QStringLiteral("dark"))->isChecked());
        QVERIFY(!page.themeOption(QStringLiteral("system"))->isChecked());
        QCOMPARE(m_settings->themeMode(), QStringLiteral("dark"));
        // One click emits themeModeChanged exactly once.
        QCOMPARE(modes.count(), 1);
        // A mode the page does not know is shown as the system option rather than leaving no
        // option checked.
        m_settings->setThemeMode(QStringLiteral("sepia")); // unknown: shown as following the system
        page.sync();
        QVERIFY(page.themeOption(QStringLiteral("system"))->isChecked());
    }

    // The stored answer for uploads onto a name the folder holds: chosen here, used without asking.
    void uploadConflictDefaultDecidesAlone()
    {
        qovtest::ApiFixture fixture;
        fixture.write(QStringLiteral("/files/same.txt"), "server's");
        auto state = loggedOutState();
        QCoro::waitFor(
            state->login(ServerConfig{fixture.server.url(), QStringLiteral("admin"), QStringLiteral("admin123")}));
        // The upload below goes into the opened folder, where same.txt already exists.
        QCoro::waitFor(state->open(QStringLiteral("/files")));
        SettingsPage page(*state, *m_settings, QovTheme::light());
        QComboBox *box = page.uploadConflictBox();
        QCOMPARE(box->currentText(), QStringLiteral("询问"));
        QCOMPARE(box->accessibleName(), QStringLiteral("上传遇到同名文件时"));
        const int skip = box->findText(QStringLiteral("跳过"));
        box->setCurrentIndex(skip);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the test emits it to act as the user's pick; proxy, limits and concurrency below do the
        // same.
        emit box->activated(skip);
        QCOMPARE(m_settings->uploadConflict(), ConflictDefault::Skip);

        const QString local = m_home.filePath(QStringLiteral("same.txt"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
        file.close();
        int asked = 0;
        // If this callback ran it would answer Replace; the count of 0 together with the unchanged
        // server file shows Skip was applied without asking.
        QCoro::waitFor(state->uploadFiles({local}, [&asked](const ConflictQuestion &) {
            ++asked;
            return std::optional<ConflictAnswer>(ConflictAnswer{ConflictChoice::Replace, false});
        }));
        QCOMPARE(asked, 0);
        QVERIFY(state->transferManager()->tasks().isEmpty());
        QCOMPARE(fixture.read(QStringLiteral("/files/same.txt")), QByteArray("server's"));
        // Put back to Ask so later tests start from the default.
        m_settings->setUploadConflict(ConflictDefault::Ask);
    }

    // The route: 手动 asks for the entry, stores its password protected, and applies at once;
    // cancelling keeps the route in force; 不使用 goes direct.
    void proxyRouteIsStoredAndApplied()
    {
        auto state = loggedOutState();
        SettingsPage page(*state, *m_settings, QovTheme::light());
        QComboBox *box = page.proxyBox();
        QCOMPARE(box->accessibleName(), QStringLiteral("网络代理"));
        QCOMPARE(box->currentText(), QStringLiteral("使用系统代理"));
        std::optional<ProxySetting> entry;
        // askProxy stands in for the proxy dialog; an empty optional acts as cancelling it.
        page.askProxy = [&entry](const ProxySetting &) {
            return entry;
        };
        // The entries carry the mode as int data, so they are found by mode rather than by text.
        const int manual = box->findData(int(ProxyMode::Manual));

        // Cancelled: nothing changes.
        box->setCurrentIndex(manual);
        emit box->activated(manual);
        // A cancelled entry keeps the stored mode and turns the box back to the option that is
        // still in force.
        QCOMPARE(m_settings->proxy().mode, ProxyMode::System);
        QCOMPARE(box->currentText(), QStringLiteral("使用系统代理"));

        entry = ProxySetting{ProxyMode::Manual,    QNetworkProxy::Socks5Proxy,    QStringLiteral("socks.test"), 1080,
                             QStringLiteral("me"), QStringLiteral("s3cret-Proxy")};
        box->setCurrentIndex(manual);
        emit box->activated(manual);
        const ProxySetting stored = m_settings->proxy();
        QCOMPARE(stored.mode, ProxyMode::Manual);
        QCOMPARE(stored.host, QStringLiteral("socks.test"));
        QCOMPARE(stored.password, QStringLiteral("s3cret-Proxy"));
        QCOMPARE(page.proxyLabel()->text(), QStringLiteral("SOCKS5 socks.test:1080"));
        // forUrl shows the route is applied process-wide at once, with no restart.
        QCOMPARE(ProxyRoute::forUrl(QUrl(QStringLiteral("https://nas.example/"))).hostName(),
                 QStringLiteral("socks.test"));
        // Never in the clear on disk.
        m_prefs->sync();
        QFile ini(m_home.filePath(QStringLiteral("p.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("s3cret-Proxy"));

        const int none = box->findData(int(ProxyMode::None));
        box->setCurrentIndex(none);
        emit box->activated(none);
        QCOMPARE(m_settings->proxy().mode, ProxyMode::None);
        QCOMPARE(ProxyRoute::forUrl(QUrl(QStringLiteral("https://nas.example/"))).type(), QNetworkProxy::NoProxy);
        m_settings->setProxy(ProxySetting{});
        // Both the stored and the applied route are reset, so later tests that connect to the
        // fixture are not sent through the test proxy.
        ProxyRoute::apply(ProxySetting{});
    }

    // The entry itself: Enter saves as 保存 does, and neither takes an address it cannot use.
    void theProxyEntryChecksTheAddress_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("saved");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("a web address") << QStringLiteral("http://proxy.lan") << false;
        QTest::newRow("a host") << QStringLiteral(" proxy.lan ") << true;
    }
    void theProxyEntryChecksTheAddress()
    {
        QFETCH(QString, host);
        QFETCH(bool, saved);
        ProxyDialog dialog(ProxySetting{}, QovTheme::light());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The host field has focus when the dialog opens, so keyClicks types into it.
        QCOMPARE(QApplication::focusWidget(), dialog.hostField());
        QTest::keyClicks(dialog.hostField(), host);
        dialog.portField()->setValue(3128);
        QTest::keyClick(dialog.hostField(), Qt::Key_Return);
        QCOMPARE(dialog.answer().has_value(), saved);
        // A refused address leaves the dialog open with focus kept on the host field.
        QCOMPARE(dialog.isVisible(), !saved);
        if (saved) {
            QCOMPARE(dialog.answer()->host, QStringLiteral("proxy.lan"));
            QCOMPARE(dialog.answer()->port, quint16(3128));
            QCOMPARE(dialog.answer()->mode, ProxyMode::Manual);
        } else {
            QCOMPARE(QApplication::focusWidget(), dialog.hostField());
        }
    }

    // Choosing 5 stores it, shows it, and lets five transfers run at once.
    // The limits and the connections of one file are stored and reach the session at once; a
    // limit of one's own comes from the entry, and a cancelled entry changes nothing.
    void speedLimitsApplyAtOnce()
    {
        qovtest::ApiFixture fixture;
        auto state = loggedOutState();
        ServerConfig config{fixture.server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
        QCoro::waitFor(state->login(config));
        QVERIFY(state->loggedIn());
        // Bound to the first session's api; after the logout and login at the end, the pace is
        // read through state->api() again instead.
        const TransferPace &pace = state->api()->pace;
        SettingsPage page(*state, *m_settings, QovTheme::light());
        QComboBox *down = page.downloadLimitBox();
        QComboBox *up = page.uploadLimitBox();
        QCOMPARE(down->currentText(), QStringLiteral("不限"));
        // The last entry opens the custom entry rather than picking a value.
        QCOMPARE(down->itemText(down->count() - 1), QStringLiteral("自定义…"));

        // Picks an entry by its text the way a user would; the QVERIFY2 makes the test fail if the
        // text is not in the box.
        const auto pick = [](QComboBox *box, const QString &text) {
            const int index = box->findText(text);
            QVERIFY2(index >= 0, qPrintable(text));
            box->setCurrentIndex(index);
            emit box->activated(index);
        };
        pick(down, QStringLiteral("5 MB/s"));
        // 5 × 1024 × 1024 = 5242880 bytes per second, stored, given to the session's pace and to
        // the transfer manager.
        QCOMPARE(m_settings->downloadLimit(), 5 * 1024 * 1024);
        QCOMPARE(pace.download.rate(), 5 * 1024 * 1024);
        QCOMPARE(state->transferManager()->downloadLimit(), 5 * 1024 * 1024);
        QCOMPARE(page.downloadLimitLabel()->text(), QStringLiteral("所有下载共用 5 MB/s"));

        std::optional<qint64> entry = 300 * 1024;
        QString asked;
        // Records the title and the current value the page offers; returning entry stands in for
        // the user's answer.
        page.askSpeedLimit = [&](const QString &title, qint64 current) {
            asked = title + u' ' + QString::number(current);
            return entry;
        };
        pick(up, QStringLiteral("自定义…"));
        // The current upload limit is 0, meaning unlimited, at that point.
        QCOMPARE(asked, QStringLiteral("自定义上传限速 0"));
        QCOMPARE(pace.upload.rate(), 300 * 1024);
        // 300 × 1024 = 307200 bytes per second, shown as 300 KB/s and selected.
        QCOMPARE(up->currentText(), QStringLiteral("300 KB/s")); // a value of its own joins the list
        entry.reset();
        // With entry empty the custom pick is cancelled: rate and shown text stay at 300 KB/s.
        pick(up, QStringLiteral("自定义…"));
        QCOMPARE(pace.upload.rate(), 300 * 1024);
        QCOMPARE(up->currentText(), QStringLiteral("300 KB/s"));
        pick(up, QStringLiteral("不限"));
        // Unlimited is stored as a rate of 0.
        QCOMPARE(pace.upload.rate(), 0);

        QCOMPARE(page.connectionsBox()->currentText(), QStringLiteral("4"));
        pick(page.connectionsBox(), QStringLiteral("8"));
        QCOMPARE(m_settings->connectionsPerFile(), 8);
        QCOMPARE(pace.connectionsPerFile, 8);

        // The entry: a number and its unit; Enter takes it.
        SpeedLimitDialog dialog(QStringLiteral("自定义下载限速"), 512 * 1024, QovTheme::light());
        // 512 × 1024 bytes is shown as 512 in KB/s.
        QCOMPARE(dialog.valueField()->value(), 512);
        QCOMPARE(dialog.unitBox()->currentText(), QStringLiteral("KB/s"));
        dialog.valueField()->setValue(3);
        dialog.unitBox()->setCurrentIndex(1);
        QTest::keyClick(dialog.valueField(), Qt::Key_Return);
        // The second unit is MB/s here, so 3 becomes 3 × 1024 × 1024 = 3145728.
        QCOMPARE(dialog.answer(), std::optional<qint64>(3 * 1024 * 1024));

        // The next session starts with what is stored.
        QCoro::waitFor(state->logout());
        QCoro::waitFor(state->login(config));
        // A new login reads the stored limits, so the values survive the session that set them.
        QCOMPARE(state->api()->pace.download.rate(), 5 * 1024 * 1024);
        QCOMPARE(state->api()->pace.connectionsPerFile, 8);
        // Put back to unlimited and 4 connections for later tests.
        m_settings->setDownloadLimit(0);
        m_settings->setConnectionsPerFile(4);
    }

    // Logging out with unfinished tasks asks first: keep them for the next login, clear them,
    // or stay.
    void logoutAsksAboutUnfinishedTasks_data()
    {
        // Each row names the button pressed in the question, whether the session ends, and whether
        // the queue's journal file remains.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("loggedOut");
        QTest::addColumn<bool>("journalKept");
        QTest::newRow("取消") << QStringLiteral("取消") << false << true;
        QTest::newRow("保留任务并退出") << QStringLiteral("保留任务并退出") << true << true;
        QTest::newRow("清除任务") << QStringLiteral("清除任务") << true << false;
    }
    void logoutAsksAboutUnfinishedTasks()
    {
        QFETCH(QString, button);
        QFETCH(bool, loggedOut);
        QFETCH(bool, journalKept);
        // Its own APPDATA folder; unset again at the end of the test.
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata-logout")).toUtf8());
        qovtest::ApiFixture fixture;
        fixture.write(QStringLiteral("/files/f.bin"), qovtest::pattern(300'000));
        // The stall keeps the download unfinished, so a task remains when logout is clicked.
        fixture.server.addFault(Fault::stall(100'000, 60'000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        auto state = loggedOutState();
        // With keepsQueue set the unfinished queue is written to the journal file checked below.
        state->keepsQueue = true;
        ServerConfig config{fixture.server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
        QCoro::waitFor(state->login(config));
        state->transferManager()->enqueueDownload({{QStringLiteral("f.bin"), 300'000}}, QStringLiteral("/files"),
                                                  m_home.filePath(QStringLiteral("dl-logout")));
        const QString journal = QueueJournal::fileFor(fixture.server.url(), QStringLiteral("admin"));
        // The journal is written asynchronously, so the test waits for the file.
        QTRY_VERIFY(QFile::exists(journal));

        SettingsPage page(*state, *m_settings, QovTheme::light());
        QString asked;
        // mouseClick below blocks while the modal question runs its own event loop; this
        // zero-delay timer fires inside that loop, reads the question's labels and presses the
        // chosen button.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            for (QLabel *label : dialog->findChildren<QLabel *>())
                asked += label->text();
            for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
                if (b->text() == button)
                    b->click();
            }
        });
        QTest::mouseClick(page.logoutButton(), Qt::LeftButton);
        QVERIFY2(asked.contains(QStringLiteral("还有 1 个任务未完成")), qPrintable(asked));
        // Logout finishes asynchronously, so the state is polled.
        QTRY_COMPARE(!state->loggedIn(), loggedOut);
        QCOMPARE(QFile::exists(journal), journalKept);
        qunsetenv("APPDATA");
    }

    void concurrencyAppliesToTheQueue()
    {
        qovtest::ApiFixture fixture;
        for (int i = 1; i <= 7; ++i)
            fixture.write(QStringLiteral("/files/f%1.bin").arg(i), qovtest::pattern(300'000));
        // The stall keeps the first transfers running, so the others wait in the queue.
        fixture.server.addFault(Fault::stall(100'000, 60'000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        // Set before login so the transfer manager starts with a limit of 2.
        m_settings->setConcurrent(2);
        auto state = loggedOutState();
        ServerConfig config{fixture.server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
        QCoro::waitFor(state->login(config));
        QVERIFY(state->loggedIn());
        TransferManager *manager = state->transferManager();
        QList<TransferManager::DownloadRecord> records;
        for (int i = 1; i <= 7; ++i)
            records.append({QStringLiteral("f%1.bin").arg(i), 300'000});
        manager->enqueueDownload(records, QStringLiteral("/files"), m_home.filePath(QStringLiteral("dl")));
        // Of the seven queued downloads only 2 run; 5 wait.
        QCOMPARE(manager->running(), 2);

        SettingsPage page(*state, *m_settings, QovTheme::light());
        QCOMPARE(page.accountTitle()->text(), QStringLiteral("admin"));
        QCOMPARE(page.accountSubtitle()->text(), fixture.server.url());
        QCOMPARE(page.avatar()->text(), QStringLiteral("A"));
        QCOMPARE(page.concurrencyBox()->currentText(), QStringLiteral("2"));
        QCOMPARE(page.concurrencyBox()->count(), 6);
        page.concurrencyBox()->setCurrentIndex(4);
        // Index 4 holds 5; raising the limit starts three waiting downloads at once.
        emit page.concurrencyBox()->activated(4);
        QCOMPARE(m_settings->concurrent(), 5);
        QCOMPARE(page.concurrencyLabel()->text(), QStringLiteral("当前 5 个，NAS 内存有限时建议 1~2"));
        QCOMPARE(manager->running(), 5);
        int transferring = 0;
        for (const auto &task : manager->tasks())
            transferring += task->state == TransferState::Transferring;
        QCOMPARE(transferring, 5);

        // Logging out is immediate: the queue is cancelled and the saved login is gone.
        QTest::mouseClick(page.logoutButton(), Qt::LeftButton);
        QTRY_VERIFY(!state->loggedIn());
        QVERIFY(!state->config());
        // Logging out also deletes the saved login file.
        QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("cfg.json"))));
        // sync() rereads the state, so the account tile shows nobody signed in.
        page.sync();
        QCOMPARE(page.accountTitle()->text(), QStringLiteral("未登录"));
    }
};

QTEST_MAIN(TstSettingsPage)
#include "tst_settings_page.moc"
