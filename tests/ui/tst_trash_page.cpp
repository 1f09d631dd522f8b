// The recycle-bin page against the test server: what it lists, restore, purge and empty with
// their dialogs and message bars, the busy state, and leaving the page while a restore runs.

#include "api_fixture.h"
#include "state/app_state.h"
#include "trash/trash_service.h"
#include "ui/pages/trash_page.h"
#include "ui/lists/trash_list_model.h"
#include "ui/lists/trash_row_delegate.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QAction>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using qovtest::Fault;

namespace {

/// Answers the next modal dialog with the button of that text, and remembers what it asked.
struct DialogAnswer
{
    // Filled in by answer() from the message box actually shown, so a test can check them once the
    // awaited call that opened the box has returned.
    QString title;
    QString text;
    QStringList buttons;

    // Call this before the code that opens the modal box: the zero-delay timer then fires inside
    // that box's own event loop. The lambda captures this, so the DialogAnswer must outlive the
    // dialog.
    void clickWhenShown(const QString &button)
    {
        QTimer::singleShot(0, [this, button] { answer(button); });
    }

private:
    void answer(const QString &button)
    {
        // The box may not be up yet when the timer fires, so this retries every 10 ms until a
        // QMessageBox is the active modal widget. There is no limit, so a box that never appears
        // keeps it polling.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, [this, button] { answer(button); });
            return;
        }
        title = box->windowTitle();
        text = box->text();
        buttons.clear();
        QAbstractButton *chosen = nullptr;
        // Every button's text is recorded. If more than one button carries the wanted text, the
        // last of them is clicked.
        for (QAbstractButton *candidate : box->buttons()) {
            buttons << candidate->text();
            if (candidate->text() == button)
                chosen = candidate;
        }
        buttons.sort(); // the platform decides the order on screen
        // An empty or unknown button text matches nothing, so the box is rejected, as in
        // purgeAsksFirst's QString() case.
        if (chosen)
            chosen->click();
        else
            box->reject(); // dismissed
    }
};

// Takes the list by value and returns a sorted copy, so expected button lists compare with the
// sorted record whatever order the platform uses.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// One showSnack emission: its message, its colour and its duration in milliseconds.
struct Snack
{
    QString text;
    QColor colour;
    int ms;
};

} // namespace

class TstTrashPage : public QObject
{
    Q_OBJECT

private:
    /// ann logged in (base /home/ann): /docs/a.txt and b.txt, then /old, moved to the bin.
    struct Session
    {
        // Members are destroyed in reverse order, so the page goes first, then the state, the
        // service and the API, and the fixture goes last.
        qovtest::ApiFixture fixture;
        // Holds the preference and config files for this session only; they are deleted with it.
        QTemporaryDir home;
        std::shared_ptr<AlistApi> api;
        std::shared_ptr<PreferenceStore> prefs;
        std::unique_ptr<TrashService> trash;
        std::unique_ptr<AppState> state;
        std::unique_ptr<TrashPage> page;
        // Every showSnack emission, in the order it arrived.
        QList<Snack> snacks;
        // Counts calls of the callback handed to TrashPage; tests use it to see whether the page
        // reported a change.
        int changed = 0;

        Session()
        {
            fixture.write(QStringLiteral("/home/ann/docs/a.txt"), "aaaa");
            fixture.write(QStringLiteral("/home/ann/docs/b.txt"), "bb");
            fixture.write(QStringLiteral("/home/ann/old/c.txt"), "c");
            // The fixture hands back a unique_ptr; it is released into a shared_ptr because
            // TrashService takes the API as a shared pointer.
            api = std::shared_ptr<AlistApi>(fixture.loggedIn(QStringLiteral("ann")).release());
            prefs = std::make_shared<PreferenceStore>(home.filePath(QStringLiteral("p.ini")));
            trash = std::make_unique<TrashService>(api, prefs);
            state = std::make_unique<AppState>(ConfigStore(home.filePath(QStringLiteral("cfg.json"))), prefs);
            const FileItem a = FileItem::fromJson(QJsonObject{{"name", "a.txt"}, {"size", 4}, {"is_dir", false}});
            const FileItem b = FileItem::fromJson(QJsonObject{{"name", "b.txt"}, {"size", 2}, {"is_dir", false}});
            const FileItem old = FileItem::fromJson(QJsonObject{{"name", "old"}, {"size", 0}, {"is_dir", true}});
            QCOMPARE(QCoro::waitFor(trash->moveManyToTrash({a, b}, QStringLiteral("/docs"))).moved, 2);
            // The short wait gives the second batch a later time, so it sorts first: listsTheBin
            // expects "old" at the top.
            QTest::qWait(5); // a second batch
            QCOMPARE(QCoro::waitFor(trash->moveManyToTrash({old}, QStringLiteral("/"))).moved, 1);
            // The callback only counts; restore counts it on success and on failure, purge and
            // empty on success.
            page = std::make_unique<TrashPage>(*state, trash.get(), QovTheme::light(), [this] { ++changed; });
            QObject::connect(page.get(), &TrashPage::showSnack, page.get(),
                             [this](const QString &text, const QColor &colour, int ms) {
                                 snacks.append({text, colour, ms});
                             });
            // The widget tests need a shown, exposed page, and leavingDuringARestore relies on
            // hide and show.
            page->resize(1000, 700);
            page->show();
        }

