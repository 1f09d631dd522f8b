// The lists the views read are cached: each must follow every change of what it is made from.

#include "api_fixture.h"

#include "state/app_state.h"
#include "storage/window_memory.h"

#include <QCoroTask>
#include <QtTest>

using namespace qovtest;

namespace {

// Turns items into their names in list order, so a comparison reads as names; an empty list gives
// an empty list.
QStringList names(const QList<FileItem> &items)
{
    QStringList list;
    for (const FileItem &item : items)
        list << item.name();
    return list;
}

} // namespace

class TstShownItems : public QObject
{
    Q_OBJECT

private:
    // Home for each test's preference and config files, kept for the whole run so init can point
    // APPDATA into it.
    QTemporaryDir m_home;

private slots:
    // Runs before each test: APPDATA points into the temporary home, and each test function gets a
    // preference file named after it, so window memory from one test does not reach the next.
    void init()
    {
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        auto prefs = std::make_shared<PreferenceStore>(
            m_home.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
        QCoro::waitFor(WindowMemoryStore::init(prefs));
    }
    // Detaches the store init set up, so the next test's init starts a fresh one.
    void cleanup() { WindowMemoryStore::detach(); }

    void cacheFollowsListingQuerySortAndLogout()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/b.txt"), "bb");
        fixture.write(QStringLiteral("/home/ann/a.txt"), "a");
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("c1.json"))));
        const ServerConfig config{fixture.server.url(), QStringLiteral("ann"), QStringLiteral("ann123")};
        QCoro::waitFor(state.login(config));
        QTRY_VERIFY(!state.loading());
        // Files are listed in name order: a.txt before b.txt, though b.txt was written first.
        QCOMPARE(names(state.displayItems()), (QStringList{"a.txt", "b.txt"}));
        // Read twice without a change: the same list, not a copy made again.
        QCOMPARE(state.visibleItems().constData(), state.visibleItems().constData());

        fixture.write(QStringLiteral("/home/ann/c.txt"), "ccc");
        QCoro::waitFor(state.refresh());
        QCOMPARE(names(state.displayItems()), (QStringList{"a.txt", "b.txt", "c.txt"}));

        // After two calls on the same field the order is largest first: c.txt (3 bytes), b.txt
        // (2), a.txt (1).
        state.sortBy(SortField::Size);
        state.sortBy(SortField::Size);
        QCOMPARE(names(state.displayItems()), (QStringList{"c.txt", "b.txt", "a.txt"}));

        // Surrounding spaces and a capital letter still match b.txt, and only it.
        state.setQuery(QStringLiteral(" B "));
        QCOMPARE(names(state.visibleItems()), QStringList{"b.txt"});
        state.clearSearch();
        QCOMPARE(state.visibleItems().size(), 3);

        // Logging out empties both cached lists.
        QCoro::waitFor(state.logout());
        QVERIFY(state.visibleItems().isEmpty());
        QVERIFY(state.displayItems().isEmpty());
    }

    void allSelectedNeedsEveryShownName()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/x/one.txt"), "1");
        fixture.write(QStringLiteral("/home/ann/one.txt"), "1");
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("c2.json"))));
        const ServerConfig config{fixture.server.url(), QStringLiteral("ann"), QStringLiteral("ann123")};
        QCoro::waitFor(state.login(config));
        QTRY_VERIFY(!state.loading());
        const QStringList folder = names(state.displayItems());
        // The folder x is shown before the file one.txt.
        QCOMPARE(folder, (QStringList{"x", "one.txt"}));

        // Both search results selected, then the box cleared: two names, none of them shown.
        state.setQuery(QStringLiteral("one"));
        QCoro::waitFor(state.runSearch(QStringLiteral("one")));
        // Search results are shown by their path below the home, so the same name in two folders
        // gives two entries.
        QCOMPARE(names(state.displayItems()), (QStringList{"/one.txt", "/x/one.txt"}));
        state.selectAll();
        QVERIFY(state.allSelected());
        state.clearSearch();
        QCOMPARE(state.selected().size(), 2);
        QVERIFY(!state.allSelected());
        // So select-all selects the folder's items rather than clearing.
        state.selectAll();
        // The selection is the folder's shown names, in shown order.
        QCOMPARE(state.selected(), folder);
        QVERIFY(state.allSelected());
        QVERIFY(state.isSelected(QStringLiteral("one.txt")));
        // Item 1 of the folder is one.txt, so toggling it deselects it.
        state.toggleSelect(state.displayItems().at(1));
        QVERIFY(!state.isSelected(QStringLiteral("one.txt")));
        QVERIFY(!state.allSelected());
    }
};

QTEST_MAIN(TstShownItems)
#include "tst_shown_items.moc"
