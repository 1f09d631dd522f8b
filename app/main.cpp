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
#include "ui/theme/qov_theme.h"
#include "ui/theme/qt_translations.h"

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

int startApplication(QWidget *hostWindow)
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
    if (!loadQtTranslations())
        CrashLog::write(QStringLiteral("APP"), QStringLiteral("Qt 的中文翻译未找到，标准对话框将显示英文"));
    hostWindow->setPalette(theme.palette());

    QLayout *layout = hostWindow->layout();
    if (!layout) {
        layout = new QVBoxLayout(hostWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto *app = new QovApp(initialSize, prefs, theme, hostWindow);
    layout->addWidget(app);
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
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // Nothing may leave through the C boundary into the host.
    try {
        return startApplication(hostWindow);
    } catch (const std::exception &error) {
        CrashLog::error(QStringLiteral("APP"), error);
        std::fprintf(stderr, "qov_app_main: %s\n", error.what());
        return 1;
    }
}