        // Linear search over the model's entries by name; it returns a default TrashEntry when no
        // name matches.
        TrashEntry entry(const QString &name) const
        {
            for (const TrashEntry &candidate : page->model()->entries()) {
                if (candidate.name == name)
                    return candidate;
            }
            return {};
        }
        // Names in model row order, so first() is the top row.
        QStringList names() const
        {
            QStringList result;
            for (const TrashEntry &entry : page->model()->entries())
                result << entry.name;
            return result;
        }
    };

private slots:
    void listsTheBin()
    {
        Session s;
        // Newest batch first.
        QCOMPARE(s.names().first(), QStringLiteral("old"));
        // Three entries: a.txt, b.txt and the folder old as a single entry, not its c.txt.
        QCOMPARE(s.names().size(), 3);
        // 6 B is 4 (a.txt) + 2 (b.txt) + 0 (the folder's size). The warning text is appended
        // directly after it.
        QCOMPARE(s.page->infoLabel()->text(), QStringLiteral("3 个条目 · 占用 6 B") + TrashPage::kWarning());
        // The warning begins with U+3000, the ideographic space, which separates it from the
        // counts.
        QVERIFY(TrashPage::kWarning().startsWith(QChar(0x3000)));
        QVERIFY(s.page->emptyButton()->isVisible());
        QVERIFY(!s.page->showsEmptyState());
        const QDateTime now = QDateTime::currentDateTime();
        // A folder shows a type word instead of a size. The origin joins the batch directory with
        // the name: "/" and "old" give "/old", "/docs" and "a.txt" give "/docs/a.txt".
        QCOMPARE(trashSubtitle(s.entry(QStringLiteral("old")), now),
                 QStringLiteral("文件夹 · 刚刚删除\u3000来自 /old"));
        QCOMPARE(trashSubtitle(s.entry(QStringLiteral("a.txt")), now),
                 QStringLiteral("4 B · 刚刚删除\u3000来自 /docs/a.txt"));

        // Another server's entries are not listed.
        QList<TrashEntry> index = s.trash->readIndex();
        // The appended entry carries a server and user different from the session's in its last
        // field; after the reload the count stays at 3.
        index.append(
            {QStringLiteral("/x.txt"), QStringLiteral("x.txt"), 1, false, 1, QStringLiteral("http://other|bob")});
        s.trash->saveIndex(index);
        s.page->reload();
        QCOMPARE(s.names().size(), 3);
    }

