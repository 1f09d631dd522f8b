#pragma once

#include <QObject>
#include <QPointer>

class QovApp;
class QWidget;

/// Start-up figures for bench/startup. Under QOV_STARTUP_TRACE it prints "first frame <ms>" once
/// the window's first frame is painted and "first listing <ms>" once a frame shows the home
/// page's file list with entries, in milliseconds since the host's main() began; with the value
/// "exit" the process then quits. Without the variable nothing is installed.
class StartupTrace final : public QObject
{
    Q_OBJECT

public:
    static void installIfAsked(QWidget *window, QovApp *app);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StartupTrace(QWidget *window, QovApp *app, bool exitAfterListing);
    bool listingShown() const;
    void frameDone();

    QPointer<QWidget> m_window;
    QPointer<QovApp> m_app;
    bool m_exitAfterListing = false;
    bool m_framePending = false;
    bool m_listingInFrame = false;
    bool m_frameReported = false;
    bool m_listingReported = false;
};
