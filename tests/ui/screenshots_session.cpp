// Renders the login screen after the server stopped accepting the session, the question about a
// NAS's own certificate (first seen, and changed since), and the login with three servers
// signed in to before, for review:
// qov_screenshots_session <folder>.

#include "alist_test_server.h"
#include "screen_fixture.h"
#include "screenshot_run.h"
#include "test_users.h"
#include "state/app_state.h"
#include "storage/saved_servers.h"
#include "storage/window_memory.h"
#include "ui/dialogs/certificate_dialog.h"
#include "ui/pages/login_page.h"
#include "ui/theme/qov_theme.h"
#include "ui/theme/ui_font.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    qovtest::ScreenshotRun run(argc, argv);
    const QString &folder = run.folder();
    const QTemporaryDir &home = run.home;
    auto prefs = std::make_shared<PreferenceStore>(home.filePath(QStringLiteral("prefs.ini")));
    // The window memory store is set up before any page is built, and detached again just before
    // exit.
    QCoro::waitFor(WindowMemoryStore::init(prefs));

    QDir().mkpath(home.filePath(QStringLiteral("files")));
    qovtest::AlistTestServer server;
    server.addStorage(QStringLiteral("/files"), home.filePath(QStringLiteral("files")));
    server.addUser(qovtest::makeUser(QStringLiteral("ann"), QStringLiteral("ann123")));
    // A server that will not start ends the run with 1 and no shots.
    if (!server.start())
        return 1;
    AppState state(ConfigStore(home.filePath(QStringLiteral("cfg.json"))), prefs);
    const ServerConfig ann{server.url(), QStringLiteral("ann"), QStringLiteral("ann123")};
    QCoro::waitFor(state.login(ann));
    // Adding ann again with another password is how the session is made to fail at the refresh.
    // The loggedIn check below ends the run with 1 if it did not, so the expired shot never shows
    // a live session.
    server.addUser(qovtest::makeUser(QStringLiteral("ann"), QStringLiteral("changed")));
    QCoro::waitFor(state.refresh());
    QTest::qWait(100); // the session ends from the event loop
    if (state.loggedIn())
        return 1;

    for (const auto &[themeName, theme] : qovtest::namedThemes()) {
        // One page per theme, built on the stack and destroyed at the end of its pass.
        LoginPage page(state, theme);
        page.setPalette(theme.palette());
        page.setStyleSheet(theme.styleSheet());
        page.resize(1280, 800);
        page.show();
        QTest::qWait(300);
        // Saved as login-expired-<theme>.png in the output folder.
        const QString path = QDir(folder).filePath(QStringLiteral("login-expired-%1.png").arg(themeName));
        qovtest::saveShot(page.grab(), path);

        // The certificate question over the login screen.
        CertificateFacts facts;
        facts.subject = QStringLiteral("nas.local，Synology Inc.");
        facts.issuer = QStringLiteral("Synology Inc. CA，Synology Inc.");
        facts.notBefore = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
        facts.notAfter = QDateTime(QDate(2027, 3, 1), QTime(8, 0));
        facts.sha256 = QStringLiteral("5e3b1c9a0f7d2e4461b8c0d9e2f3a4b5c6d7e8f9a0b1c2d3e4f5a6b7c8d9e0f1");
        facts.problems << QStringLiteral("签发它的机构不在本机的信任列表中")
                       << QStringLiteral("证书上的名称与服务器地址不符");
        // The same facts are shown twice, first as a certificate met for the first time and then
        // as one that changed since, each saved under its own file name.
        for (const bool changed : {false, true}) {
            // Parented to the page and deleted at the end of its pass, so the second dialog is
            // never open beside the first.
            auto *dialog = new CertificateDialog(QStringLiteral("nas.local:5001"), facts, changed, theme, &page);
            dialog->show();
            QTest::qWait(200);
            QPixmap shot = page.grab();
            QPainter painter(&shot);
            // As in the sections screenshots: the page is dimmed with black at alpha 90 and the
            // dialog's grab is drawn at its place on screen.
            painter.fillRect(shot.rect(), QColor(0, 0, 0, 90));
            painter.drawPixmap(page.mapFromGlobal(dialog->mapToGlobal(QPoint(0, 0))), dialog->grab());
            painter.end();
            const QString name = changed ? QStringLiteral("login-certificate-changed-%1.png")
                                         : QStringLiteral("login-certificate-%1.png");
            const QString shotPath = QDir(folder).filePath(name.arg(themeName));
            qovtest::saveShot(shot, shotPath);
            delete dialog;
        }
    }

    // Three servers signed in to before, newest first; only the first kept its password.
    const QString listed = home.filePath(QStringLiteral("listed/.qov_client_config.json"));
    // Written straight to the file before any state reads it. Only the first entry has a password;
    // the other two carry an empty one.
    SavedServers(listed).save(
        {ServerConfig{QStringLiteral("http://nas.local:5244"), QStringLiteral("admin"), QStringLiteral("pw")},
         ServerConfig{QStringLiteral("https://cloud.example.com/alist"), QStringLiteral("ann"), QString()},
         ServerConfig{QStringLiteral("http://192.168.1.20:5244"), QStringLiteral("家庭"), QString()}});
    AppState listedState(ConfigStore(listed), prefs);
    // bootstrap is awaited before the pages are built, so they are built on the state after it has
    // read the listed file.
    QCoro::waitFor(listedState.bootstrap());
    for (const auto &[themeName, theme] : qovtest::namedThemes()) {
        LoginPage page(listedState, theme);
        page.setPalette(theme.palette());
        page.setStyleSheet(theme.styleSheet());
        page.resize(1280, 800);
        page.show();
        QTest::qWait(300);
        qovtest::saveShot(page.grab(),
                          QDir(folder).filePath(QStringLiteral("login-saved-servers-%1.png").arg(themeName)));
    }
    WindowMemoryStore::detach();
    return qovtest::screenResult();
}
