// One transfer through AlistApi, timed from outside as a whole process like curl is.
//   qov_transfer_bench [options] idle     <baseUrl> <user> <password>
//   qov_transfer_bench [options] download <baseUrl> <user> <password> <remotePath> <localDir>
//   qov_transfer_bench [options] upload   <baseUrl> <user> <password> <localPath> <remoteDir> <name>
// Options: --connections=N (of one download, default 4), --limit=BYTES (a second, either way).

#include "models/errors.h"
#include "net/alist_api.h"
#include "net/cancel_token.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

// Returns the process's exit code: 0 when the transfer succeeds or in idle mode, 1 on a failed
// transfer or a thrown error, 2 for an unknown mode.
QCoro::Task<int> run(QStringList args)
{
    QStringList options;
    // takeAt removes the option, so i stays put and the next argument slides into place. Only
    // options right after the program name are collected, so "prog --limit=100 download …" leaves
    // "download" at index 1.
    for (qsizetype i = 1; i < args.size() && args.at(i).startsWith(u"--");)
        options << args.takeAt(i);
    const QString mode = args.value(1);
    ServerConfig config{args.value(2), args.value(3), args.value(4)};
    AlistApi api(config);
    for (const QString &option : std::as_const(options)) {
        if (option.startsWith(u"--connections="))
            api.pace.connectionsPerFile = option.mid(14).toInt();
        else if (option.startsWith(u"--limit=")) {
            // The same byte rate limits both directions.
            api.pace.download.setRate(option.mid(8).toLongLong());
            api.pace.upload.setRate(option.mid(8).toLongLong());
        }
    }
    try {
        co_await api.login();
        CancelToken token;
        bool ok = true;
        if (mode == u"download") {
            const QString remote = args.value(5);
            const QString localDir = args.value(6);
            const QString name = QFileInfo(remote).fileName();
            // The local file takes the last part of the remote path, so "/a/b.bin" is saved as
            // "b.bin".
            ok = co_await api.downloadFile(remote, localDir, name, {}, &token);
        } else if (mode == u"upload") {
            const QString localPath = args.value(5);
            const QString remoteDir = args.value(6);
            const QString name = args.value(7);
            ok = co_await api.uploadFile(localPath, remoteDir, name, {}, &token);
        } else if (mode != u"idle") {
            std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
            co_return 2;
        }
        co_return ok ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", errorText(error).toLocal8Bit().constData());
        co_return 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only the four arguments every mode needs are checked. Any missing ones after those arrive as
    // empty strings through value().
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s idle|download|upload <baseUrl> <user> <password> ...\n", argv[0]);
        return 2;
    }
    int code = 1;
    const QStringList args = app.arguments();
    // run starts from the event loop once exec is running, and quits it when done. The lambdas
    // capture code and app by reference, which stay alive until exec returns.
    QTimer::singleShot(0, &app, [&] {
        run(args).then([&](int result) {
            code = result;
            app.quit();
        });
    });
    app.exec();
    return code;
}
