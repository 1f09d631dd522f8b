// A program that signs in with the queue kept on disk, as the client does, queues one download
// and runs until it is killed: the queue's test kills it mid-download.
//   queue_child <serverUrl> <remoteFile> <size> <localDir>      (APPDATA names the journal's folder)

#include "state/app_state.h"
#include "transfers/transfer_manager.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: queue_child <serverUrl> <remoteFile> <size> <localDir>\n");
        return 2;
    }
    QTemporaryDir config;
    AppState state(ConfigStore(config.filePath(QStringLiteral("cfg.json"))));
    state.keepsQueue = true;
    QCoro::waitFor(state.login(ServerConfig{args.at(1), QStringLiteral("admin"), QStringLiteral("admin123")}));
    if (!state.loggedIn())
        return 1;
    const QFileInfo remote(args.at(2));
    state.transferManager()->enqueueDownload({{remote.fileName(), args.at(3).toLongLong()}}, remote.path(), args.at(4));
    std::printf("queued\n");
    std::fflush(stdout);
    return app.exec();
}
