// The transfer page under a long queue: 10,000 tasks, six downloads running against the
// in-process test server, the page shown (offscreen, 1280 × 800). Prints the time from each
// notification of the queue to the end of the frame it caused: median, 95th percentile, worst.
//   qov_transfer_page_bench [seconds] [tasks]      (bench/transfer_page builds and runs it)

#include "alist_test_server.h"
#include "test_users.h"
#include "state/app_state.h"
#include "transfers/transfer_manager.h"
#include "ui/pages/transfer_page.h"
#include "ui/theme/qov_theme.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRunning = 6;
constexpr int kServedFiles = 400;
constexpr qint64 kFileSize = 1024 * 1024;

/// Times the frame that follows a notification: the window's update request is handled here
/// (so the paint happens inside it) and the clock read when it returns.
class FrameClock final : public QObject
{
public:
    QElapsedTimer clock;
    qint64 notifiedAt = -1;
    qint64 lastNotification = -1;
    QList<double> samples;
    QList<double> pageWork; ///< the page's own handling of one notification
    int notifications = 0;

    void notified()
    {
        ++notifications;
        lastNotification = clock.nsecsElapsed();
        if (notifiedAt < 0)
            notifiedAt = lastNotification;
    }
    void pageDone() { pageWork.append((clock.nsecsElapsed() - lastNotification) / 1e6); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest || m_inside || notifiedAt < 0)
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        samples.append((clock.nsecsElapsed() - notifiedAt) / 1e6);
        notifiedAt = -1;
        return true;
    }

private:
    bool m_inside = false;
};

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, int(values.size() * p)));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int taskCount = argc > 2 ? std::atoi(argv[2]) : 10000;

    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("files"));
    QDir(root.path()).mkpath(QStringLiteral("local"));
    for (int i = 0; i < kServedFiles; ++i) {
        QFile file(root.filePath(QStringLiteral("files/f%1.bin").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.resize(kFileSize); // sparse: reading it costs the disk nothing
    }
    qovtest::AlistTestServer server;
    server.addStorage(QStringLiteral("/files"), root.filePath(QStringLiteral("files")));
    server.addUser(qovtest::makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
    // Each download sends a quarter, waits, then ends: runs last about half a second, so the
    // queue keeps moving (progress ticks, finished tasks, new starts) for the whole measurement.
    server.addFault(qovtest::Fault::stall(kFileSize / 4, 400).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
    server.start();

    ServerConfig config{server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
    auto api = std::make_shared<AlistApi>(config);
    QCoro::waitFor(api->login());
    TransferManager manager(api);
    manager.setMaxConcurrent(0);
    // The same file is queued once per folder: the served files go into one folder per round.
    for (int first = 0; first < taskCount; first += kServedFiles) {
        QList<TransferManager::DownloadRecord> records;
        for (int i = first; i < qMin(taskCount, first + kServedFiles); ++i)
            records.append({QStringLiteral("f%1.bin").arg(i % kServedFiles), kFileSize});
        manager.enqueueDownload(records, QStringLiteral("/files"),
                                root.filePath(QStringLiteral("local/round%1").arg(first / kServedFiles)));
    }
    // Some paused ones further down, so the list holds more than one state.
    for (int i = kServedFiles; i < taskCount; i += 7)
        manager.pause(manager.tasks().at(i)->id);

    QTemporaryDir home;
    AppState state(ConfigStore(home.filePath(QStringLiteral("cfg.json"))),
                   std::make_shared<PreferenceStore>(home.filePath(QStringLiteral("p.ini"))));
    FrameClock frames;
    frames.clock.start();
    // Connected before the page, so the clock starts before the page's own work.
    QObject::connect(&manager, &TransferManager::changed, &frames, [&frames] { frames.notified(); });
    TransferPage page(state, &manager, nullptr, QovTheme::light());
    page.resize(1280, 800);
    page.show();
    page.installEventFilter(&frames);
    // Connected after the page (it subscribed when shown): runs when the page's work is done.
    QObject::connect(&manager, &TransferManager::changed, &frames, [&frames] { frames.pageDone(); });
    QCoreApplication::processEvents();
    frames.samples.clear();
    frames.pageWork.clear();
    frames.notifications = 0;

    manager.setMaxConcurrent(kRunning);
    manager.refresh();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();

    int transferring = 0;
    for (const auto &task : manager.tasks())
        transferring += task->state == TransferState::Transferring;
    std::printf("transfer page: %d tasks, %d running (at the end %d transferring, %d done), %d s\n", taskCount,
                kRunning, transferring, manager.finishedCount(), seconds);
    if (frames.samples.isEmpty()) {
        std::printf("no frames measured\n");
        return 1;
    }
    std::printf("notifications %d, frames measured %lld\n", frames.notifications, qlonglong(frames.samples.size()));
    std::printf("notification to painted frame: median %.2f ms, p95 %.2f ms, worst %.2f ms\n",
                percentile(frames.samples, 0.5), percentile(frames.samples, 0.95),
                *std::max_element(frames.samples.cbegin(), frames.samples.cend()));
    std::printf("the page's work per notification: median %.2f ms, p95 %.2f ms, worst %.2f ms\n",
                percentile(frames.pageWork, 0.5), percentile(frames.pageWork, 0.95),
                *std::max_element(frames.pageWork.cbegin(), frames.pageWork.cend()));
    manager.cancelAll();
    return 0;
}
