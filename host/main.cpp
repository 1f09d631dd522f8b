// qov_client: creates the main window, loads the application library from data/ beside the
// executable and hands the window to its entry point.

#include "host_platform.h"
#include "host_window.h"
#include "launch_args.h"
#include "single_instance.h"
#include "ui/theme/ui_font.h"
#include "version.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLibrary>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

using AppMain = int (*)(QWidget *, int, char **);
using AppPrepare = void (*)();
using AppOfferServer = void (*)(QWidget *, const char *);
using AppSelfTest = int (*)();

void fail(const QString &reason)
{
    std::fprintf(stderr, "qov_client: %s\n", reason.toLocal8Bit().constData());
}

// Opening the faces for Latin and Chinese text happens at the first text measured; every screen
// needs them.
void openFonts(const QString &text)
{
    QFontMetrics(QApplication::font()).horizontalAdvance(text);
}

} // namespace

int main(int argc, char **argv)
{
    // Start-up figures (QOV_STARTUP_TRACE, printed by the application) count from here.
    QElapsedTimer started;
    started.start();
    HostPlatform::prepareProcess();
    const QString program = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "")).fileName();
    // The version and the usage are answered before the application object exists: they need no
    // display. (Anything else is read again once Qt has taken its own options out.)
    {
        QStringList raw;
        for (int i = 1; i < argc && argv[i]; ++i)
            raw << QString::fromLocal8Bit(argv[i]);
        const LaunchArgs early = LaunchArgs::parse(raw);
        if (early.action == LaunchArgs::Action::Version) {
            std::printf("Nuvra网盘 %s\n", QOV_VERSION);
            return 0;
        }
        if (early.action == LaunchArgs::Action::Help) {
            std::printf("%s", LaunchArgs::usage(program).toLocal8Bit().constData());
            return 0;
        }
    }
    // The self-test needs no display (it runs where the package is installed, often without one).
    if (LaunchArgs::asksSelfTest(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    application.setProperty("qovStartedAt", started.msecsSinceReference());
    QApplication::setApplicationName(QStringLiteral("qov-client"));
    // The desktop finds the program's entry and icon by this name (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.nuvra.Nuvra"));

    const LaunchArgs args = LaunchArgs::parse(QApplication::arguments().mid(1));
    switch (args.action) {
    case LaunchArgs::Action::Version:
        std::printf("Nuvra网盘 %s\n", QOV_VERSION);
        return 0;
    case LaunchArgs::Action::Help:
        std::printf("%s", LaunchArgs::usage(program).toLocal8Bit().constData());
        return 0;
    case LaunchArgs::Action::Refused:
        fail(args.problem);
        std::fprintf(stderr, "%s", LaunchArgs::usage(program).toLocal8Bit().constData());
        return 2;
    case LaunchArgs::Action::SelfTest:
    case LaunchArgs::Action::Run:
        break;
    }
    const bool selfTest = args.action == LaunchArgs::Action::SelfTest;
    // A later start hands its address to the running window, which comes to the front.
    const QString instanceFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    SingleInstance instance(SingleInstance::defaultName(instanceFolder), instanceFolder);
    if (!selfTest && !instance.lock()) {
        HostPlatform::allowForeground();
        if (instance.handOver(args.serverAddress.toUtf8()))
            return 0;
        // The running one is alive but does not answer: better a second window than none.
        fail(QStringLiteral("the running program does not answer; starting another one"));
    }

    // Three things at once: one thread loads the application library and the libraries it needs,
    // then makes the first page's images while this one starts the application; another reads
    // the font database (which any thread may) and picks the window's font. Font engines belong
    // to the thread that opens them, so the faces every screen needs are opened here, once the
    // font database is read; the first frame waits for them and for the images.
    const QString libraryPath = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data/app"));
    QLibrary library(libraryPath);
    bool loaded = false;
    QSemaphore libraryReady;
    const std::unique_ptr<QThread> loader(QThread::create([&library, &loaded, &libraryReady] {
        loaded = library.load();
        const auto prepare = reinterpret_cast<AppPrepare>(loaded ? library.resolve("qov_app_prepare") : nullptr);
        libraryReady.release();
        if (prepare)
            prepare();
    }));
    QString uiFamily;
    const std::unique_ptr<QThread> fontReader(QThread::create([&uiFamily] { uiFamily = UiFont::preferredFamily(); }));
    fontReader->start();
    loader->start();
    // Neither may outlive main(), whichever way it leaves.
    const auto joinHelpers = qScopeGuard([&loader, &fontReader] {
        loader->wait();
        fontReader->wait();
    });

    HostWindow window;
    window.setWindowTitle(QStringLiteral("Nuvra网盘"));
    window.resize(1280, 720);
    window.move(10, 10); // the frame's corner, not the client area's

    libraryReady.acquire();
    if (!loaded) {
        fail(QStringLiteral("cannot load the application library: %1").arg(library.errorString()));
        return 1;
    }
    if (selfTest) {
        std::printf("self-test: application library %s\n", qPrintable(library.fileName()));
        const auto appSelfTest = reinterpret_cast<AppSelfTest>(library.resolve("qov_app_self_test"));
        if (!appSelfTest) {
            fail(QStringLiteral("the application library has no qov_app_self_test"));
            return 1;
        }
        return appSelfTest();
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
    const auto offerServer = reinterpret_cast<AppOfferServer>(library.resolve("qov_app_offer_server"));
    if (offerServer && !args.serverAddress.isEmpty())
        offerServer(&window, args.serverAddress.toUtf8().constData());
    QObject::connect(&instance, &SingleInstance::received, &window, [&window, offerServer](const QByteArray &message) {
        if (window.isMinimized())
            window.showNormal();
        window.show();
        window.raise();
        window.activateWindow();
        if (offerServer && !message.isEmpty())
            offerServer(&window, message.constData());
    });
    fontReader->wait();
    UiFont::use(uiFamily);
    openFonts(window.windowTitle());
    loader->wait(); // the images are made by now
    HostPlatform::prepareWindow(window);
    // Show once the content has been laid out, so the first frame is not an empty window.
    QTimer::singleShot(0, &window, [&window, minimized = args.minimized] {
        if (minimized)
            window.showMinimized();
        else
            window.show();
    });
    // Later starts are listened for once the first frame is out (the socket costs milliseconds
    // there); one that comes sooner finds the lock taken and asks again until then.
    if (instance.isLocked()) {
        QTimer::singleShot(200, &window, [&instance] {
            if (!instance.listen())
                fail(QStringLiteral("cannot listen for later starts"));
        });
    }
    const int code = application.exec();
    HostPlatform::finishProcess();
    return code;
}
