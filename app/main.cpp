// The application's entry: the host resolves qov_app_main by name and calls it once.

#include "net/proxy_route.h"
#include "logging/crash_log.h"
#include "bridge/drop_coordinator.h"
#include "storage/preference_store.h"
#include "storage/settings_store.h"
#include "storage/window_memory.h"
#include "ui/pages/login_page.h"
#include "ui/pages/qov_app.h"
#include "ui/pages/startup_trace.h"
#include "ui/pages/tray_shell.h"
#include "ui/theme/qov_theme.h"
#include "ui/theme/app_language.h"
#include "ui/theme/qt_translations.h"
#include "state/app_state.h"
#include "utils/server_address.h"

#include <QCoroTask>

#include <cstdio>
#include <QLayout>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr QSize kDefaultWindowSize{1280, 800};

} // namespace

namespace {

int startApplication(QWidget *hostWindow, std::optional<QString> offeredServer, bool startMinimized)
{
    CrashLog::init();
    CrashLog::install();
    if (!hostWindow)
        return 1;

    // Settings first, then the window memory, both on the one per-user preference store.
    auto prefs = std::make_shared<PreferenceStore>();
    QCoro::waitFor(SettingsStore::create(prefs));
    ProxyRoute::apply(SettingsStore::instance()->proxy());
    QCoro::waitFor(WindowMemoryStore::init(prefs));
    const QSize initialSize = WindowMemory::windowSize().value_or(kDefaultWindowSize);
    hostWindow->resize(initialSize);

    // The stored theme at start-up; a choice on the settings page restyles the shell at once.
    const QovTheme theme = QovTheme::forMode(SettingsStore::instance()->themeMode());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The language before the first screen: the setting, else the system's.
    if (!AppLanguage::applySetting(SettingsStore::instance()->language()))
        CrashLog::write(QStringLiteral("APP"),
                        QStringLiteral("英文翻译未找到（%1），界面显示中文").arg(AppLanguage::folder()));
    else if (AppLanguage::current() == UiLanguage::Chinese && !loadQtTranslations())
        CrashLog::write(QStringLiteral("APP"), QStringLiteral("Qt 的中文翻译未找到，标准对话框将显示英文"));
    hostWindow->setPalette(theme.palette());

    QLayout *layout = hostWindow->layout();
    if (!layout) {
        layout = new QVBoxLayout(hostWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto *app = new QovApp(initialSize, prefs, theme, hostWindow, offeredServer);
    layout->addWidget(app);
    new TrayShell(
        hostWindow, app->appState(), *SettingsStore::instance(), [app] { return app->theme(); }, startMinimized, app);
    StartupTrace::installIfAsked(hostWindow, app);
    // After the first frame: drops are listened to once the window is there.
    QTimer::singleShot(0, hostWindow, [] { DropCoordinator::instance().start(); });
    return 0;
}

} // namespace

// Called by the host on the thread that loaded the library, while its main thread opens the
// fonts: what the first page draws is made here, off the path to the first frame.
extern "C" Q_DECL_EXPORT void qov_app_prepare()
{
    try {
        LoginPage::prepareImages();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qov_app_prepare: %s\n", error.what());
    }
}

extern "C" Q_DECL_EXPORT int qov_app_main(QWidget *hostWindow, int argc, char **argv)
{
    // Nothing may leave through the C boundary into the host.
    try {
        // The host has read the command line; a server address among it is all the library takes.
        std::optional<QString> offeredServer;
        bool startMinimized = false;
        for (int i = 0; i < argc && argv[i]; ++i) { // without the program's name
            const QString argument = QString::fromUtf8(argv[i]);
            startMinimized = startMinimized || argument == u"--minimized";
            if (const auto address = ServerAddress::fromArgument(argument))
                offeredServer = address;
        }
        return startApplication(hostWindow, offeredServer, startMinimized);
    } catch (const std::exception &error) {
        CrashLog::error(QStringLiteral("APP"), error);
        std::fprintf(stderr, "qov_app_main: %s\n", error.what());
        return 1;
    }
}

// Called by the host when a later start of the program handed over a server address.
extern "C" Q_DECL_EXPORT void qov_app_offer_server(QWidget *hostWindow, const char *address)
{
    try {
        const std::optional<QString> offered = ServerAddress::fromArgument(QString::fromUtf8(address));
        QovApp *app = hostWindow ? hostWindow->findChild<QovApp *>() : nullptr;
        if (!app || !offered)
            return;
        CrashLog::write(QStringLiteral("APP"), QStringLiteral("另一次启动交来服务器地址 %1").arg(*offered));
        app->appState().offerServer(*offered);
    } catch (const std::exception &error) {
        CrashLog::error(QStringLiteral("APP"), error);
    }
}
