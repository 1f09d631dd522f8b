// qov_client: creates the main window, loads the application library from data/ beside the
// executable and hands the window to its entry point.

#include "host_platform.h"
#include "host_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

using AppMain = int (*)(QWidget *, int, char **);

void fail(const QString &reason)
{
    std::fprintf(stderr, "qov_client: %s\n", reason.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    // Start-up figures (QOV_STARTUP_TRACE, printed by the application) count from here.
    QElapsedTimer started;
    started.start();
    HostPlatform::prepareProcess();
    QApplication application(argc, argv);
    application.setProperty("qovStartedAt", started.msecsSinceReference());
    QApplication::setApplicationName(QStringLiteral("qov-client"));

    HostWindow window;
    window.setWindowTitle(QStringLiteral("Nuvra网盘"));
    window.resize(1280, 720);
    window.move(10, 10); // the frame's corner, not the client area's

    const QString libraryPath = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data/app"));
    QLibrary library(libraryPath);
    if (!library.load()) {
        fail(QStringLiteral("cannot load the application library: %1").arg(library.errorString()));
        return 1;
    }
    const auto appMain = reinterpret_cast<AppMain>(library.resolve("qov_app_main"));
    if (!appMain) {
        fail(QStringLiteral("the application library has no qov_app_main: %1").arg(library.errorString()));
        return 1;
    }
    std::vector<std::string> arguments = HostPlatform::applicationArguments(argc, argv);
    std::vector<char *> argumentPointers;
    for (std::string &argument : arguments)
        argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);
    if (appMain(&window, int(arguments.size()), argumentPointers.data()) != 0) {
        fail(QStringLiteral("the application failed to start"));
        return 1;
    }
    HostPlatform::prepareWindow(window);
    // Show once the content has been laid out, so the first frame is not an empty window.
    QTimer::singleShot(0, &window, [&window] { window.show(); });
    const int code = application.exec();
    HostPlatform::finishProcess();
    return code;
}
