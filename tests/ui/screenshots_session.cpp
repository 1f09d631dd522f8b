// Renders the login screen after the server stopped accepting the session, for review:
// qov_screenshots_session <folder>.

#include "alist_test_server.h"
#include "screen_fixture.h"
#include "test_users.h"
#include "state/app_state.h"
#include "storage/window_memory.h"
#include "ui/pages/login_page.h"
#include "ui/theme/qov_theme.h"
#include "ui/theme/ui_font.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UiFont::apply(); // in the program's own font
    const QString folder = qovtest::screenshotFolder(argc, argv);
    QTemporaryDir home;
    qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toUtf8());
    auto prefs = std::make_shared<PreferenceStore>(home.filePath(QStringLiteral("prefs.ini")));
    QCoro::waitFor(WindowMemoryStore::init(prefs));

    QDir().mkpath(home.filePath(QStringLiteral("files")));
    qovtest::AlistTestServer server;
    server.addStorage(QStringLiteral("/files"), home.filePath(QStringLiteral("files")));
    server.addUser(qovtest::makeUser(QStringLiteral("ann"), QStringLiteral("ann123")));
    if (!server.start())
        return 1;
    AppState state(ConfigStore(home.filePath(QStringLiteral("cfg.json"))), prefs);
    const ServerConfig ann{server.url(), QStringLiteral("ann"), QStringLiteral("ann123")};
    QCoro::waitFor(state.login(ann));
    server.addUser(qovtest::makeUser(QStringLiteral("ann"), QStringLiteral("changed")));
    QCoro::waitFor(state.refresh());
    QTest::qWait(100); // the session ends from the event loop
    if (state.loggedIn())
        return 1;

    for (const auto &[themeName, theme] : qovtest::namedThemes()) {
        LoginPage page(state, theme);
        page.setPalette(theme.palette());
        page.setStyleSheet(theme.styleSheet());
        page.resize(1280, 800);
        page.show();
        QTest::qWait(300);
        const QString path = QDir(folder).filePath(QStringLiteral("login-expired-%1.png").arg(themeName));
        page.grab().save(path);
        std::printf("%s\n", qPrintable(path));
    }
    WindowMemoryStore::detach();
    return 0;
}
