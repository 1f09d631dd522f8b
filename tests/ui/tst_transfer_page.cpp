// The transfer page and the floating panel: their texts and enabled states for a table of queue
// states, the rows the notifications repaint, the row buttons, reveal, and the concurrency menu
// against the test server.

#include "api_fixture.h"
#include "manage_fixture.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "ui/pages/server_task_view.h"
#include "ui/pages/transfer_page.h"
#include "ui/lists/server_task_list_model.h"
#include "ui/lists/server_task_row_delegate.h"
#include "ui/lists/transfer_list_model.h"
#include "ui/lists/transfer_panel.h"
#include "ui/lists/transfer_row_delegate.h"
#include "ui/widgets/stat_card.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using qovtest::Fault;
using qovtest::TaskLook;
using Kind = TransferKind;
using State = TransferState;

namespace {

// One mebibyte in bytes, used for task sizes, file patterns and the server's task rate.
const qint64 kMiB = 1024 * 1024;

// Builds an API with a loopback URL and empty remaining config fields, for tests that fill the
// queue by hand instead of going through the test server.
std::shared_ptr<AlistApi> offlineApi()
{
    return std::make_shared<AlistApi>(ServerConfig{QStringLiteral("http://127.0.0.1:9"), {}, {}});
}

/// The enabled states of 全部暂停, 全部继续, 重试失败, 清除完成, 清空 as "10011".
QString bulkStates(const TransferPage &page)
{
    // Appends one character per button in a fixed order, '1' if enabled and '0' if not; the data
    // rows compare against this string, so the order must not change.
    QString states;
    // For example "10001" means only 全部暂停 and 清空 are enabled.
    for (const char *name : {"全部暂停", "全部继续", "重试失败", "清除完成", "清空"})
        states += page.bulkButton(QString::fromUtf8(name))->isEnabled() ? u'1' : u'0';
    return states;
}

/// The tooltips of the buttons of every row, row by row ("暂停+取消|重试+移除").
QString rowButtons(const TransferListModel &model, bool panel)
{
    // Uses transferActions directly, not the delegate, so the result is the button set the rules
    // give each task regardless of painting.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList names;
        // panel chooses the floating panel's set of actions instead of the page's.
        for (TransferAction action : transferActions(*model.taskAt(row), panel))
            names << transferActionText(action);
        // A task with no actions adds an empty segment, and an empty model gives "".
        rows << names.join(u'+');
    }
    // Rows are joined with '|' in model order, so the string also checks the sort order.
    return rows.join(u'|');
}

// Finds where the delegate would paint one action's button in a row, so a click can land on it.
QPoint buttonCentre(const TransferRowDelegate &delegate, const QAbstractItemView &list, int row, TransferAction action,
                    const TransferTask &task)
{
    // The row's rectangle in viewport coordinates, which is what buttonRects lays its buttons out
    // in.
    const QRect rowRect = list.visualRect(list.model()->index(row, 0));
    for (const auto &[candidate, box] : delegate.buttonRects(task, rowRect)) {
        if (candidate == action)
            return box.center();
    }
    // (-1, -1) means the row has no such button; the click helper rejects it by checking x >= 0.
    return {-1, -1};
}

} // namespace

