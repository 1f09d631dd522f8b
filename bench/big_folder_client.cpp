// The home page with a big folder, measured in one process (offscreen):
//   qov_big_folder_bench <baseUrl> <user> <password> <bigFolder> <emptyFolder> [rounds]
// Prints: the listing time through AppState::open, the time from the listing's end to the first
// painted frame of the list, a sort change to its painted frame, the frames of scrolling the whole
// list page by page, and the memory of the shown folder above an empty one.

#include "state/app_state.h"
#include "median.h"
#include "storage/settings_store.h"
#include "storage/window_memory.h"
#include "ui/pages/file_browser.h"
#include "ui/pages/home_page.h"
#include "ui/lists/file_table.h"
#include "ui/lists/thumbnail_loader.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

double ms(const QElapsedTimer &timer)
{
    // Converts nanoseconds to fractional milliseconds.
    return timer.nsecsElapsed() / 1e6;
}

qint64 residentKiB()
{
    // Returning freed heap memory to the OS first makes VmRSS closer to the memory still in use.
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

void settle(AppState &state)
{
    (void)QTest::qWaitFor([&state] { return !state.loading(); }, 120000);
}

} // namespace

int main(int argc, char **argv)
{
    // This is set before QApplication is constructed, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: qov_big_folder_bench <baseUrl> <user> <password> <big> <empty> [rounds]\n");
        return 2;
    }
    const QString big = QString::fromLocal8Bit(argv[4]);
    const QString empty = QString::fromLocal8Bit(argv[5]);
    // A rounds value that is missing defaults to 5. Zero or an unparsable value becomes 1.
    const int rounds = argc > 6 ? std::max(1, atoi(argv[6])) : 5;
    QTemporaryDir home;
    // The environment is pointed into the temporary home before any store is created.
    qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toUtf8());
    qputenv("LOCALAPPDATA", home.filePath(QStringLiteral("local")).toUtf8());
    auto prefs = std::make_shared<PreferenceStore>(home.filePath(QStringLiteral("prefs.ini")));
    QCoro::waitFor(SettingsStore::create(prefs));
    QCoro::waitFor(WindowMemoryStore::init(prefs));

    AppState state(ConfigStore(home.filePath(QStringLiteral("config.json"))), prefs);
    const ServerConfig config{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                              QString::fromLocal8Bit(argv[3])};
    QCoro::waitFor(state.login(config));
    settle(state);
    if (!state.loggedIn()) {
        std::fprintf(stderr, "bench: login failed: %s\n", qPrintable(state.error().value_or(QString())));
        return 1;
    }

    // Listing alone, without a page on screen.
    QList<double> listing;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts from the empty folder, so every timed open is a change of folder.
        QCoro::waitFor(state.open(empty));
        settle(state);
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(state.open(big));
        settle(state);
        listing.append(ms(timer));
    }
    // The entry count is taken from the last open of the big folder.
    const qsizetype entries = state.items().size();

    // The page, on the empty folder first: the baseline of the memory figure.
    QCoro::waitFor(state.open(empty));
    settle(state);
    QElapsedTimer listingEnd;
    // Connected before the page: runs first on the notification that ends the listing.
    QObject::connect(&state, &AppState::changed, &app, [&state, &listingEnd] {
        // Only the first notification with loading over starts the timer. Later notifications
        // leave it running.
        if (!state.loading() && !listingEnd.isValid())
            listingEnd.start();
    });
    HomePage page(state, QovTheme::light());
    page.resize(1280, 800);
    page.show();
    QListView *list = page.browser()->table()->listView();
    // Gives the first show time to settle before the baseline memory is read.
    QTest::qWait(200);
    const qint64 emptyKiB = residentKiB();

    QList<double> firstFrame;
    for (int round = 0; round < rounds; ++round) {
        if (round > 0) {
            QCoro::waitFor(state.open(empty));
            settle(state);
        }
        // Invalidating here lets the handler restart the timer at this round's listing end.
        listingEnd.invalidate();
        QCoro::waitFor(state.open(big));
        settle(state);
        // A synchronous repaint puts the painting time inside the measured span.
        list->viewport()->repaint();
        firstFrame.append(ms(listingEnd));
    }

    QList<double> sorting;
    const SortField fields[] = {SortField::Size, SortField::Modified, SortField::Name, SortField::Type};
    // Cycling through four different fields makes every change a real re-sort.
    for (int round = 0; round < 4 * rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        state.sortBy(fields[round % 4]);
        list->viewport()->repaint();
        sorting.append(ms(timer));
    }
    state.sortBy(SortField::Name);

    QList<double> frames;
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(0);
    QApplication::processEvents();
    // Each step scrolls one page and times its repaint, until the bar reaches its maximum.
    while (bar->value() < bar->maximum()) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + bar->pageStep());
        list->viewport()->repaint();
        frames.append(ms(timer));
        QApplication::processEvents(); // thumbnails arrive between frames, as they would
    }
    (void)QTest::qWaitFor([&page] { return page.thumbnails()->inFlight() == 0 && page.thumbnails()->waiting() == 0; },
                          10000);
    // The memory is read only after the thumbnail loader is idle, or after 10 s.
    const qint64 bigKiB = residentKiB();
    const double worst = frames.isEmpty() ? 0 : *std::max_element(frames.cbegin(), frames.cend());

    std::printf("entries shown: %lld\n", static_cast<long long>(entries));
    std::printf("AppState::open listing: median %.1f ms over %d rounds\n", median(listing), rounds);
    std::printf("listing end to first painted frame: median %.1f ms (target <= 100)\n", median(firstFrame));
    std::printf("sort change to painted frame: median %.1f ms (target <= 50)\n", median(sorting));
    std::printf("scrolling page by page: %lld frames, median %.2f ms, worst %.2f ms (target median <= 16)\n",
                static_cast<long long>(frames.size()), median(frames), worst);
    std::printf("memory: %.1f MiB with the folder shown, %.1f MiB on an empty folder, +%.1f MiB (target <= 30)\n",
                bigKiB / 1024.0, emptyKiB / 1024.0, (bigKiB - emptyKiB) / 1024.0);
    // The same median again, as a key=value line for scripts.
    std::printf("listing_ms=%.1f\n", median(listing));
    WindowMemoryStore::detach();
    return 0;
}
