// Renders the screens to PNG files for review: qov_screenshots <folder>.

#include "alist_test_server.h"
#include "screen_fixture.h"
#include "screenshot_run.h"
#include "test_users.h"
#include "ui/pages/login_page.h"
#include "ui/pages/onboarding_page.h"
#include "storage/window_memory.h"
#include "state/app_state.h"
#include "ui/theme/qov_theme.h"
#include "ui/views/drop_zone.h"
#include "ui/theme/ui_font.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Fixes every picture at 1280×800; saveShot counts a blank or unwritten picture as a fault, which
// screenResult later turns into exit code 1.
void save(QWidget &widget, const QString &folder, const QString &name)
{
    widget.resize(1280, 800);
    widget.show();
    QTest::qWait(350); // animations settle
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    qovtest::saveShot(widget.grab(), path);
}

// Returns the same widget, so a caller can theme a widget and keep using it in one expression.
QWidget *themed(QWidget *widget, const QovTheme &theme)
{
    widget->setPalette(theme.palette());
    widget->setStyleSheet(theme.styleSheet());
    return widget;
}

} // namespace

// For each theme it saves the onboarding pages, the drop overlay and the login page as empty,
// failed and busy. Every file name ends in the theme's name.
int main(int argc, char **argv)
{
    qovtest::ScreenshotRun run(argc, argv);
    const QString &folder = run.folder();
    const QTemporaryDir &home = run.home;

    qovtest::AlistTestServer server;
    server.addStorage(QStringLiteral("/files"), home.path());
    server.addUser(qovtest::makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
    server.start();

    for (const auto &[themeName, theme] : qovtest::namedThemes()) {
        // Each theme gets its own preference file, so settings kept while rendering one theme do
        // not carry over into the other.
        auto prefs = std::make_shared<PreferenceStore>(home.filePath(themeName + QStringLiteral(".ini")));
        for (int page = 0; page < OnboardingPage::kPages; ++page) {
            OnboardingPage onboarding(prefs, theme, {});
            themed(&onboarding, theme);
            onboarding.resize(1280, 800);
            onboarding.show();
            onboarding.goToPage(page, false);
            save(onboarding, folder, QStringLiteral("onboarding-%1-%2").arg(page + 1).arg(themeName));
        }

        {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("qovPage"));
            DropZone zone(content, theme, {});
            themed(&zone, theme);
            zone.resize(1280, 800);
            zone.show();
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
            // A drag entering with one local file URL is what puts the zone's overlay on screen
            // for the picture.
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&zone, &enter);
            save(zone, folder, QStringLiteral("drop-overlay-%1").arg(themeName));
        }

        AppState state(ConfigStore(home.filePath(QStringLiteral("cfg.json"))), prefs);
        LoginPage login(state, theme);
        themed(&login, theme);
        save(login, folder, QStringLiteral("login-empty-%1").arg(themeName));

        ServerConfig unreachable{QStringLiteral("http://127.0.0.1:1"), QStringLiteral("admin"), QStringLiteral("x")};
        QCoro::waitFor(state.login(unreachable));
        save(login, folder, QStringLiteral("login-error-%1").arg(themeName));

        // The next login request is held for 3000 ms, which is longer than the 350 ms that save
        // waits, so the busy picture catches the login while it is still running.
        server.addFault(qovtest::Fault::latency(3000).on(QString(), QStringLiteral("^/api/auth/login$")).times(1));
        login.serverField()->setText(server.url());
        login.passwordField()->setText(QStringLiteral("admin123"));
        auto pending = login.submit();
        save(login, folder, QStringLiteral("login-busy-%1").arg(themeName));
        // The login must finish before this iteration ends, because state and login are destroyed
        // when the theme loop moves on.
        QCoro::waitFor(std::move(pending));
    }
    return qovtest::screenResult();
}
