// Search and type scan over a tree of 2,000 folders against the in-process test server, each
// listing answered after an injected latency: the walk that lists one folder at a time against
// the one with listings in flight, in alternating rounds. Prints medians and their ratio.
//   qov_walk_bench [rounds] [latencyMs]      (bench/walk builds and runs it)

#include "alist_test_server.h"
#include "median.h"
#include "folder_tree.h"
#include "test_users.h"
#include "state/app_state.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QStringList names(const QList<FileItem> &items)
{
    QStringList out;
    for (const FileItem &item : items)
        out.append(item.name());
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const int latency = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir root;
    QDir dir(root.path());
    benchtree::write(dir, QStringLiteral("files"));
    qovtest::AlistTestServer server;
    server.addStorage(QStringLiteral("/files"), dir.filePath(QStringLiteral("files")));
    server.addUser(qovtest::makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
    server.addFault(qovtest::Fault::latency(latency).on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$")));
    server.start();

    QTemporaryDir home;
    AppState state(ConfigStore(home.filePath(QStringLiteral("cfg.json"))),
                   std::make_shared<PreferenceStore>(home.filePath(QStringLiteral("p.ini"))));
    const ServerConfig config{server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
    QCoro::waitFor(state.login(config));
    QCoro::waitFor(state.open(QStringLiteral("/files")));

    // A needle nothing has: the search reads every folder. The scan finds one file in each leaf.
    const auto isJpeg = [](const FileItem &item) {
        return item.name().endsWith(QStringLiteral(".jpg"));
    };
    QList<double> times[2][2];
    QStringList found[2][2];
    for (int round = 0; round < rounds; ++round) {
        for (const int parallel : {0, 1}) {
            state.setWalkListingsInFlight(parallel ? AppState::kWalkListingsInFlight : 1);
            QElapsedTimer clock;
            clock.start();
            found[parallel][0] = names(QCoro::waitFor(state.searchTree(QStringLiteral("nothing-has-this"))));
            times[parallel][0].append(clock.nsecsElapsed() / 1e9);
            clock.restart();
            found[parallel][1] = names(QCoro::waitFor(state.scanByType(isJpeg)));
            times[parallel][1].append(clock.nsecsElapsed() / 1e9);
        }
        std::fprintf(stderr, "bench: round %d of %d done\n", round + 1, rounds);
    }
    const bool same = found[0][0] == found[1][0] && found[0][1] == found[1][1];
    std::printf("%d folders, %d ms per listing, medians of %d rounds:\n", benchtree::kFolders, latency, rounds);
    const char *what[2] = {"search", "type scan"};
    for (int kind : {0, 1}) {
        const double sequential = median(times[0][kind]);
        const double parallel = median(times[1][kind]);
        std::printf("  %-9s  one at a time %.3f s   %d in flight %.3f s   (parallel/sequential %.2f, "
                    "target <= 0.33)   %lld results\n",
                    what[kind], sequential, AppState::kWalkListingsInFlight, parallel, parallel / sequential,
                    static_cast<long long>(found[1][kind].size()));
    }
    std::printf("  same results in the same order: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
