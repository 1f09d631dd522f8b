#include "alist_test_server.h"
#include "test_users.h"
#include "ui/pages/login_page.h"
#include "ui/pages/onboarding_page.h"
#include "ui/pages/root_view.h"
#include "ui/widgets/saved_server_list.h"
#include "storage/window_memory.h"
#include "state/app_state.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace qovtest;

class TstShell : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    AlistTestServer m_server;

private slots:
    void initTestCase()
    {
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        QDir().mkpath(m_home.filePath(QStringLiteral("files")));
        m_server.addStorage(QStringLiteral("/files"), m_home.filePath(QStringLiteral("files")));
        m_server.addUser(makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
        m_server.addUser(makeUser(QStringLiteral("ann"), QStringLiteral("ann-pw"), QStringLiteral("/files")));
        QVERIFY(m_server.start());
    }

    void onboardingOnceThenLogin()
    {
        auto prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("onboarding.ini")));
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("none.json"))), prefs);
        {
            RootView root(prefs, QovTheme::light(), [&state]() -> AppState & { return state; });
            root.resize(1280, 800);
            root.show();
            auto *onboarding = qobject_cast<OnboardingPage *>(root.currentPage());
            QVERIFY(onboarding);
            // "跳过" on the first page finishes like "开始使用" on the last.
            const auto buttons = onboarding->findChildren<QPushButton *>();
            const auto skip =
                std::find_if(buttons.cbegin(), buttons.cend(), [](QPushButton *b) { return b->text() == u"跳过"; });
            QVERIFY(skip != buttons.cend());
            QTest::mouseClick(*skip, Qt::LeftButton);
            QTRY_VERIFY(qobject_cast<LoginPage *>(root.currentPage()));
        }
        QCOMPARE(prefs->boolean(OnboardingPage::kDoneKey()), true);

        RootView again(prefs, QovTheme::light(), [&state]() -> AppState & { return state; });
        again.show();
        QVERIFY(qobject_cast<LoginPage *>(again.currentPage()));
        WindowMemoryStore::detach();
    }

    // The root builds its page while the window is being shown, so the page must be laid out
    // before that show's frame is drawn: at its own default size it shows scroll bars.
    void pageBuiltAtFirstShowIsLaidOut_data()
    {
        QTest::addColumn<bool>("onboardingDone");
        QTest::newRow("introduction") << false;
        QTest::newRow("login") << true;
    }

    void pageBuiltAtFirstShowIsLaidOut()
    {
        QFETCH(bool, onboardingDone);
        auto prefs = std::make_shared<PreferenceStore>(
            m_home.filePath(QStringLiteral("first-show-%1.ini").arg(QTest::currentDataTag())));
        prefs->setBoolean(OnboardingPage::kDoneKey(), onboardingDone);
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("none.json"))), prefs);
        RootView root(prefs, QovTheme::light(), [&state]() -> AppState & { return state; });
        root.resize(1280, 800);
        root.show(); // no events processed after it: this is what the first frame draws

        QWidget *page = root.currentPage();
        QVERIFY(page);
        QCOMPARE(bool(qobject_cast<LoginPage *>(page)), onboardingDone);
        QCOMPARE(page->geometry(), root.rect());
        for (const QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>()) {
            QVERIFY(!area->verticalScrollBar()->isVisible());
            QVERIFY(!area->horizontalScrollBar()->isVisible());
        }
        WindowMemoryStore::detach();
    }

    void nextButtonWalksThePages()
    {
        auto prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("pages.ini")));
        bool done = false;
        OnboardingPage page(prefs, QovTheme::light(), [&done] { done = true; });
        page.resize(800, 600);
        page.show();
        const auto buttons = page.findChildren<QPushButton *>();
        QPushButton *next =
            *std::find_if(buttons.cbegin(), buttons.cend(), [](QPushButton *b) { return b->text() == u"下一步"; });
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(page.currentPage(), 3);
        QCOMPARE(next->text(), QStringLiteral("开始使用"));
        QTest::keyClick(&page, Qt::Key_Left);
        QCOMPARE(page.currentPage(), 2);
        QTest::keyClick(&page, Qt::Key_Right);
        QTest::mouseClick(next, Qt::LeftButton);
        QVERIFY(done);
    }

    void loginTrimsTheAddressAndShowsItIsBusy()
    {
        auto prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("login.ini")));
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("login.json"))), prefs);
        LoginPage login(state, QovTheme::light());
        login.show();
        QCOMPARE(login.serverField()->text(), LoginPage::kDefaultServer());
        QCOMPARE(login.userField()->text(), LoginPage::kDefaultUser());
        QCOMPARE(login.passwordField()->echoMode(), QLineEdit::Password);

        m_server.addFault(Fault::latency(600).on(QString(), QStringLiteral("^/api/auth/login$")).times(1));
        login.serverField()->setText(QStringLiteral("  ") + m_server.url() + QStringLiteral("///  "));
        login.userField()->setText(QStringLiteral(" admin "));
        login.passwordField()->setText(QStringLiteral("admin123"));
        QTest::keyClick(login.passwordField(), Qt::Key_Return);
        QVERIFY(state.loading());
        QVERIFY(!login.loginButton()->isEnabled());
        QCOMPARE(login.loginButton()->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(state.loggedIn(), 5000);
        QCOMPARE(state.config()->baseUrl, m_server.url());
        QCOMPARE(state.config()->username, QStringLiteral("admin"));
        QTRY_VERIFY(login.loginButton()->isEnabled()); // once the first listing is in, too

        QCoro::waitFor(state.logout());
        login.passwordField()->setText(QStringLiteral("wrong"));
        QCoro::waitFor(login.submit());
        QVERIFY(login.errorLabel()->isVisible());
        QCOMPARE(login.errorLabel()->text(), QStringLiteral("password is incorrect"));
        WindowMemoryStore::detach();
    }

    void anOfferedAddressFillsTheLogin()
    {
        auto prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("offer.ini")));
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("offer.json"))), prefs);
        LoginPage login(state, QovTheme::light());
        login.show();
        login.serverField()->setText(QStringLiteral("http://typed"));
        state.offerServer(QStringLiteral("http://nas:5244"));
        QCOMPARE(login.serverField()->text(), QStringLiteral("http://nas:5244"));
        QVERIFY(!state.offeredServer()); // taken once
        // The user's own typing afterwards is not undone by the next change of the state.
        login.serverField()->setText(QStringLiteral("http://mine"));
        state.notify();
        QCOMPARE(login.serverField()->text(), QStringLiteral("http://mine"));
        WindowMemoryStore::detach();
    }

    // The servers signed in to before are offered above the form, newest first: a row with a
    // kept password signs in at once, one without asks for it; rows are removed with their
    // button or Delete; the list outlives the program.
    void savedServersOnTheLogin()
    {
        auto prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("servers.ini")));
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        const QString configPath = m_home.filePath(QStringLiteral("servers/.qov_client_config.json"));
        AppState state(ConfigStore(configPath), prefs);
        LoginPage login(state, QovTheme::light());
        login.show();
        SavedServerList *list = login.savedServers();
        QVERIFY(list->isHidden()); // nobody signed in yet
        QVERIFY(login.rememberBox()->isChecked());

        const auto signIn = [&](const QString &user, const QString &password, bool remember) {
            login.serverField()->setText(m_server.url());
            login.userField()->setText(user);
            login.passwordField()->setText(password);
            login.rememberBox()->setChecked(remember);
            QCoro::waitFor(login.submit());
            return state.loggedIn();
        };
        const auto rows = [&] {
            QStringList texts;
            for (int i = 0; list->row(i); ++i)
                texts << list->row(i)->text() + (list->servers().at(i).password.isEmpty() ? "" : " *");
            return texts;
        };
        const QString place = QUrl(m_server.url()).host() + u':' + QString::number(QUrl(m_server.url()).port());

        QVERIFY(signIn(QStringLiteral("admin"), QStringLiteral("admin123"), true));
        QCoro::waitFor(state.switchServer());
        QVERIFY(!state.loggedIn());
        QCOMPARE(rows(), QStringList{"admin · " + place + " *"});
        QTRY_COMPARE(login.focusWidget(), list->row(0)); // the list first

        // Signed in without keeping the password: first in the list, no password there or in
        // the saved login.
        QVERIFY(signIn(QStringLiteral("ann"), QStringLiteral("ann-pw"), false));
        QCOMPARE(QCoro::waitFor(ConfigStore(configPath).load())->password, QString());
        QCoro::waitFor(state.switchServer());
        QCOMPARE(rows(), (QStringList{"ann · " + place, "admin · " + place + " *"}));
        QVERIFY(list->isVisible());

        // ann's row fills the form and asks for the password; admin's signs in at once.
        login.passwordField()->setText(QStringLiteral("typed before"));
        QTest::mouseClick(list->row(0), Qt::LeftButton);
        QVERIFY(!state.loading() && !state.loggedIn());
        QCOMPARE(login.serverField()->text(), m_server.url());
        QCOMPARE(login.userField()->text(), QStringLiteral("ann"));
        QCOMPARE(login.passwordField()->text(), QString());
        QCOMPARE(login.focusWidget(), login.passwordField());
        QTest::keyClick(list->row(1), Qt::Key_Return);
        QTRY_VERIFY(state.loggedIn());
        QCOMPARE(state.config()->username, QStringLiteral("admin"));
        QCOMPARE(rows(), (QStringList{"admin · " + place + " *", "ann · " + place}));

        // The next start reads the same list (and signs admin in with the kept password).
        {
            AppState again(ConfigStore(configPath), prefs);
            QCoro::waitFor(again.bootstrap());
            QVERIFY(again.loggedIn());
            QCOMPARE(again.savedServers(), state.savedServers());
        }

        // Removed with Delete on the row, then with the row's own button.
        QCoro::waitFor(state.switchServer());
        QTest::keyClick(list->row(1), Qt::Key_Delete);
        QTRY_COMPARE(rows(), QStringList{"admin · " + place + " *"});
        QTest::mouseClick(list->removeButton(0), Qt::LeftButton);
        QTRY_VERIFY(list->isHidden());
        QVERIFY(SavedServers(configPath).load().isEmpty());
        QVERIFY(!state.error());
        WindowMemoryStore::detach();
    }

    // A login saved before the program kept a list becomes its first entry.
    void anEarlierSavedLoginStartsTheList()
    {
        auto prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("earlier.ini")));
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        const QString configPath = m_home.filePath(QStringLiteral("earlier/.qov_client_config.json"));
        QCoro::waitFor(ConfigStore(configPath).save(ServerConfig{"http://nas.example", "ann", ""}));
        AppState state(ConfigStore(configPath), prefs);
        QCoro::waitFor(state.bootstrap());
        QCOMPARE(state.savedServers(), (QList<ServerConfig>{{"http://nas.example", "ann", ""}}));
        QCOMPARE(SavedServers(configPath).load(), state.savedServers());
        // Its password was not kept: the form shows the account with 记住密码 as it was left.
        LoginPage login(state, QovTheme::light());
        QCOMPARE(login.userField()->text(), QStringLiteral("ann"));
        QVERIFY(!login.rememberBox()->isChecked());
        WindowMemoryStore::detach();
    }

    // The start-up makes the login page's pictures and icons on the thread that loads the
    // library: the page drawn from them looks exactly as one that made its own, in both themes.
    void loginPageFromPreparedImagesLooksTheSame()
    {
        const QString settings = m_home.filePath(QStringLiteral("prepared.ini"));
        auto prefs = std::make_shared<PreferenceStore>(settings);
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("prepared.json"))), prefs);
        const auto render = [&state](const QovTheme &theme) {
            LoginPage page(state, theme);
            page.resize(900, 700);
            return page.grab().toImage();
        };
        for (const QovTheme &theme : {QovTheme::light(), QovTheme::darkTheme()}) {
            const QImage onTheSpot = render(theme);
            const std::unique_ptr<QThread> preparer(QThread::create(&LoginPage::prepareImages));
            preparer->start();
            QVERIFY(preparer->wait(10000));
            QCOMPARE(render(theme), onTheSpot);
        }
        WindowMemoryStore::detach();
    }
};

QTEST_MAIN(TstShell)
#include "tst_shell.moc"
