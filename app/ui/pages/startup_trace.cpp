/*
 * Prints start-up timings when the QOV_STARTUP_TRACE variable is set. An application-wide event
 * filter watches paints of the given window. The first paint of a frame posts a zero-delay call to
 * frameDone, which runs once that frame's painting is done. frameDone reports "first frame" once,
 * and "first listing" once a frame painted the home page's file table with rows. Times count from
 * the application's qovStartedAt property, or else from the first call to startedAt. With the
 * value "exit", the application then quits.
 */
#include "ui/pages/startup_trace.h"

#include "ui/pages/file_browser.h"
#include "ui/pages/home_page.h"
#include "ui/pages/qov_app.h"
#include "ui/pages/root_view.h"
#include "ui/lists/file_list_model.h"
#include "ui/lists/file_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// The host stores when its main() began; without it the figures count from the installation.
qint64 startedAt()
{
    // Captured on the first call only, so later calls reuse the same start.
    static const qint64 fallback = [] {
        QElapsedTimer now;
        now.start();
        return now.msecsSinceReference();
    }();
    const QVariant stored = qApp->property("qovStartedAt");
    return stored.isValid() ? stored.toLongLong() : fallback;
}

void report(const char *what)
{
    QElapsedTimer now;
    now.start();
    std::printf("%s %lld ms\n", what, now.msecsSinceReference() - startedAt());
    std::fflush(stdout);
}

} // namespace

void StartupTrace::installIfAsked(QWidget *window, QovApp *app)
{
    const QByteArray mode = qgetenv("QOV_STARTUP_TRACE");
    if (mode.isEmpty())
        return;
    // Pins the fallback start now rather than at the first report.
    startedAt();
    qApp->installEventFilter(new StartupTrace(window, app, mode == "exit"));
}

StartupTrace::StartupTrace(QWidget *window, QovApp *app, bool exitAfterListing)
    : QObject(qApp)
    , m_window(window)
    , m_app(app)
    , m_exitAfterListing(exitAfterListing)
{ }

bool StartupTrace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || !watched->isWidgetType() || !m_window)
        return false;
    if (static_cast<QWidget *>(watched)->window() != m_window)
        return false;
    // A frame is painted in one go; a posted call runs once it is complete.
    m_listingInFrame = m_listingInFrame || listingShown();
    // Many widgets paint per frame; this keeps one posted frameDone per frame.
    if (!m_framePending) {
        m_framePending = true;
        QTimer::singleShot(0, this, &StartupTrace::frameDone);
    }
    return false;
}

bool StartupTrace::listingShown() const
{
    // Once reported, the model checks are skipped for every later paint.
    if (m_listingReported || !m_app || !m_app->root())
        return false;
    const auto *home = qobject_cast<HomePage *>(m_app->root()->currentPage());
    if (!home || !home->browser() || !home->browser()->isVisible())
        return false;
    const FileTable *table = home->browser()->table();
    return table && table->isVisible() && table->model()->rowCount() > 0;
}

void StartupTrace::frameDone()
{
    m_framePending = false;
    if (!m_frameReported) {
        m_frameReported = true;
        report("first frame");
    }
    if (m_listingInFrame && !m_listingReported) {
        m_listingReported = true;
        report("first listing");
        if (m_exitAfterListing)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
}
