// The search box over the test server with 5 ms per request: the server's index against the
// client's walk of the folders, on the same trees in the same run (a folder of 10,000 files, and
// a tree of 2,000 folders). Prints medians and the ratio index/walk.
//   qov_search_bench [rounds] [latencyMs]      (bench/search builds and runs it)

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
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The number of empty files written into "big". Their names are padded to five digits, so i = 777
// becomes file-00777.txt.
constexpr int kBigFolder = 10000;

// Results go into a set, so the walk and the index are compared regardless of order.
QSet<QString> names(const QList<FileItem> &items)
{
    QSet<QString> out;
    for (const FileItem &item : items)
        out.insert(item.name());
    return out;
}

// Opening for writing creates an empty file, which closes when the QFile goes out of scope.
void touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// One row of the report: the label printed, the folder both states open before searching, and the
// needle searched for.
struct Case
{
    const char *what;
    QString folder;
    QString needle;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The defaults are 3 rounds and 5 ms. A non-numeric argument becomes 0 through atoi.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const int latency = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir root;
    QDir dir(root.path());
    dir.mkpath(QStringLiteral("big"));
    for (int i = 0; i < kBigFolder; ++i)
        touch(dir.filePath(QStringLiteral("big/file-%1.txt").arg(i, 5, 10, QLatin1Char('0'))));
    benchtree::write(dir, QStringLiteral("tree"));
    qovtest::AlistTestServer server;
    server.addStorage(QStringLiteral("/big"), dir.filePath(QStringLiteral("big")));
    server.addStorage(QStringLiteral("/tree"), dir.filePath(QStringLiteral("tree")));
    server.addUser(qovtest::makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
    // The delay hits both list and search posts, so the walk pays it once per folder listed and
    // the index once per search.
    server.addFault(
        qovtest::Fault::latency(latency).on(QStringLiteral("POST"), QStringLiteral("^/api/fs/(list|search)$")));
    server.start();

    // The same account twice: signed in while the server had no index (it walks), then with one.
    QTemporaryDir home;
    // Each state gets its own .json and .ini under home, named after the argument, so the two
    // accounts share no stored files.
    const auto signedIn = [&](const QString &name) {
        auto state =
            std::make_unique<AppState>(ConfigStore(home.filePath(name + QStringLiteral(".json"))),
                                       std::make_shared<PreferenceStore>(home.filePath(name + QStringLiteral(".ini"))));
        QCoro::waitFor(state->login(ServerConfig{server.url(), QStringLiteral("admin"), QStringLiteral("admin123")}));
        return state;
    };
    std::unique_ptr<AppState> walker = signedIn(QStringLiteral("walk"));
    // The order matters: if these two steps were swapped, both states would sign in against an
    // indexed server.
    server.setSearchIndex(QStringLiteral("database"));
    std::unique_ptr<AppState> indexed = signedIn(QStringLiteral("index"));

    const Case cases[] = {{"10,000-file folder", QStringLiteral("/big"), QStringLiteral("file-0777")},
                          {"2,000-folder tree", QStringLiteral("/tree"), QStringLiteral("photo-7-")}};
    bool allSame = true;
    std::printf("%d ms per request, medians of %d rounds:\n", latency, rounds);
    for (const Case &which : cases) {
        QList<double> times[2];
        QSet<QString> found[2];
        AppState *states[2] = {walker.get(), indexed.get()};
        for (AppState *state : states)
            QCoro::waitFor(state->open(which.folder));
        for (int round = 0; round < rounds; ++round) {
            // Walk and index alternate within each round, so both see the same server and machine
            // conditions.
            for (int kind : {0, 1}) {
                QElapsedTimer clock;
                clock.start();
                // This is overwritten every round, so only the last round's results are compared.
                found[kind] = names(QCoro::waitFor(states[kind]->searchTree(which.needle)));
                times[kind].append(clock.nsecsElapsed() / 1e9);
            }
        }
        // An empty result doesn't count as a match, so two failed searches can't pass as the same.
        const bool same = found[0] == found[1] && !found[0].isEmpty();
        allSame = allSame && same;
        std::printf("  %-19s walk %.3f s   index %.3f s   (index/walk %.3f)   %lld results, same: %s\n", which.what,
                    median(times[0]), median(times[1]), median(times[1]) / median(times[0]),
                    static_cast<long long>(found[1].size()), same ? "yes" : "NO");
    }
    // The exit code is 1 if any case differed or came back empty.
    return allSame ? 0 : 1;
}
