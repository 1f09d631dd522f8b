// The application's entry: the host resolves qov_app_main by name and calls it once.

#include "services/crash_log.h"
#include "services/preference_store.h"
#include "services/settings_store.h"
#include "services/window_memory.h"
#include "views/placeholder_view.h"

#include <QCoroTask>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr QSize kDefaultWindowSize{1280, 800};

} // namespace

extern "C" Q_DECL_EXPORT int qov_app_main(QWidget *hostWindow, int argc, char **argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    CrashLog::init();
    CrashLog::install();
    if (!hostWindow)
        return 1;

    // Settings first, then the window memory, both on the one per-user preference store.
    auto prefs = std::make_shared<PreferenceStore>();
    QCoro::waitFor(SettingsStore::create(prefs));
    QCoro::waitFor(WindowMemoryStore::init(prefs));
    hostWindow->resize(WindowMemory::windowSize().value_or(kDefaultWindowSize));

    QLayout *layout = hostWindow->layout();
    if (!layout) {
        layout = new QVBoxLayout(hostWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(new PlaceholderView(hostWindow));
    return 0;
}