    // A new reading of the bin moves, inserts and removes rows: the current row and the view's
    // selection stay on their entries, without a reset.
    void rowsFollowTheirEntries_data()
    {
        // Each data row gives the names the model must hold after setEntries, in row order; the
        // starting order is n3, n2, n1, n0.
        QTest::addColumn<QStringList>("next"); // the entries' names after the change, in order
        QTest::newRow("the same") << QStringList{"n3", "n2", "n1", "n0"};
        QTest::newRow("one restored") << QStringList{"n3", "n1", "n0"};
        QTest::newRow("a new batch on top") << QStringList{"n4", "n3", "n2", "n1", "n0"};
        QTest::newRow("restored and a new batch") << QStringList{"n4", "n3", "n1"};
        QTest::newRow("another order") << QStringList{"n0", "n1", "n2", "n3"};
        QTest::newRow("emptied") << QStringList{};
    }
    void rowsFollowTheirEntries()
    {
        QFETCH(QStringList, next);
        const auto entryNamed = [](const QString &name) {
            // The digits after the leading character give n: "n3" gives 3. It is used for two
            // numeric fields, so no two entries are equal.
            const int n = name.mid(1).toInt();
            return TrashEntry{QStringLiteral("/docs/") + name, name, n, false, 1000 + n, std::nullopt};
        };
        TrashListModel model;
        // Checks every signal the model emits for consistency and reports any violation as a
        // QtTest failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEntries({entryNamed("n3"), entryNamed("n2"), entryNamed("n1"), entryNamed("n0")});
        QListView view;
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Makes n2 current without selecting it, then selects n1 separately, so current row and
        // selection are checked independently.
        view.selectionModel()->setCurrentIndex(model.index(1), QItemSelectionModel::NoUpdate); // n2
        view.selectionModel()->select(model.index(2), QItemSelectionModel::Select); // n1
        // setEntries must report its changes as moves, inserts and removals; any reset fails the
        // test.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        QList<TrashEntry> entries;
        for (const QString &name : next)
            entries << entryNamed(name);
        model.setEntries(entries);

        QCOMPARE(reset.count(), 0);
        QCOMPARE(model.entries(), entries);
        const auto nameAt = [&model](const QModelIndex &index) {
            return model.entryAt(index.row())->name;
        };
        // Only checked when n2 survives. In "one restored" n2 is gone and the check is skipped.
        if (next.contains(u"n2"))
            QCOMPARE(nameAt(view.currentIndex()), QStringLiteral("n2"));
        QStringList selected;
        for (const QModelIndex &index : view.selectionModel()->selectedIndexes())
            selected << nameAt(index);
        // In "another order" n1 moves from row 2 to row 1, and the selection must follow it; when
        // n1 is gone nothing stays selected.
        QCOMPARE(selected, next.contains(u"n1") ? QStringList{"n1"} : QStringList{});
    }

    void emptyBin()
    {
        Session s;
        // Writing an empty index clears the bin without any server call; reload reads it back.
        s.trash->saveIndex({});
        s.page->reload();
        QVERIFY(s.page->showsEmptyState());
        QVERIFY(!s.page->emptyButton()->isVisible());
        QCOMPARE(s.page->infoLabel()->text(), QStringLiteral("0 个条目 · 占用 0 B") + TrashPage::kWarning());
    }

    void restoreWithoutAsking()
    {
        Session s;
        QVERIFY(!s.page->busy());
        // Busy is already set when restore returns its task, before it is awaited, and the empty
        // button is disabled for as long as it lasts.
        auto running = s.page->restore(s.entry(QStringLiteral("a.txt")));
        QVERIFY(s.page->busy());
        QVERIFY(!s.page->emptyButton()->isEnabled());
        QCoro::waitFor(std::move(running));
        QVERIFY(!s.page->busy());
        QVERIFY(s.page->emptyButton()->isEnabled());
        // The file is back at its original place with its content.
        QCOMPARE(s.fixture.read(QStringLiteral("/home/ann/docs/a.txt")), QByteArray("aaaa"));
        QCOMPARE(s.names().size(), 2);
        QCOMPARE(s.changed, 1);
        QCOMPARE(s.snacks.size(), 1);
        QCOMPARE(s.snacks.first().text, QStringLiteral("已还原「a.txt」"));
        QCOMPARE(s.snacks.first().colour, QColor(QovTheme::kSuccess));

        // The move back refused: the entry stays, the red message follows.
        s.fixture.server.addFault(Fault::jsonError(500, QStringLiteral("failed move"))
                                      .on(QString(), QStringLiteral("^/api/fs/move$"))
                                      .times(1));
        QCoro::waitFor(s.page->restore(s.entry(QStringLiteral("b.txt"))));
        QCOMPARE(s.names().size(), 2);
        QCOMPARE(s.changed, 2);
        QCOMPARE(s.snacks.last().text, QStringLiteral("还原失败：原位置不可用"));
        QCOMPARE(s.snacks.last().colour, QColor(QovTheme::kDanger));
    }

    void rowButtonsStartActionsUnlessBusy()
    {
        Session s;
        QListView *list = s.page->list();
        QVERIFY(QTest::qWaitForWindowExposed(s.page.get()));
        // Row 0 holds "old", the newest batch. The delegate gives the restore button's rectangle
        // inside that row, and the click goes to its centre.
        const QRect row = list->visualRect(list->model()->index(0, 0));
        const QPoint restore = s.page->delegate()->buttonRect(TrashRowDelegate::Button::Restore, row).center();
        // 300 ms latency on the move keeps the page busy long enough for the second click to land
        // while it is busy.
        s.fixture.server.addFault(Fault::latency(300).on(QString(), QStringLiteral("^/api/fs/move$")).times(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, restore);
        QVERIFY(s.page->busy());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, restore); // ignored while busy
        QTRY_VERIFY(!s.page->busy());
        // A single change proves the second click started nothing.
        QCOMPARE(s.changed, 1);
        QCOMPARE(s.names().size(), 2);
        // c.txt is back under /home/ann/old: restoring the folder brought back its contents.
        QCOMPARE(s.fixture.read(QStringLiteral("/home/ann/old/c.txt")), QByteArray("c"));
    }

