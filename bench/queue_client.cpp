// The transfer queue measured from outside.
//   qov_queue_bench notify-cost [tasks]         work of one notification over a long list (ms)
//   qov_queue_bench download-all <baseUrl> <user> <password> <remoteDir> <localDir> [concurrency]
//   qov_queue_bench upload-all <baseUrl> <user> <password> <localDir> <remoteDir> [concurrency] [sha256]
//       (sha256: the server's own certificate, trusted as a user trusts their NAS's)

#include "logging/crash_log.h"
#include "models/errors.h"
#include "net/alist_api.h"
#include "transfers/queue_keeper.h"
#include "transfers/folder_walk.h"
#include "transfers/transfer_manager.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

int notifyCost(int count)
{
    auto api = std::make_shared<AlistApi>(ServerConfig{QStringLiteral("http://127.0.0.1:9"), {}, {}});
    TransferManager manager(api);
    manager.setMaxConcurrent(0); // nothing starts: only the list is measured
    QList<TransferManager::DownloadRecord> records;
    for (int i = 0; i < count; ++i)
        records.append({QStringLiteral("file-%1.bin").arg(i), 65536});
    manager.enqueueDownload(records, QStringLiteral("/bench"), QStringLiteral("/tmp"));
    for (int i = 0; i < count; i += 3)
        manager.pause(QStringLiteral("t%1").arg(i + 1));

    QList<double> samples;
    qint64 sink = 0;
    for (int round = 0; round < 51; ++round) {
        QElapsedTimer timer;
        timer.start();
        // What the transfer page, the panel and the navigation read on one notification.
        sink += manager.hasActive() + manager.active().size() + manager.paused().size() + manager.finished().size()
              + manager.done().size() + manager.finishedCount() + manager.failedCount() + manager.transferredBytes()
              + qint64(manager.totalSpeed()) + qint64(manager.downloadSpeed()) + qint64(manager.uploadSpeed())
              + manager.downloadingCount() + manager.uploadingCount() + manager.sorted().size();
        samples.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    std::printf("notification work over %d tasks: median %.2f ms (min %.2f, max %.2f)%s\n", count,
                samples.at(samples.size() / 2), samples.first(), samples.last(), sink < 0 ? "!" : "");
    return 0;
}

/// The application log on, as in the program: every run writes its lines (into `logs` unless
/// the environment says where).
void logAsTheProgram(const QTemporaryDir &logs)
{
    if (qEnvironmentVariableIsEmpty("APPDATA"))
        qputenv("APPDATA", logs.path().toUtf8());
    CrashLog::init();
}

/// Waits until every task of `tasks` has settled, looked for every millisecond: the tasks end
/// roughly in order, so each look starts where the last one stopped.
QCoro::Task<> settled(QList<TransferManager::TaskPtr> tasks)
{
    qsizetype done = 0;
    for (;;) {
        while (done < tasks.size() && !tasks.at(done)->isUnfinished())
            ++done;
        if (done == tasks.size())
            co_return;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }
}

/// The files of a local folder through the queue into a server folder, as the program sends
/// them: the target listed once (the conflict check), then one task per file.
QCoro::Task<int> uploadAll(QStringList args)
{
    QTemporaryDir logs;
    logAsTheProgram(logs);
    ServerConfig config{args.value(2), args.value(3), args.value(4), args.value(8)};
    auto api = std::make_shared<AlistApi>(config);
    QElapsedTimer clock;
    clock.start();
    try {
        co_await api->login();
        const QString remoteDir = args.value(6);
        const FileListResult listing = co_await api->list(remoteDir);
        if (!listing.content.isEmpty())
            throw AlistApiException(QStringLiteral("the target folder is not empty"));
        QList<PendingUpload> uploads;
        const QDir local(args.value(5));
        for (const QFileInfo &file : local.entryInfoList(QDir::Files, QDir::Name))
            uploads.append({file.filePath(), file.fileName(), remoteDir, file.size(), false, std::nullopt});
        const qint64 listed = clock.elapsed();
        TransferManager manager(api);
        manager.setMaxConcurrent(args.value(7, QStringLiteral("6")).toInt());
        // The queue's journal, kept as the program keeps it (unless the run is the comparison).
        std::optional<QueueKeeper> keeper;
        if (qEnvironmentVariableIsEmpty("QOV_BENCH_NO_JOURNAL"))
            keeper.emplace(manager, config.baseUrl, config.username);
        manager.enqueueUploads(uploads);
        co_await settled(manager.active());
        std::fprintf(stderr, "login and listing %lld ms, queue %lld ms\n", listed, clock.elapsed() - listed);
        co_return manager.finishedCount() == uploads.size() ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", errorText(error).toLocal8Bit().constData());
        co_return 1;
    }
}

QCoro::Task<int> downloadAll(QStringList args)
{
    QTemporaryDir logs;
    logAsTheProgram(logs);
    ServerConfig config{args.value(2), args.value(3), args.value(4)};
    auto api = std::make_shared<AlistApi>(config);
    QElapsedTimer clock;
    clock.start();
    try {
        co_await api->login();
        const QString remoteDir = args.value(5);
        const FileListResult listing = co_await api->list(remoteDir);
        QList<TransferManager::DownloadRecord> records;
        for (const QJsonObject &entry : listing.content) {
            const FileItem item = FileItem::fromJson(entry);
            if (!item.isDir())
                records.append({item.name(), item.size(), item.modified()});
        }
        const qint64 listed = clock.elapsed();
        TransferManager manager(api);
        manager.setMaxConcurrent(args.value(7, QStringLiteral("6")).toInt());
        // The queue's journal, kept as the program keeps it (unless the run is the comparison).
        std::optional<QueueKeeper> keeper;
        if (qEnvironmentVariableIsEmpty("QOV_BENCH_NO_JOURNAL"))
            keeper.emplace(manager, config.baseUrl, config.username);
        manager.enqueueDownload(records, remoteDir, args.value(6));
        co_await settled(manager.active());
        // The part the queue owns, apart from signing in and listing.
        std::fprintf(stderr, "login and listing %lld ms, queue %lld ms\n", listed, clock.elapsed() - listed);
        co_return manager.finishedCount() == records.size() ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", errorText(error).toLocal8Bit().constData());
        co_return 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"notify-cost")
        return notifyCost(args.value(2, QStringLiteral("10000")).toInt());
    const bool upload = args.value(1) == u"upload-all";
    if ((args.value(1) != u"download-all" && !upload) || args.size() < 7) {
        std::fprintf(stderr,
                     "usage: %s notify-cost [tasks] | download-all <url> <user> <password> <remoteDir> <localDir> [n]"
                     " | upload-all <url> <user> <password> <localDir> <remoteDir> [n] [sha256]\n",
                     argv[0]);
        return 2;
    }
    int code = 1;
    QTimer::singleShot(0, &app, [&] {
        (upload ? uploadAll(args) : downloadAll(args)).then([&](int result) {
            code = result;
            app.quit();
        });
    });
    app.exec();
    return code;
}
