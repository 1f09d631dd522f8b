// The application's entry: the host resolves qov_app_main by name and calls it once.

#include "services/crash_log.h"
#include "views/placeholder_view.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

extern "C" Q_DECL_EXPORT int qov_app_main(QWidget *hostWindow, int argc, char **argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    CrashLog::init();
    CrashLog::install();
    if (!hostWindow)
        return 1;

    QLayout *layout = hostWindow->layout();
    if (!layout) {
        layout = new QVBoxLayout(hostWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(new PlaceholderView(hostWindow));
    if (hostWindow->size().width() < 600)
        hostWindow->resize(1280, 800);
    return 0;
}