    // The row's buttons from the keyboard: Enter restores, Delete asks and deletes for good,
    // the context-menu key offers both by name.
    void rowsAnswerTheKeyboard()
    {
        Session s;
        QListView *list = s.page->list();
        QVERIFY(QTest::qWaitForWindowExposed(s.page.get()));
        const auto focusEntry = [&](const QString &name) {
            // Clearing the current index first means a name that is not found leaves it invalid,
            // so the check below fails.
            list->setCurrentIndex({});
            for (int row = 0; row < s.page->model()->rowCount(); ++row) {
                if (s.page->model()->entryAt(row)->name == name)
                    list->setCurrentIndex(s.page->model()->index(row, 0));
            }
            QVERIFY(list->currentIndex().isValid());
        };
        // The row the keys act on is framed while the list has the focus.
        const auto rowPicture = [list] {
            // A snapshot of row 0, compared before and after focus to show the frame is drawn.
            return list->viewport()->grab(list->visualRect(list->model()->index(0, 0))).toImage();
        };
        list->clearFocus();
        list->setCurrentIndex({});
        // Taken with no focus and no current row, as the baseline.
        const QImage unfocused = rowPicture();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        focusEntry(QStringLiteral("old"));
        QCOMPARE(list->currentIndex().row(), 0); // the newest batch is the first row
        QVERIFY(rowPicture() != unfocused);
        // Return acts on the current row, which is "old".
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!s.page->busy());
        QCOMPARE(s.fixture.read(QStringLiteral("/home/ann/old/c.txt")), QByteArray("c"));

        focusEntry(QStringLiteral("b.txt"));
        QTest::keyClick(list, Qt::Key_Menu);
        QVERIFY(s.page->rowMenu());
        QStringList offered;
        for (QAction *action : s.page->rowMenu()->actions())
            offered << action->text();
        // The row menu offers restore first, then purge.
        QCOMPARE(offered, (QStringList{"还原", "彻底删除"}));
        s.page->rowMenu()->close();