// Qt Test class: each private slot is a test, a slot ending in _data supplies its rows, and
// initTestCase runs first.
class TstTransferPage : public QObject
{
    Q_OBJECT

private:
    // Temporary directory that holds the config and preference files for every test; it is removed
    // when the test object is destroyed.
    QTemporaryDir m_home;
    // Created once in initTestCase and shared by the tests that only need some AppState to hand to
    // a page; the server-task test builds its own logged-in state instead.
    std::unique_ptr<AppState> m_state;

private slots:
    // Runs before any test, so m_state exists by the time the first page is built.
    void initTestCase()
    {
        // The config JSON and preference INI both live in m_home, so no test reads or writes the
        // user's real settings.
        m_state =
            std::make_unique<AppState>(ConfigStore(m_home.filePath(QStringLiteral("cfg.json"))),
                                       std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("p.ini"))));
    }

    // Each row gives a queue and a filter, and says what the page must show: empty-state text,
    // bottom-bar count, bulk states, row buttons and the four cards.
    void pageFollowsTheQueue_data()
    {
        QTest::addColumn<QList<TaskLook>>("looks");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("empty"); // the empty state's line, or "" when rows are listed
        QTest::addColumn<QString>("count"); // the bottom bar's text, "" when it is left out
        QTest::addColumn<QString>("bulk");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QStringList>("cards"); // number and short text of the four cards

        // With no tasks the empty state shows, the bottom bar is hidden, and every card reads
        // zero.
        QTest::newRow("no tasks") << QList<TaskLook>{} << 0 << QStringLiteral("暂无传输任务") << QString() << QString()
                                  << QString() << QStringList{"0 空闲", "0 空闲", "0 —", "0 —"};
        // Fields are kind, state, size, transferred, then what the cards show as speed (2048 gives
        // "2 KB/s"), then an error text.
        const QList<TaskLook> five = {{Kind::Upload, State::Transferring, 10 * kMiB, kMiB, 2048},
                                      {Kind::Download, State::Waiting, kMiB},
                                      {Kind::Upload, State::Success, 1536, 1536},
                                      {Kind::Download, State::Failed, kMiB, 0, 0, QStringLiteral("下载失败")},
                                      {Kind::Download, State::Paused, 10 * kMiB, kMiB}};
        // Only the transferring and the successful upload pass the filter, but the cards are the
        // same as in the "all" row, so they count the whole queue, not the filtered rows.
        QTest::newRow("uploads: 2 of 5") << five << int(TransferPage::Uploads) << QString()
                                         << QStringLiteral("共 5 个任务（当前筛选 2 个）") << QStringLiteral("11111")
                                         << QStringLiteral("暂停+取消|已在云端+移除")
                                         << QStringList{"1 2 KB/s", "2 空闲", "1 2 KB", "1 可重试"};
        // The button string gives the order: transferring, waiting, paused, failed, then the
        // success. The success of 1536 bytes is shown as "2 KB" on the third card.
        QTest::newRow("all of 5, in the sorted order")
            << five << int(TransferPage::All) << QString() << QStringLiteral("共 5 个任务") << QStringLiteral("11111")
            << QStringLiteral("暂停+取消|暂停+取消|继续+取消|重试+移除|已在云端+移除")
            << QStringList{"1 2 KB/s", "2 空闲", "1 2 KB", "1 可重试"};
        // The queue is not empty, so the bottom bar stays with "0 个" filtered; only 全部暂停 and 清空
        // are enabled for the lone waiting upload.
        QTest::newRow("downloads filter, none")
            << QList<TaskLook>{{Kind::Upload, State::Waiting, 10}} << int(TransferPage::Downloads)
            << QStringLiteral("还没有下载任务") << QStringLiteral("共 1 个任务（当前筛选 0 个）")
            << QStringLiteral("10001") << QString() << QStringList{"1 空闲", "0 空闲", "0 —", "0 —"};
        // Each canceled row offers 重试, but 重试失败 stays disabled, and canceled tasks count on none
        // of the cards.
        QTest::newRow("only canceled: rows retry, the bar does not")
            << QList<TaskLook>{{Kind::Download, State::Canceled, 10}, {Kind::Upload, State::Canceled, 10}}
            << int(TransferPage::All) << QString() << QStringLiteral("共 2 个任务") << QStringLiteral("00011")
            << QStringLiteral("重试+移除|重试+移除") << QStringList{"0 空闲", "0 空闲", "0 —", "0 —"};
        // The failed task is hidden by the filter yet still counts as "1 可重试"; the finished
        // mebibyte shows as "1.0 MB".
        QTest::newRow("finished filter: successes only")
            << QList<TaskLook>{{Kind::Download, State::Success, kMiB, kMiB}, {Kind::Download, State::Failed, 10}}
            << int(TransferPage::Finished) << QString() << QStringLiteral("共 2 个任务（当前筛选 1 个）")
            << QStringLiteral("00111") << QStringLiteral("打开位置+移除")
            << QStringList{"0 空闲", "0 空闲", "1 1.0 MB", "1 可重试"};
    }

    // Builds a page over a freshly filled queue and checks everything one data row describes.
    void pageFollowsTheQueue()
    {
        QFETCH(QList<TaskLook>, looks);
        QFETCH(int, filter);
        QFETCH(QString, empty);
        QFETCH(QString, count);
        QFETCH(QString, bulk);
        QFETCH(QString, buttons);
        QFETCH(QStringList, cards);

        // A new manager per row, so no tasks leak from one row into the next.
        TransferManager manager(offlineApi());
        qovtest::fillQueue(manager, looks);
        // No settings store is passed; this test does not touch the concurrency menu.
        TransferPage page(*m_state, &manager, nullptr, QovTheme::light());
        // Shown at a fixed size because isVisible on the bottom bar is false while the page itself
        // is hidden.
        page.resize(1000, 700);
        page.show();
        // The filter is set after show, so leaving and re-entering the section (which resets to
        // All, see chipsCountAndSwitch) does not undo it.
        page.setFilter(filter);
        // The empty state must show exactly when the row gives an empty-state line.
        QCOMPARE(page.showsEmptyState(), !empty.isEmpty());
        if (!empty.isEmpty())
            QCOMPARE(page.emptyLabel()->text(), empty);
        // The count and bulk states are checked only when the bar is expected to be visible.
        QCOMPARE(page.bottomBar()->isVisible(), !count.isEmpty());
        if (!count.isEmpty()) {
            QCOMPARE(page.countLabel()->text(), count);
            QCOMPARE(bulkStates(page), bulk);
        }
        // false asks for the page's buttons, not the panel's.
        QCOMPARE(rowButtons(*page.model(), false), buttons);
        QStringList shown;
        // Each card is read as "number short-text", e.g. "1 2 KB/s".
        for (int i = 0; i < 4; ++i)
            shown << page.statCard(i)->numberText() + u' ' + page.statCard(i)->shortText();
        QCOMPARE(shown, cards);
    }

    // Chips show per-filter counts and act as one exclusive choice; the filter is reset each time
    // the page is shown.
    void chipsCountAndSwitch()
    {
        TransferManager manager(offlineApi());
        qovtest::fillQueue(manager, {{Kind::Upload, State::Waiting, 1},
                                     {Kind::Download, State::Success, 5, 5},
                                     {Kind::Download, State::Waiting, 1}});
        TransferPage page(*m_state, &manager, nullptr, QovTheme::light());
        page.show();
        // The successful download counts under both 下载 2 and 已完成 1, so chip counts can sum to more
        // than the total.
        QCOMPARE(page.chip(0)->text(), QStringLiteral("全部 3"));
        QCOMPARE(page.chip(1)->text(), QStringLiteral("上传 1"));
        QCOMPARE(page.chip(2)->text(), QStringLiteral("下载 2"));
        QCOMPARE(page.chip(3)->text(), QStringLiteral("已完成 1"));
        // Clicking a chip sets the filter and rebuilds the model; here it leaves the two download
        // rows.
        QTest::mouseClick(page.chip(2), Qt::LeftButton);
        QCOMPARE(page.filter(), int(TransferPage::Downloads));
        QVERIFY(page.chip(2)->isChecked() && !page.chip(0)->isChecked());
        QCOMPARE(page.model()->rowCount(), 2);

        // Leaving the section and coming back starts again with every task.
        page.hide();
        // Hide then show stands for leaving and re-entering the section.
        page.show();
        QCOMPARE(page.filter(), int(TransferPage::All));
        QVERIFY(page.chip(0)->isChecked());
    }

    // Tasks of an earlier session: one line says how many wait, its buttons answer for all of
    // them, and it goes once none wait.
    void restoredTasksAreAskedAbout_data()
    {
        // The data tag is also the text of the button to press; the test finds it by that text.
        QTest::addColumn<bool>("resume");
        QTest::newRow("全部继续") << true;
        QTest::newRow("全部清除") << false;
    }
    // Restores two interrupted uploads, answers one on its own row, then presses the bar's bulk
    // button.
    void restoredTasksAreAskedAbout()
    {
        QFETCH(bool, resume);
        TransferManager manager(offlineApi());
        manager.setMaxConcurrent(0); // resumed tasks wait rather than run against nothing
        QList<std::shared_ptr<TransferTask>> earlier;
        // Both tasks are stored as Transferring, as a session that ended mid-transfer would leave
        // them.
        for (const QString &name : {QStringLiteral("a.bin"), QStringLiteral("b.bin")}) {
            auto task = std::make_shared<TransferTask>();
            task->kind = TransferKind::Upload;
            task->state = TransferState::Transferring;
            task->name = name;
            task->sourcePath = QStringLiteral("/tmp/") + name;
            task->targetDir = QStringLiteral("/files");
            earlier << task;
        }
        TransferPage page(*m_state, &manager, nullptr, QovTheme::light());
        page.show();
        // The bar is hidden until restore hands tasks over.
        QVERIFY(!page.restoredBar()->isVisible());
        // restore reports how many tasks it took back: two here.
        QCOMPARE(manager.restore(earlier), 2);
        // QTRY because the bar may update after an event-loop turn rather than during restore.
        QTRY_VERIFY(page.restoredBar()->isVisible());
        QCOMPARE(page.restoredText()->text(), QStringLiteral("上次有 2 个任务未完成"));
        // Resuming one task by id takes it out of the bar's count, 2 to 1.
        manager.resume(manager.tasks().first()->id); // one answered on its own row
        QTRY_COMPARE(page.restoredText()->text(), QStringLiteral("上次有 1 个任务未完成"));

        QPushButton *answer = nullptr;
        // Looks through the bar's buttons for the one whose text matches the current data tag.
        for (QPushButton *button : page.restoredBar()->findChildren<QPushButton *>()) {
            if (button->text() == QString::fromUtf8(QTest::currentDataTag()))
                answer = button;
        }
        QVERIFY(answer);
        QTest::mouseClick(answer, Qt::LeftButton);
        // After either answer no restored task is left waiting, so the bar hides.
        QTRY_VERIFY(!page.restoredBar()->isVisible());
        // 全部继续 keeps both tasks; 全部清除 removes only the one still restored and keeps the task
        // resumed earlier, leaving 1.
        QCOMPARE(manager.tasks().size(), resume ? 2 : 1);
        // With max concurrency 0 every kept task waits instead of starting.
        for (const auto &task : manager.tasks())
            QCOMPARE(task->state, TransferState::Waiting);
    }

    // The limits in force stand beside the total speed, and go when lifted.
    void theHeaderShowsTheSpeedLimits()
    {
        // The same API object feeds the manager and is changed below, so the manager sees new
        // limits on refresh.
        const std::shared_ptr<AlistApi> api = offlineApi();
        TransferManager manager(api);
        TransferPage page(*m_state, &manager, nullptr, QovTheme::light());
        page.show();
        QCOMPARE(page.speedLabel()->text(), QString());
        // 5 × 1024 × 1024 bytes shows as "5 MB/s" and 512 × 1024 as "512 KB/s"; downloads come
        // first (↓), then uploads (↑).
        api->pace.download.setRate(5 * 1024 * 1024);
        api->pace.upload.setRate(512 * 1024);
        // The label only changes after the manager refreshes, not when the rate is set.
        manager.refresh();
        QTRY_COMPARE(page.speedLabel()->text(), QStringLiteral("限速 ↓5 MB/s ↑512 KB/s"));
        // A rate of 0 is no limit and drops that arrow from the text; with both 0 the label is
        // empty.
        api->pace.download.setRate(0);
        manager.refresh();
        QTRY_COMPARE(page.speedLabel()->text(), QStringLiteral("限速 ↑512 KB/s"));
        api->pace.upload.setRate(0);
        manager.refresh();
        QTRY_COMPARE(page.speedLabel()->text(), QString());
    }

    // The model sorts on integer keys; its order must stay the queue's own sorted order.
    void rowsFollowTheSortedOrder()
    {
        // Fills 130 tasks that mix kinds and states so each state holds many ids to order.
        TransferManager manager(offlineApi());
        QList<TaskLook> looks;
        const State states[] = {State::Waiting, State::Transferring, State::Paused,
                                State::Success, State::Failed,       State::Canceled};
        // (i * 7) % 6 equals i % 6, so the six states repeat in turn; kind alternates with i.
        for (int i = 0; i < 130; ++i)
            looks.append({i % 2 ? Kind::Upload : Kind::Download, states[(i * 7) % 6], 10});
        qovtest::fillQueue(manager, looks);
        // An id of a form the model's integer keys may not be built for; it must still land where
        // text comparison puts it.
        manager.tasks().at(3)->id = QStringLiteral("custom"); // not of the usual form: compared as text
        // The model's own selection for all rows, taken without building a model.
        const QList<TransferManager::TaskPtr> rows = TransferListModel::select(manager, TransferListModel::Rows::All);
        // The order by its definition: running, waiting, paused, failed, canceled, done; within
        // a state the id compared as text, greater first (the list sorts on integer keys).
        const QList<State> rank{State::Transferring, State::Waiting,  State::Paused,
                                State::Failed,       State::Canceled, State::Success};
        QList<TransferManager::TaskPtr> expected = manager.tasks();
        // Reference order: state rank first, then id as text in descending order; e.g. in one
        // state "t9" comes before "t129" because '9' > '1', although 9 < 129.
        std::sort(expected.begin(), expected.end(), [&rank](const auto &a, const auto &b) {
            if (a->state != b->state)
                return rank.indexOf(a->state) < rank.indexOf(b->state);
            return a->id > b->id;
        });
        // The model's selection and the manager's sorted list must both equal the reference order.
        QCOMPARE(rows, expected);
        QCOMPARE(manager.sorted(), expected);
        // Guards against a selection that silently drops tasks, such as one whose id does not
        // parse.
        QVERIFY(rows.indexOf(manager.byId(QStringLiteral("t9"))) >= 0);
    }

    // A progress tick repaints its own row; a task that changes its place rebuilds the order.
    void notificationsRepaintOnlyChangedRows()
    {
        // Fifty waiting tasks, enough rows to need a scroll bar at the smaller size below.
        TransferManager manager(offlineApi());
        QList<TaskLook> looks;
        for (int i = 0; i < 50; ++i)
            looks.append({Kind::Download, State::Waiting, 100});
        qovtest::fillQueue(manager, looks);
        TransferPage page(*m_state, &manager, nullptr, QovTheme::light());
        page.show();
        // Spies on the page's model: progress must arrive as dataChanged, never as a reset.
        QSignalSpy changed(page.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(page.model(), &QAbstractItemModel::modelReset);

        TransferTask &task = *manager.byId(QStringLiteral("t7"));
        // Only the byte count changes, so t7 keeps its place and only its row should repaint.
        task.transferred = 40;
        manager.refresh();
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        // The first argument of dataChanged is the top-left index; its row must map back to t7.
        const QModelIndex index = changed.first().first().value<QModelIndex>();
        QCOMPARE(page.model()->taskAt(index.row())->id, QStringLiteral("t7"));

        manager.refresh(); // nothing changed, nothing repainted
        QCOMPARE(changed.count(), 1);

        // A reordering keeps the reader's place in the list.
        page.resize(900, 500);
        QCoreApplication::processEvents();
        // The value may be clamped to the range, so the test reads back the value actually set.
        page.list()->verticalScrollBar()->setValue(20);
        const int place = page.list()->verticalScrollBar()->value();
        QVERIFY(place > 0);
        // Transferring ranks above Waiting, so t7 moves to row 0.
        task.state = State::Transferring;
        manager.refresh();
        QCOMPARE(reset.count(), 0); // a moved row, not a new list
        QCOMPARE(page.model()->taskAt(0)->id, QStringLiteral("t7"));
        // Moving a row instead of resetting keeps the scroll position where the reader left it.
        QCOMPARE(page.list()->verticalScrollBar()->value(), place);
        QCOMPARE(changed.count(), 2); // the moved row shows its new state

        // While the page is hidden it does not follow the queue; shown again, it catches up.
        page.hide();
        task.transferred = 90;
        manager.refresh();
        QCOMPARE(changed.count(), 2);
        page.show();
        QCOMPARE(changed.count(), 3);
    }

    // The rows change in place as the queue does: whatever happened, the rows are the queue's
    // sorted selection, the model keeps the rules of a model, and the view's current row and
    // selection stay on their tasks (those still there), with no reset.
    void rowsChangeInPlace_data()
    {
        // Each change runs twice, once over all rows and once over downloads only.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rows");
        for (const char *change :
             {"nothing", "a waiting task starts", "a running task ends", "one is removed", "finished cleared",
              "three start at once", "all paused", "new tasks arrive", "all cleared"}) {
            QTest::newRow(change) << QString::fromLatin1(change) << int(TransferListModel::Rows::All);
            QTest::newRow(QByteArray(change) + ", downloads only")
                << QString::fromLatin1(change) << int(TransferListModel::Rows::Downloads);
        }
    }
    // Applies one queue change and checks that sync updates the model in place with rows,
    // selection and current row intact.
    void rowsChangeInPlace()
    {
        QFETCH(QString, change);
        QFETCH(int, rows);
        TransferManager manager(offlineApi());
        QList<TaskLook> looks;
        const State states[] = {State::Waiting, State::Transferring, State::Waiting, State::Success,
                                State::Failed,  State::Paused,       State::Canceled};
        // Every third task (i % 3 == 0) is an upload and the states repeat every seven, so both
        // kinds of row see every state.
        for (int i = 0; i < 40; ++i)
            looks.append({i % 3 ? Kind::Download : Kind::Upload, states[i % 7], 100, 10});
        qovtest::fillQueue(manager, looks);
        TransferListModel model(&manager, TransferListModel::Rows(rows));
        // The tester checks the model's rules on each signal it emits and fails the test through
        // QtTest.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QListView view;
        view.setModel(&model);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // Linear search for the row showing a task id, -1 if none.
        const auto rowOf = [&model](const QString &id) {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.taskAt(row)->id == id)
                    return row;
            }
            return -1;
        };
        // Sorted so the check does not depend on the order selectedIndexes returns.
        const auto idsOf = [&model](const QModelIndexList &indexes) {
            QStringList ids;
            for (const QModelIndex &index : indexes)
                ids << model.taskAt(index.row())->id;
            ids.sort();
            return ids;
        };
        // A current row and a selection on download tasks, which every kind of rows shows.
        const QStringList marked{"t11", "t23", "t38"};
        for (const QString &id : marked)
            view.selectionModel()->select(model.index(rowOf(id)), QItemSelectionModel::Select);
        // NoUpdate moves the current index to t17 without touching the selection just made.
        view.selectionModel()->setCurrentIndex(model.index(rowOf("t17")), QItemSelectionModel::NoUpdate);
        QCOMPARE(idsOf(view.selectionModel()->selectedIndexes()), marked);

        // Collects ids the change removes, so the expected selection can leave them out.
        QStringList gone;
        // Most branches change task fields directly; the model learns of them only through sync
        // below.
        if (change == u"a waiting task starts") {
            manager.byId("t17")->state = State::Transferring;
        } else if (change == u"a running task ends") {
            manager.byId("t23")->state = State::Success;
        } else if (change == u"one is removed") {
            manager.remove("t11"); // done: taken out of the list
            gone << "t11";
        } else if (change == u"finished cleared") {
            // finished() is read before clearFinished, while those tasks are still in the queue.
            for (const auto &task : manager.finished())
                gone << task->id;
            manager.clearFinished();
        } else if (change == u"three start at once") {
            for (const char *id : {"t3", "t17", "t38"})
                manager.byId(id)->state = State::Transferring;
        } else if (change == u"all paused") {
            for (const auto &task : manager.tasks()) {
                if (task->isUnfinished())
                    task->state = State::Paused;
            }
        } else if (change == u"new tasks arrive") {
            qovtest::fillQueue(manager,
                               {{Kind::Download, State::Waiting, 5},
                                {Kind::Download, State::Transferring, 5},
                                {Kind::Upload, State::Waiting, 5}},
                               QStringLiteral("/home/ann/More"));
        } else if (change == u"all cleared") {
            for (const auto &task : manager.tasks())
                gone << task->id;
            manager.clearAll();
        }
        // One sync applies the whole change, whichever branch ran.
        model.sync();

        QCOMPARE(reset.count(), 0);
        QList<const TransferTask *> shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.taskAt(row);
        QList<const TransferTask *> wanted;
        for (const auto &task : TransferListModel::select(manager, TransferListModel::Rows(rows)))
            wanted << task.get();
        // Compared as pointers, so the rows must be the queue's own task objects in select's
        // order.
        QCOMPARE(shown, wanted);
        QStringList stillMarked = marked;
        // Removed tasks drop out of the selection; every other marked task must still be selected.
        stillMarked.removeIf([&gone](const QString &id) { return gone.contains(id); });
        QCOMPARE(idsOf(view.selectionModel()->selectedIndexes()), stillMarked);
        const QModelIndex current = view.selectionModel()->currentIndex();
        // If t17 itself went away, the current index may be invalid or on another task that
        // remains; otherwise it must still be on t17.
        if (gone.contains("t17"))
            QVERIFY(!current.isValid() || !gone.contains(model.taskAt(current.row())->id));
        else
            QCOMPARE(model.taskAt(current.row())->id, QStringLiteral("t17"));
    }

    // Every button painted in a row has a keyboard path: Enter or Space for the first, Delete
    // to take the row out (canceling a running task), the context-menu key for all of them.
    void rowsAnswerTheKeyboard()
    {
        // A waiting download (t1), a failed one (t2) and a successful upload (t3), each with a
        // different first button.
        TransferManager manager(offlineApi());
        qovtest::fillQueue(manager, {{Kind::Download, State::Waiting, 100, 10},
                                     {Kind::Download, State::Failed, 100, 10, 0, QStringLiteral("网络错误")},
                                     {Kind::Upload, State::Success, 100, 100}});
        TransferPage page(*m_state, &manager, nullptr, QovTheme::light());
        page.show();
        QAbstractItemView *list = page.list();
        // Makes the row of a given id current and checks that it took effect.
        const auto focusTask = [&](const QString &id) {
            for (int row = 0; row < page.model()->rowCount(); ++row) {
                if (page.model()->taskAt(row)->id == id)
                    list->setCurrentIndex(page.model()->index(row, 0));
            }
            QCOMPARE(page.model()->taskAt(list->currentIndex().row())->id, id);
        };
        // The row the keys act on is framed while the list has the focus.
        const auto rowPicture = [list] {
            return list->viewport()->grab(list->visualRect(list->model()->index(0, 0))).toImage();
        };
        const QImage unfocused = rowPicture();
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        QVERIFY(list->hasFocus() || !page.isActiveWindow()); // offscreen focus follows the active window
        // The frame check runs only when the list really has focus, which it may not have
        // offscreen.
        if (list->hasFocus())
            QVERIFY(rowPicture() != unfocused);
        focusTask("t1");
        // Space presses the first button; for a waiting task that is 暂停.
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(manager.byId("t1")->state, State::Paused);
        QTest::keyClick(list, Qt::Key_Return); // the paused row's first button: 继续
        // After 继续 the task may be waiting or already running, so the test checks only that it is
        // unfinished and not paused.
        QVERIFY(manager.byId("t1")->isUnfinished() && manager.byId("t1")->state != State::Paused);

        // The menu lists the row's buttons by their names and runs the one chosen.
        focusTask("t2");
        // The menu key opens the row menu, kept by the page as rowMenu for inspection.
        QTest::keyClick(list, Qt::Key_Menu);
        QVERIFY(page.rowMenu());
        QStringList offered;
        for (QAction *action : page.rowMenu()->actions())
            offered << action->text();
        QCOMPARE(offered, (QStringList{"重试", "移除"}));
        // A screen reader finds the same actions on the row's item, and can do them.
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(list)->child(list->currentIndex().row());
        QVERIFY(row && row->actionInterface());
        QCOMPARE(row->role(), QAccessible::ListItem);
        QVERIFY(row->text(QAccessible::Name).startsWith(manager.byId("t2")->name));
        QCOMPARE(row->actionInterface()->actionNames(), offered);
        // The menu is closed first so the removal below runs through the accessible action alone.
        page.rowMenu()->close();
        row->actionInterface()->doAction(QStringLiteral("移除"));
        QVERIFY(!manager.byId("t2"));

        // A finished upload has no first button to press ("in the cloud"): Enter does nothing;
        // Delete takes it out.
        focusTask("t3");
        // Enter on a row without a first action leaves the task in place.
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(manager.byId("t3"));
        // Delete removes the task whatever its state.
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(!manager.byId("t3"));
    }

    // Clicks painted buttons at the positions the delegate reports and checks what each one does.
    void rowButtonsAct()
    {
        TransferManager manager(offlineApi());
        qovtest::fillQueue(manager, {{Kind::Download, State::Success, 2048, 2048},
                                     {Kind::Download, State::Paused, 100, 10},
                                     {Kind::Upload, State::Success, 10, 10}});
        TransferPage page(*m_state, &manager, nullptr, QovTheme::light());
        QStringList revealed;
        // Replaces the page's reveal hook so the test records paths instead of opening a file
        // manager.
        page.revealFile = [&revealed](const QString &path) {
            revealed << path;
        };
        page.resize(1000, 700);
        page.show();
        // Waits until the window is exposed, so visualRect gives real geometry to click on.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QAbstractItemView *list = page.list();
        const auto rowOf = [&](const QString &id) {
            for (int row = 0; row < page.model()->rowCount(); ++row) {
                if (page.model()->taskAt(row)->id == id)
                    return row;
            }
            return -1;
        };
        // Each click looks up the task's current row first, since rows can move as the queue
        // changes.
        const auto click = [&](const QString &id, TransferAction action) {
            const int row = rowOf(id);
            const QPoint at = buttonCentre(*page.delegate(), *list, row, action, *manager.byId(id));
            QVERIFY(at.x() >= 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        };

        click(QStringLiteral("t1"), TransferAction::Reveal);
        // Reveal passes the download's saved path to the hook.
        QCOMPARE(revealed, QStringList{manager.byId(QStringLiteral("t1"))->savedPath()});
        click(QStringLiteral("t3"), TransferAction::InCloud); // only a mark
        // The in-cloud button neither reveals nor removes anything.
        QCOMPARE(revealed.size(), 1);
        QCOMPARE(manager.tasks().size(), 3);

        // A successful download shows its size and, on the third line, when it ended.
        QCOMPARE(manager.byId(QStringLiteral("t1"))->timeText(), QStringLiteral("刚刚"));

        click(QStringLiteral("t3"), TransferAction::Remove);
        QVERIFY(!manager.byId(QStringLiteral("t3")));
        // Cancelling the paused download leaves it in the queue as Canceled.
        click(QStringLiteral("t2"), TransferAction::Cancel);
        QCOMPARE(manager.byId(QStringLiteral("t2"))->state, State::Canceled);
        QCOMPARE(page.bulkButton(QStringLiteral("清空"))->isEnabled(), true);
        // 清除完成 takes out both the success t1 and the canceled t2, so canceled counts as finished
        // here and the queue empties.
        QTest::mouseClick(page.bulkButton(QStringLiteral("清除完成")), Qt::LeftButton);
        QVERIFY(manager.isEmpty());
        QVERIFY(page.showsEmptyState());
        QVERIFY(!page.bottomBar()->isVisible());
    }

    void panelFollowsTheQueue_data()
    {
        QTest::addColumn<QList<TaskLook>>("looks");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("body");
        // Each row says whether the panel shows at all, its title and icon, and whether the body
        // shows before expanding.
        QTest::addColumn<QStringList>("rows"); // ids listed, once the body shows (expanded if needed)

        QTest::newRow("no tasks") << QList<TaskLook>{} << false << QString() << QString() << false << QStringList{};
        // Six successful downloads and one failed upload: only the four newest successes are
        // listed (t6 to t3), and the failed t7 is not.
        QList<TaskLook> done;
        for (int i = 0; i < 6; ++i)
            done.append({Kind::Download, State::Success, 10, 10});
        done.append({Kind::Upload, State::Failed, 10});
        QTest::newRow("all finished, some succeeded")
            << done << true << QStringLiteral("传输完成") << QStringLiteral("check_circle") << false
            << QStringList{"t6", "t5", "t4", "t3"};
        // Nothing succeeded, so the title says no task is in progress and the expanded list is
        // empty.
        QTest::newRow("all finished, none succeeded")
            << QList<TaskLook>{{Kind::Download, State::Failed, 10}, {Kind::Upload, State::Canceled, 10}} << true
            << QStringLiteral("暂无进行中任务") << QStringLiteral("check_circle") << false << QStringList{};
        // One running upload (t1), four waiting downloads and one paused (t6), then three
        // successes (t7 to t9).
        QList<TaskLook> busy = {{Kind::Upload, State::Transferring, 100, 10, 4096}};
        for (int i = 0; i < 5; ++i)
            busy.append({Kind::Download, i == 4 ? State::Paused : State::Waiting, 100});
        busy.append({Kind::Download, State::Success, 10, 10});
        busy.append({Kind::Download, State::Success, 10, 10});
        busy.append({Kind::Download, State::Success, 10, 10});
        // The title counts the paused task among downloads and again as 暂停; the list keeps the
        // running and waiting tasks newest first, then two successes, and t6 is not in it.
        QTest::newRow("running: five unfinished, two successes")
            << busy << true << QStringLiteral("上传 1 · 下载 5 · 暂停 1") << QStringLiteral("download") << true
            << QStringList{"t1", "t5", "t4", "t3", "t2", "t9", "t8"};
        QTest::newRow("only paused") << QList<TaskLook>{{Kind::Upload, State::Paused, 100, 0}} << true
                                     << QStringLiteral("上传 1 · 暂停 1") << QStringLiteral("pause_circle") << true
                                     << QStringList{"t1"};
        QTest::newRow("uploads only") << QList<TaskLook>{{Kind::Upload, State::Waiting, 100, 0}} << true
                                      << QStringLiteral("上传 1") << QStringLiteral("upload") << true
                                      << QStringList{"t1"};
    }

    // Builds the panel over a parent widget standing in for the browser and checks its header,
    // body, list and placement.
    void panelFollowsTheQueue()
    {
        QFETCH(QList<TaskLook>, looks);
        QFETCH(bool, shown);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(bool, body);
        QFETCH(QStringList, rows);

        TransferManager manager(offlineApi());
        qovtest::fillQueue(manager, looks);
        QWidget browser;
        browser.resize(900, 700);
        browser.show();
        int opened = 0;
        // The callback counts clicks on the open-all link.
        TransferPanel panel(
            &manager, QovTheme::light(), [&opened] { ++opened; }, &browser);
        // The panel decides on construction whether to show; with no tasks it stays hidden and
        // nothing else is checked.
        QCOMPARE(panel.isVisible(), shown);
        if (!shown)
            return;
        QCOMPARE(panel.titleText(), title);
        QCOMPARE(panel.headerIconName(), icon);
        QCOMPARE(panel.bodyShown(), body);
        QVERIFY(!panel.expanded());
        // Clicking the header expands the panel, and expanded always shows the body.
        QTest::mouseClick(panel.header(), Qt::LeftButton);
        QVERIFY(panel.expanded());
        QVERIFY(panel.bodyShown());
        QStringList listed;
        for (int row = 0; row < panel.model()->rowCount(); ++row)
            listed << panel.model()->taskAt(row)->id;
        QCOMPARE(listed, rows);
        // The list never grows past kBodyMaxHeight, however many rows there are.
        QVERIFY(panel.list()->height() <= TransferPanel::kBodyMaxHeight);
        // The panel sits 16 px in from the parent's bottom-right; QRect::bottomRight is inclusive,
        // so a 900×700 parent gives (883, 683).
        QCOMPARE(panel.geometry().bottomRight(), QPoint(900 - 16 - 1, 700 - 16 - 1));
        QTest::mouseClick(panel.openAllLink(), Qt::LeftButton);
        QCOMPARE(opened, 1);
        // A second header click collapses it, and the body returns to its state before expanding.
        QTest::mouseClick(panel.header(), Qt::LeftButton);
        QCOMPARE(panel.bodyShown(), body);
    }

    // The panel appears as soon as a task is queued and hides when the queue empties.
    void panelAppearsWithTheFirstTask()
    {
        TransferManager manager(offlineApi());
        // Concurrency 0 keeps the queued download waiting, so its row buttons stay predictable.
        manager.setMaxConcurrent(0);
        QWidget browser;
        browser.show();
        TransferPanel panel(&manager, QovTheme::light(), {}, &browser);
        QVERIFY(!panel.isVisible());
        manager.enqueueDownload({{QStringLiteral("a.bin"), 10}}, QStringLiteral("/"), m_home.path());
        // No QTRY: the panel must show during enqueueDownload itself.
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.titleText(), QStringLiteral("下载 1"));
        // true selects the panel's button set; a waiting download offers 暂停 and 取消.
        QCOMPARE(rowButtons(*panel.model(), true), QStringLiteral("暂停+取消"));
        // Its rows answer the keyboard as the page's do.
        QListView *list = panel.list();
        list->setCurrentIndex(panel.model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(manager.tasks().first()->state, State::Paused);
        // After pausing, the accessible actions follow the row's new buttons, 继续 then 取消.
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->child(0)->actionInterface()->actionNames(),
                 (QStringList{"继续", "取消"}));
        manager.clearAll();
        QVERIFY(!panel.isVisible());
    }

    // The menu stores the choice and starts more waiting tasks at once.
    void serverTasksAreListedInPlaceAndAnswerTheKeys()
    {
        // A test server with a 6 MiB file and a slow task rate, so the copy task is still running
        // while the test inspects it.
        qovtest::ApiFixture fixture;
        fixture.write(QStringLiteral("/files/big.bin"), qovtest::pattern(6 * kMiB));
        fixture.server.setTaskRate(kMiB / 2);
        // A separate AppState with its own files, logged in against the fixture rather than the
        // shared m_state.
        AppState state(ConfigStore(m_home.filePath(QStringLiteral("tasks.json"))),
                       std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("tasks.ini"))));
        QCoro::waitFor(
            state.login(ServerConfig{fixture.server.url(), QStringLiteral("admin"), QStringLiteral("admin123")}));
        QCoro::waitFor(state.open(QStringLiteral("/files")));
        TransferPage page(state, state.transferManager(), nullptr, QovTheme::light());
        page.show();
        // The server-tasks chip stays hidden while there are no server tasks.
        QVERIFY(page.chip(TransferPage::ServerTasks)->isHidden()); // nothing of the server's yet

        // Selects the first item in /files and copies it to /home, which creates one server task.
        state.toggleSelect(state.items().first());
        QCoro::waitFor(state.copySelected(QStringLiteral("/home")));
        QVERIFY(page.chip(TransferPage::ServerTasks)->isVisible());
        QCOMPARE(page.chip(TransferPage::ServerTasks)->text(), QStringLiteral("服务器任务 1"));
        // The server-task filter swaps in the task view and hides the transfer bottom bar.
        page.setFilter(TransferPage::ServerTasks);
        ServerTaskView *view = page.serverTaskView();
        QVERIFY(view->isVisible());
        QVERIFY(!page.bottomBar()->isVisible());
        // Tester and spies attach only now, so the checks below cover just the changes after the
        // task is listed.
        QAbstractItemModelTester tester(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(view->model(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(view->model(), &QAbstractItemModel::dataChanged);
        QCOMPARE(view->model()->rowCount(), 1);
        const QModelIndex row = view->model()->index(0, 0);
        // Waits up to 20 s for the row's accessible text to report the task as running; it must
        // also name a copy.
        QTRY_VERIFY_WITH_TIMEOUT(row.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("进行中")), 20000);
        QVERIFY(row.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("复制")));

        // Delete cancels the task that runs; the row says so where it stands.
        view->list()->setFocus();
        view->list()->setCurrentIndex(row);
        // Delete on a running task cancels it and keeps the row, whose button becomes 移除.
        QTest::keyClick(view->list(), Qt::Key_Delete);
        QTRY_VERIFY_WITH_TIMEOUT(row.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("已取消")), 20000);
        QCOMPARE(ServerTaskRows::buttonText(view->model()->rowAt(0)->task, true), QStringLiteral("移除"));
        // The menu key offers what the row can do now.
        QStringList offered;
        // Only enabled actions are counted; the menu may hold disabled entries for what this row
        // cannot do.
        for (QAction *action : view->rowMenu()->actions()) {
            if (action->isEnabled())
                offered << action->text();
        }
        QCOMPARE(offered, (QStringList{"重试", "移除"}));
        // Ctrl+R runs it again, to its end this time.
        fixture.server.setTaskRate(0);
        QTest::keyClick(view->list(), Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(row.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("已完成")), 20000);
        // The copied file must hold the same bytes as the source pattern.
        QCOMPARE(fixture.read(QStringLiteral("/home/big.bin")), qovtest::pattern(6 * kMiB));
        // Through cancel, retry and finish the view never reset its model.
        QCOMPARE(resets.size(), 0); // every change went to its row
        QVERIFY(!changes.isEmpty());
        // An ended row leaves with Delete.
        QTest::keyClick(view->list(), Qt::Key_Delete);
        QCOMPARE(view->model()->rowCount(), 0);
        QVERIFY(view->showsEmptyState());
    }

    // Raises concurrency from 1 to 3 through the menu and checks that the setting is stored and
    // that two more waiting downloads start at once.
    void concurrencyMenuStartsMoreTasks()
    {
        qovtest::ApiFixture fixture;
        // Five files of 300,000 bytes each to download.
        for (int i = 1; i <= 5; ++i)
            fixture.write(QStringLiteral("/files/f%1.bin").arg(i), qovtest::pattern(300'000));
        // A stall fault on GET requests under /dav/, so downloads stay in progress while the
        // counts are checked.
        fixture.server.addFault(Fault::stall(100'000, 60'000).on(QStringLiteral("GET"), QStringLiteral("^/dav/")));
        // loggedIn returns a unique_ptr; it is released into a shared_ptr because the manager
        // takes shared ownership.
        auto api = std::shared_ptr<AlistApi>(fixture.loggedIn(QStringLiteral("admin")).release());
        TransferManager manager(api);
        // One at a time, so four of the five downloads start out waiting.
        manager.setMaxConcurrent(1);
        QList<TransferManager::DownloadRecord> records;
        for (int i = 1; i <= 5; ++i)
            records.append({QStringLiteral("f%1.bin").arg(i), 300'000});
        manager.enqueueDownload(records, QStringLiteral("/files"), m_home.filePath(QStringLiteral("menu")));
        SettingsStore settings(std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("menu.ini"))));
        // A settings store is passed, so the menu's choice can be saved.
        TransferPage page(*m_state, &manager, &settings, QovTheme::light());
        page.show();
        QCOMPARE(page.concurrencyButton()->text(), QStringLiteral("并发 1"));
        QCOMPARE(page.concurrencyButton()->toolTip(), QStringLiteral("同时传输数"));

        QMenu *menu = page.concurrencyButton()->menu();
        // The menu is filled when aboutToShow fires, so the signal is emitted by hand before its
        // actions are read.
        emit menu->aboutToShow();
        QStringList items;
        QAction *three = nullptr;
        for (QAction *action : menu->actions()) {
            // Each item's text plus " ✓" when checked, so the expected list also shows which value
            // is current.
            items << action->text() + (action->isChecked() ? QStringLiteral(" ✓") : QString());
            if (action->text() == u"同时 3 个任务")
                three = action;
        }
        QCOMPARE(items, (QStringList{"同时 1 个任务 ✓", "同时 2 个任务", "同时 3 个任务", "同时 4 个任务",
                                     "同时 5 个任务", "同时 6 个任务"}));
        // Choosing 3 writes it to settings, sets it on the manager and starts two more of the
        // waiting downloads.
        three->trigger();
        QCOMPARE(settings.concurrent(), 3);
        QCOMPARE(manager.maxConcurrent(), 3);
        // All five are still active; three run and two wait.
        QCOMPARE(manager.active().size(), 5);
        QCOMPARE(manager.running(), 3);
        int transferring = 0;
        for (const auto &task : manager.tasks())
            transferring += task->state == State::Transferring;
        QCOMPARE(transferring, 3);
        QCOMPARE(page.concurrencyButton()->text(), QStringLiteral("并发 3"));
        // Cancels everything and waits until nothing runs, so no stalled download is still going
        // when the fixture and manager are destroyed.
        manager.cancelAll();
        QTRY_COMPARE(manager.running(), 0);
    }
};

// Creates the application and runs every test slot; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TstTransferPage)
#include "tst_transfer_page.moc"
