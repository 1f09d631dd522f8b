// The screen the user sees when the server stops accepting the session.

#include "alist_test_server.h"
#include "test_users.h"
#include "ui/pages/home_page.h"
#include "ui/pages/login_page.h"
#include "ui/pages/onboarding_page.h"
#include "ui/pages/root_view.h"
#include "state/app_state.h"
#include "storage/window_memory.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace qovtest;

class TstSessionExpiryScreen : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private slots:
    void refusedLoginShowsTheLoginScreenWithAddressAndUser()
    {
        // APPDATA is pointed into the temporary folder so anything the program keeps under it
        // lands there and not in the real user profile; the second test uses a different folder so
        // the two don't share it.
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        QDir().mkpath(m_home.filePath(QStringLiteral("files")));
        AlistTestServer server;
        server.addStorage(QStringLiteral("/files"), m_home.filePath(QStringLiteral("files")));
        server.addUser(makeUser(QStringLiteral("bob"), QStringLiteral("bob123"), QStringLiteral("/"), true));
        QVERIFY(server.start());
        auto prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("prefs.ini")));
        // Marking onboarding as done makes the root open on the login flow instead of the
        // introduction pages.
        prefs->setBoolean(OnboardingPage::kDoneKey(), true);
        // Set up before the RootView is built and paired with detach() at the end of the test.
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("config.json"))), prefs);
        // The root reaches the state through this callback, so state must outlive root; declaring
        // it first makes it destroyed after root.
        RootView root(prefs, QovTheme::light(), [&state]() -> AppState & { return state; });
        root.resize(1280, 800);
        root.show();

        const ServerConfig bob{server.url(), QStringLiteral("bob"), QStringLiteral("bob123")};
        QCoro::waitFor(state.login(bob));
        // QTRY_ polls while processing events, because the page switch may arrive after login()
        // has returned.
        QTRY_VERIFY(qobject_cast<HomePage *>(root.currentPage()));

        // Adding bob again with another password makes the server refuse the credentials the
        // session holds, so the refresh below is rejected and the session counts as expired.
        server.addUser(makeUser(QStringLiteral("bob"), QStringLiteral("changed"), QStringLiteral("/"), true));
        QCoro::waitFor(state.refresh());
        QTRY_VERIFY(qobject_cast<LoginPage *>(root.currentPage()));
        auto *login = qobject_cast<LoginPage *>(root.currentPage());
        // The address and user come back from the lost session; the password must be typed again.
        QCOMPARE(login->serverField()->text(), server.url());
        QCOMPARE(login->userField()->text(), QStringLiteral("bob"));
        QVERIFY(login->passwordField()->text().isEmpty());
        QTRY_VERIFY(login->errorLabel()->isVisible());
        // The exact expired-session message, not a generic login error.
        QCOMPARE(login->errorLabel()->text(), QStringLiteral("登录已失效，请重新登录"));

        // Typing the new password is all it takes.
        login->passwordField()->setText(QStringLiteral("changed"));
        QCoro::waitFor(login->submit());
        QTRY_VERIFY(qobject_cast<HomePage *>(root.currentPage()));
        // Pairs with init() above; the next test initialises the store again with its own
        // preferences.
        WindowMemoryStore::detach();
    }

    // The saved login's automatic sign-in fails (the server is down): the login screen shows
    // its address and user name, and no password.
    void aSavedLoginThatFailsComesBackWithAddressAndUser()
    {
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata2")).toUtf8());
        // Listening and then closing reserves a local port that nothing listens on, so connecting
        // to it fails at once instead of timing out.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString down = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        auto prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("prefs2.ini")));
        prefs->setBoolean(OnboardingPage::kDoneKey(), true);
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        ConfigStore store(m_home.filePath(QStringLiteral("config2.json")));
        // The saved login is written before AppState is built, so the state reads it from that
        // file.
        QCoro::waitFor(store.save(ServerConfig{down, QStringLiteral("carol"), QStringLiteral("carol123")}));
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("config2.json"))), prefs);
        RootView root(prefs, QovTheme::light(), [&state]() -> AppState & { return state; });
        root.resize(1280, 800);
        root.show();
        // bootstrap() tries the saved login; here it fails because the port is closed.
        QCoro::waitFor(state.bootstrap()); // as the program's start does
        QVERIFY(!state.loggedIn());
        QTRY_VERIFY(qobject_cast<LoginPage *>(root.currentPage()));
        auto *login = qobject_cast<LoginPage *>(root.currentPage());
        // The failed automatic sign-in is reported on the login page, not silently dropped.
        QTRY_VERIFY(login->errorLabel()->isVisible());
        QCOMPARE(login->serverField()->text(), down);
        QCOMPARE(login->userField()->text(), QStringLiteral("carol"));
        QVERIFY(login->passwordField()->text().isEmpty());
        WindowMemoryStore::detach();
    }
};

QTEST_MAIN(TstSessionExpiryScreen)
#include "tst_session_expiry_screen.moc"
