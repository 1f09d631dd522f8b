#include "host_platform.h"

#include "crash_report.h"
#include "drop_queue.h"
#include "win32/hdrop_reader.h"
#include "win32/startup.h"
#include "win32/title_bar_theme.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>
#include <dwmapi.h>
#include <shellapi.h>

#ifndef WM_DWMCOLORIZATIONCOLORCHANGED
#define WM_DWMCOLORIZATIONCOLORCHANGED 0x0320
#endif

namespace {

bool g_uninitializeCom = false;

/// WM_DROPFILES into the drop queue; the title-bar theme again when the system's colours change.
class WindowMessages final : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_DROPFILES) {
            const auto drop = reinterpret_cast<HDROP>(msg->wParam);
            // The point is in the window's physical pixels; the application works in Qt's.
            POINT at{};
            std::optional<qov::DropPoint> point;
            if (DragQueryPoint(drop, &at)) {
                const QWidget *window = QWidget::find(reinterpret_cast<WId>(msg->hwnd));
                const qreal ratio = window ? window->devicePixelRatioF() : 1.0;
                point = qov::DropPoint{std::int32_t(at.x / ratio), std::int32_t(at.y / ratio)};
            }
            qov::processDropQueue().push(qov::win32::readDroppedFiles(drop), point);
            *result = 0;
            return true;
        }
        if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED) {
            qov::win32::applyTitleBarTheme(msg->hwnd);
            *result = 0;
            return true;
        }
        return false;
    }
};

} // namespace

namespace HostPlatform {

void prepareProcess()
{
    qov::installCrashHandler();
    qov::win32::attachConsole();
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    g_uninitializeCom = com == S_OK || com == S_FALSE;
}

void prepareWindow(QWidget &window)
{
    static WindowMessages messages;
    static bool installed = false;
    if (!installed) {
        QCoreApplication::instance()->installNativeEventFilter(&messages);
        installed = true;
    }
    const HWND hwnd = reinterpret_cast<HWND>(window.winId());
    qov::win32::applyTitleBarTheme(hwnd);
    DragAcceptFiles(hwnd, TRUE);
}

void finishProcess()
{
    if (g_uninitializeCom)
        CoUninitialize();
}

void allowForeground()
{
    // Windows lets a process bring its window to the front only when the foreground process
    // allows it: this start is the one the user just made.
    AllowSetForegroundWindow(ASFW_ANY);
}

std::vector<std::string> applicationArguments(int, char **)
{
    // From the UTF-16 command line, not from the ANSI argv.
    return qov::win32::commandLineArguments();
}

} // namespace HostPlatform