        DialogAnswer dialog;
        // Armed before the Delete key, because the key opens a modal confirmation.
        dialog.clickWhenShown(QStringLiteral("永久删除"));
        QTest::keyClick(list, Qt::Key_Delete);
        // 3 entries, minus "old" restored, minus b.txt purged, leaves 1.
        QTRY_COMPARE(s.names().size(), 1);
        QCOMPARE(dialog.title, QStringLiteral("彻底删除"));
        QTRY_VERIFY(!s.page->busy());
    }

    // A screen reader finds every row as a list item with its name, state and the row's actions,
    // and can do them from there.
    void rowsSpeakToScreenReaders()
    {
        Session s;
        QListView *list = s.page->list();
        QVERIFY(QTest::qWaitForWindowExposed(s.page.get()));
        QAccessibleInterface *listAccess = QAccessible::queryAccessibleInterface(list);
        QVERIFY(listAccess);
        QCOMPARE(listAccess->role(), QAccessible::List);
        QCOMPARE(listAccess->childCount(), 3);
        QAccessibleInterface *first = listAccess->child(0);
        QVERIFY(first);
        QCOMPARE(first->role(), QAccessible::ListItem);
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("old"));
        QCOMPARE(listAccess->indexOfChild(first), 0);
        // rect() is in screen coordinates, as childAt expects; the hit at the row's centre must
        // return the same interface pointer.
        QCOMPARE(listAccess->childAt(first->rect().center().x(), first->rect().center().y()), first);
        list->setFocus();
        list->setCurrentIndex(s.page->model()->index(0, 0));
        // The row's focused state follows the current index while the list has focus.
        QVERIFY(first->state().focused);
        QAccessibleActionInterface *actions = first->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), (QStringList{"还原", "彻底删除"}));
        // Runs the same restore as the row button.
        actions->doAction(QStringLiteral("还原"));
        QTRY_VERIFY(!s.page->busy());
        QCOMPARE(s.fixture.read(QStringLiteral("/home/ann/old/c.txt")), QByteArray("c"));
        // QTRY because the accessible children only update after the page reloads the model.
        QTRY_COMPARE(listAccess->childCount(), 2);
    }

    void purgeAsksFirst()
    {
        Session s;
        DialogAnswer dialog;
        // Cancelled: the confirmation was shown, but nothing is removed and no change is reported.
        dialog.clickWhenShown(QStringLiteral("取消"));
        QCoro::waitFor(s.page->purge(s.entry(QStringLiteral("b.txt"))));
        QCOMPARE(dialog.title, QStringLiteral("彻底删除"));
        QCOMPARE(dialog.text, QStringLiteral("「b.txt」将被永久删除，无法恢复。确定吗？"));
        QCOMPARE(dialog.buttons, sorted({"取消", "永久删除"}));
        QCOMPARE(s.names().size(), 3);
        QCOMPARE(s.changed, 0);

        // No button matches, so the box is rejected, which counts as a refusal.
        dialog.clickWhenShown(QString()); // dismissed
        QCoro::waitFor(s.page->purge(s.entry(QStringLiteral("b.txt"))));
        QCOMPARE(s.names().size(), 3);

        dialog.clickWhenShown(QStringLiteral("永久删除"));
        QCoro::waitFor(s.page->purge(s.entry(QStringLiteral("b.txt"))));
        QCOMPARE(s.names().size(), 2);
        QCOMPARE(s.changed, 1);
        // A successful purge shows no snack.
        QVERIFY(s.snacks.isEmpty());

        s.fixture.server.addFault(
            Fault::jsonError(500, QStringLiteral("failed")).on(QString(), QStringLiteral("^/api/fs/remove$")).times(1));
        dialog.clickWhenShown(QStringLiteral("永久删除"));
        QCoro::waitFor(s.page->purge(s.entry(QStringLiteral("a.txt"))));
        QCOMPARE(s.names().size(), 2);
        QCOMPARE(s.snacks.size(), 1);
        QCOMPARE(s.snacks.first().text, QStringLiteral("删除失败"));
        QCOMPARE(s.snacks.first().ms, 4000);
    }

    void emptyAsksFirst()
    {
        Session s;
        DialogAnswer dialog;
        dialog.clickWhenShown(QStringLiteral("取消"));
        QCoro::waitFor(s.page->empty());
        QCOMPARE(dialog.title, QStringLiteral("清空回收站"));
        // The confirmation text carries the current count of 3.
        QCOMPARE(dialog.text, QStringLiteral("将永久删除 3 个条目，无法恢复。确定吗？"));
        QCOMPARE(dialog.buttons, sorted({"取消", "清空"}));
        QCOMPARE(s.names().size(), 3);

        dialog.clickWhenShown(QStringLiteral("清空"));
        QCoro::waitFor(s.page->empty());
        QVERIFY(s.page->showsEmptyState());
        QCOMPARE(s.changed, 1);
        QVERIFY(s.snacks.isEmpty());
        // The service's own list is empty too, not only the page.
        QVERIFY(s.trash->list().isEmpty());
    }

    void leavingDuringARestore()
    {
        Session s;
        // The latency keeps the restore in flight while the page is hidden.
        s.fixture.server.addFault(Fault::latency(300).on(QString(), QStringLiteral("^/api/fs/move$")).times(1));
        auto running = s.page->restore(s.entry(QStringLiteral("a.txt")));
        s.page->hide();
        QCoro::waitFor(std::move(running));
        // The restore completed, but the page says nothing and reloads nothing.
        QCOMPARE(s.fixture.read(QStringLiteral("/home/ann/docs/a.txt")), QByteArray("aaaa"));
        // The service already lists 2, but the hidden page still shows 3 because it did not
        // reload.
        QCOMPARE(s.trash->list().size(), 2);
        QCOMPARE(s.names().size(), 3);
        QCOMPARE(s.changed, 0);
        QVERIFY(s.snacks.isEmpty());
        QVERIFY(!s.page->busy());
        // Showing the page reads the bin again, so it drops to 2 rows.
        s.page->show(); // shown anew: read again
        QCOMPARE(s.names().size(), 2);

        // A page that went away is not touched at all.
        s.fixture.server.addFault(Fault::latency(300).on(QString(), QStringLiteral("^/api/fs/move$")).times(1));
        auto orphan = s.page->restore(s.entry(QStringLiteral("b.txt")));
        // The page is destroyed while its restore is still pending. The restore still completes on
        // the server, and no callback reaches the destroyed page.
        s.page.reset();
        QCoro::waitFor(std::move(orphan));
        QCOMPARE(s.trash->list().size(), 1);
        QCOMPARE(s.changed, 0);
    }
};

QTEST_MAIN(TstTrashPage)
#include "tst_trash_page.moc"
