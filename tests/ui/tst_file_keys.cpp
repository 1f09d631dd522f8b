// The file browser as Explorer taught people to use it, against the test server: a table of keys
// and what each does to the listing, a table of drop targets for dragged items, cut / copy /
// paste inside the program and of local files, the selection's bar, and where downloads are saved.

#include "alist_test_server.h"
#include "dialog_watch.h"
#include "screen_fixture.h"
#include "session_home.h"
#include "test_users.h"

#include "storage/settings_store.h"
#include "ui/dialogs/target_dialog.h"
#include "ui/pages/file_browser.h"
#include "ui/pages/home_actions.h"
#include "ui/pages/home_bars.h"
#include "ui/pages/home_page.h"
#include "ui/views/category_tabs.h"
#include "ui/lists/file_list_model.h"
#include "ui/lists/file_pointer.h"
#include "ui/lists/file_table.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace qovtest;

namespace {

/// Answers every dialog of ours with Esc and remembers its title.
struct DialogLog
{
    // Titles in the order the dialogs were caught. keys() expects exactly one entry for a dialog
    // row and none for every other row.
    QStringList titles;
    // Fires only while the event loop runs, so dialogs are caught only during qWait, QTRY_ checks
    // or other event processing.
    QTimer poll;

    DialogLog()
    {
        // Checks every 10 ms. The QTRY_ checks that read titles retry long enough for many ticks
        // to pass.
        poll.setInterval(10);
        // The timer is its own context object, so the connection ends when the DialogLog leaves
        // scope at the end of the test function.
        QObject::connect(&poll, &QTimer::timeout, &poll, [this] {
            // Only modal widgets that are QovDialog are logged and closed; other modal windows are
            // left alone.
            if (auto *dialog = qobject_cast<QovDialog *>(QApplication::activeModalWidget())) {
                titles << dialog->windowTitle();
                // Rejecting closes the dialog without running its action, so rename, delete or
                // new-folder rows never change the folder.
                dialog->reject();
            }
        });
        poll.start();
    }
};

// Turns a key name such as "Shift+Delete" into its first chord. An empty sequence gives a default
// QKeyCombination, whose key is Qt::Key_unknown, and press() rejects that key.
QKeyCombination keyOf(const QString &text)
{
    const QKeySequence sequence(text);
    return sequence.isEmpty() ? QKeyCombination() : sequence[0];
}

} // namespace

// The server and its storage live for the whole case, while init() and cleanup() give each test
// function and data row a fresh home and settings store.
class TstFileKeys : public QObject
{
    Q_OBJECT

private:
    // Its dir backs the server's storage under files/ and holds the downloads folder, so results
    // on the server can be checked on the local disk.
    SessionHome m_home;
    AlistTestServer m_server;

    // Maps a path below the storage onto the disk. Callers pass root.mid(1) to drop the leading
    // slash of a server path, e.g. "/x/a.txt" becomes files/x/a.txt.
    QString local(const QString &relative) const { return m_home.dir.filePath(QStringLiteral("files/") + relative); }

    /// A folder of the test's own: sub/ (with inner.txt), a.txt, b.txt, c.txt.
    QString folder()
    {
        // Joins the test function and its data tag with spaces removed, e.g. keys with "Ctrl+A
        // selects every item" gives "keysCtrl+Aselectseveryitem". Each data row therefore works in
        // its own folder.
        const QString name = QString::fromLatin1(QTest::currentTestFunction())
                           + QString::fromLatin1(QTest::currentDataTag()).remove(u' ');
        // Each file holds its own relative name, so a.txt, b.txt and c.txt all start at 5 bytes;
        // rowsFollowTheirItems rewrites c.txt to tell sizes apart.
        for (const QString &file : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                                    QStringLiteral("sub/inner.txt")})
            writeFileAt(local(name + u'/' + file), file.toUtf8());
        // Returned with a leading slash and no storage prefix, as a path that shownAt opens for
        // the signed-in user.
        return u'/' + name;
    }

    // Declared in this order so page is destroyed before state, because the page was built on a
    // reference to the state.
    struct Screen
    {
        std::unique_ptr<AppState> state;
        std::unique_ptr<HomePage> page;
        FileBrowser *browser() const { return page->browser(); }
        // Looked up on each call instead of stored, so it follows whichever view the table
        // currently shows.
        QListView *view() const { return browser()->table()->currentView(); }
        // Names of the marked items as the state keeps them; the tests compare the list against
        // names in listing order.
        QStringList selected() const { return state->selected(); }
        // The key cursor's item, which is kept apart from the selection: arrows move the cursor
        // without marking anything. Empty when there is no current item.
        QString current() const
        {
            const std::optional<FileItem> item = browser()->table()->currentItem();
            return item ? item->name() : QString();
        }
        // Finds a button on the selection's bar by its visible label, or returns null when no
        // button has that label.
        QPushButton *batchButton(const QString &text) const
        {
            for (QPushButton *button : browser()->toolBar()->batchBar()->findChildren<QPushButton *>()) {
                if (button->text() == text)
                    return button;
            }
            return nullptr;
        }
    };

    // Signs in as admin, shows a light-themed page at 1200×800 and waits for the folder to load.
    // The caller owns both objects through the returned Screen.
    Screen shownAt(const QString &path)
    {
        Screen screen;
        screen.state = m_home.signIn(m_server.url(), QStringLiteral("admin"));
        screen.page = std::make_unique<HomePage>(*screen.state, QovTheme::light());
        screen.page->resize(1200, 800);
        screen.page->show();
        // QCoro::waitFor runs the event loop until the open coroutine completes; loading() is then
        // polled as a second guard before any key is sent.
        QCoro::waitFor(screen.state->open(path));
        QTest::qWaitFor([&screen] { return !screen.state->loading(); });
        QTest::qWait(20); // the keys are listened to after the first frame
        // The browser's keys only work on the list, and press() sends each key to whatever widget
        // has focus.
        screen.view()->setFocus();
        return screen;
    }

    /// Presses keys as written ("Down", "Shift+Delete", "Ctrl+A"), "type:xy" types letters and
    /// "focus:search" puts the focus into the search box.
    static void press(const Screen &screen, const QString &steps)
    {
        // Steps are split on commas, so a key containing a comma cannot be written. Empty steps
        // are skipped, e.g. "Home,,Down" is two presses.
        for (const QString &step : steps.split(u',', Qt::SkipEmptyParts)) {
            if (step.startsWith(QStringLiteral("type:"))) {
                // Types into the focused widget: in the list this jumps by name, in a text field
                // it enters text. mid(5) drops the "type:" prefix.
                QTest::keyClicks(QApplication::focusWidget(), step.mid(5));
            } else if (step == u"focus:search") {
                screen.browser()->topBar()->searchBox()->setFocus();
            } else {
                const QKeyCombination key = keyOf(step);
                // QVERIFY here returns only from press(). The test is already marked failed with
                // the step's text, but the caller keeps running.
                QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(step));
                // Read again at each step because a key such as Ctrl+L, or a dialog, can move the
                // focus.
                QWidget *focus = QApplication::focusWidget();
                QVERIFY(focus);
                QTest::keyClick(focus, key.key(), key.keyboardModifiers());
            }
            // A short pause lets queued work and the DialogLog timer run between keys.
            QTest::qWait(10);
        }
    }

    /// The middle of a drop target on the screen: "row:name", "crumb:N" (the path's Nth entry),
    /// "tab:label".
    static QPoint targetPoint(const Screen &screen, const QString &target)
    {
        // kind is the text before the first colon. section(':', 1) keeps everything after it, so a
        // target name that contains a colon still works.
        const QString kind = target.section(u':', 0, 0);
        const QString what = target.section(u':', 1);
        if (kind == u"row") {
            FileListModel *model = screen.browser()->table()->model();
            // Rows are searched by name in the model's current order, and the first match wins.
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->itemAt(row).name() == what) {
                    const QRect rect = screen.view()->visualRect(model->index(row));
                    // visualRect is in viewport coordinates, so the point is mapped from the
                    // viewport, not from the view.
                    return screen.view()->viewport()->mapToGlobal(rect.center());
                }
            }
        } else if (kind == u"crumb") {
            // value() gives null for an index out of range, so a bad crumb number falls through to
            // the warning.
            QPushButton *entry = screen.browser()->pathBar()->entries().value(what.toInt());
            if (entry)
                return entry->mapToGlobal(entry->rect().center());
        } else if (kind == u"tab") {
            for (QPushButton *tab : screen.browser()->toolBar()->tabs()->tabs()) {
                if (tab->text() == what)
                    return tab->mapToGlobal(tab->rect().center());
            }
        }
        // With no match the caller gets QPoint(0,0) in global coordinates and the test goes on
        // with that point.
        qWarning() << "no drop target" << target;
        return {};
    }

    // Delivers the event synchronously and directly to the widget. A press, a timed hold and moves
    // with the button held can then be built into a drag without moving the real cursor.
    static void sendMouse(QWidget *to, QEvent::Type type, QPoint global, Qt::MouseButtons buttons,
                          Qt::KeyboardModifiers modifiers)
    {
        // The button that changed is LeftButton for a press or release and none for a move.
        // buttons is the state after the event, so a release passes NoButton.
        QMouseEvent event(type, to->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(to, &event);
    }

private slots:
    void initTestCase()
    {
        // Mounted once for the whole case at files/ in the home's dir; each test's folder() writes
        // below it.
        m_server.addStorage(QStringLiteral("/files"), m_home.dir.filePath(QStringLiteral("files")));
        m_server.addUser(makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/files"), true));
        // If the server fails to start, the whole case stops here.
        QVERIFY(m_server.start());
    }
    void init()
    {
        // Runs before every test function and data row, so each one gets a fresh home session and
        // its own settings store.
        m_home.begin();
        QCoro::waitFor(SettingsStore::create(m_home.prefs));
        // A downloads folder is created and set each time, so downloads that skip the dialog have
        // somewhere to go. theBatchBarActsOnTheSelection relies on this.
        QDir().mkpath(m_home.dir.filePath(QStringLiteral("downloads")));
        SettingsStore::instance()->setDownloadDir(m_home.dir.filePath(QStringLiteral("downloads")));
    }
    void cleanup()
    {
        // Deletes every child of watchers() before ending the home, so no watcher set up by
        // onNextDialog carries over into the next test.
        qDeleteAll(watchers()->children());
        m_home.end();
    }

    void keys_data()
    {
        QTest::addColumn<QString>("start"); // below the test's folder
        QTest::addColumn<QString>("keys");
        // Written as "kind=value", where kind is selected, current, path, dialog or field; keys()
        // checks each kind in its own way.
        QTest::addColumn<QString>("expect");

        // The folder sub is listed before the files, so the listing order is sub, a.txt, b.txt,
        // c.txt.
        QTest::newRow("Ctrl+A selects every item") << ""
                                                   << "Ctrl+A"
                                                   << "selected=sub,a.txt,b.txt,c.txt";
        QTest::newRow("Esc clears the selection") << ""
                                                  << "Ctrl+A,Esc"
                                                  << "selected=";
        // Home puts the cursor on sub and Down moves it to a.txt. The first Shift+Down anchors at
        // a.txt and marks a.txt and b.txt; the second adds c.txt.
        QTest::newRow("Shift+arrows select from the anchor") << ""
                                                             << "Home,Down,Shift+Down,Shift+Down"
                                                             << "selected=a.txt,b.txt,c.txt";
        // End goes to c.txt, and Shift+Up marks from there up to b.txt. The names are expected in
        // listing order.
        QTest::newRow("Shift+Up selects backwards") << ""
                                                    << "End,Shift+Up"
                                                    << "selected=b.txt,c.txt";
        QTest::newRow("arrows alone select nothing") << ""
                                                     << "Home,Down,Down"
                                                     << "current=b.txt";
        QTest::newRow("typing a name's start jumps to it") << ""
                                                           << "type:c"
                                                           << "current=c.txt";
        QTest::newRow("Enter opens a folder") << ""
                                              << "Home,Return"
                                              << "path=/sub";
        // Starts in /sub, so Backspace must end at the test's folder: root plus an empty value.
        QTest::newRow("Backspace goes up") << "/sub"
                                           << "Backspace"
                                           << "path=";
        // Each dialog row expects exactly one dialog with this title, and DialogLog closes it
        // unanswered.
        QTest::newRow("F2 renames the current item") << ""
                                                     << "Home,Down,F2"
                                                     << "dialog=重命名";
        QTest::newRow("Delete moves to the recycle bin") << ""
                                                         << "Home,Down,Delete"
                                                         << "dialog=移到回收站";
        QTest::newRow("Shift+Delete deletes for good") << ""
                                                       << "Home,Down,Shift+Delete"
                                                       << "dialog=彻底删除";
        QTest::newRow("Ctrl+Shift+N makes a folder") << ""
                                                     << "Ctrl+Shift+N"
                                                     << "dialog=新建文件夹";
        QTest::newRow("Ctrl+Shift+O adds an offline download") << ""
                                                               << "Ctrl+Shift+O"
                                                               << "dialog=离线下载";
        QTest::newRow("F1 lists the keys") << ""
                                           << "F1"
                                           << "dialog=键盘快捷键";
        // An empty value after "field=" is not compared. keys() checks that the field shows root,
        // then types a new path into it.
        QTest::newRow("Ctrl+L edits the path") << ""
                                               << "Ctrl+L"
                                               << "field=";
        // After focus:search, the keys go to the search box: nothing may be selected, no dialog
        // may open and the path may not change.
        QTest::newRow("keys stay off in a text field") << ""
                                                       << "focus:search,Ctrl+A,Delete,F2,Backspace"
                                                       << "selected=";
    }

    void keys()
    {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, expect);
        // A fresh folder per row keeps rows that would delete or rename from affecting one
        // another.
        const QString root = folder();
        Screen screen = shownAt(root + start);
        // Created after the page is shown, so only dialogs raised by the keys are logged.
        DialogLog dialogs;
        press(screen, keys);
        // Split at the first '=', so the value may be empty, as in "selected=" and "path=".
        const QString kind = expect.section(u'=', 0, 0);
        const QString value = expect.section(u'=', 1);
        if (kind == u"selected") {
            // SkipEmptyParts turns "" into an empty list, so "selected=" expects no selection at
            // all.
            QTRY_COMPARE(screen.selected(), value.split(u',', Qt::SkipEmptyParts));
        } else if (kind == u"current") {
            QTRY_COMPARE(screen.current(), value);
            // Also checks that moving the cursor marked nothing.
            QVERIFY(screen.selected().isEmpty());
        } else if (kind == u"path") {
            QTRY_COMPARE(screen.state->currentPath(), root + value);
        } else if (kind == u"dialog") {
            QTRY_COMPARE(dialogs.titles, QStringList{value});
            QVERIFY(screen.selected().isEmpty()); // the item was asked about, not selected
            // Returns early because the closing check expects no dialogs at all.
            return;
        } else if (kind == u"field") {
            QLineEdit *field = screen.browser()->pathBar()->pathField();
            QTRY_VERIFY(field->isVisible());
            // The field shows the path without a trailing slash. The typed text ends with one, yet
            // after Return the state must hold root/sub without it.
            QCOMPARE(field->text(), root);
            QVERIFY(field->hasFocus());
            field->setText(root + QStringLiteral("/sub/"));
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_COMPARE(screen.state->currentPath(), root + QStringLiteral("/sub"));
            // Entering a path hides the field again.
            QVERIFY(!field->isVisible());
        }
        // A 100 ms pause gives a late dialog time to appear so the last check can catch it.
        QTest::qWait(100);
        QCOMPARE(dialogs.titles, QStringList());
    }

    // A new listing of the folder on screen, or another order, moves, inserts and removes rows:
    // the key cursor stays on its item, the marks stay on theirs and Shift still selects from
    // where the user started. Another folder is another list: the view starts over.
    void rowsFollowTheirItems_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("current"); // after the change; "" for none
        // Counts modelReset signals. Changes inside the folder must update rows in place, and
        // another folder must reset exactly once.
        QTest::addColumn<int>("resets");
        QTest::newRow("the same listing again") << "reload"
                                                << "b.txt" << 0;
        QTest::newRow("a file appears") << "add"
                                        << "b.txt" << 0;
        QTest::newRow("another file goes") << "remove a.txt"
                                           << "b.txt" << 0;
        QTest::newRow("the current file goes") << "remove b.txt"
                                               << "a.txt" << 0; // a neighbour
        // Sorting by name again, while the listing is already by name, is expected to reverse the
        // order.
        QTest::newRow("sorted the other way") << "reverse"
                                              << "b.txt" << 0;
        QTest::newRow("sorted by size") << "size"
                                        << "b.txt" << 0;
        QTest::newRow("another folder") << "open sub"
                                        << "" << 1;
    }
    void rowsFollowTheirItems()
    {
        QFETCH(QString, change);
        QFETCH(QString, current);
        QFETCH(int, resets);
        const QString root = folder();
        // Sizes tell the files apart when sorted by size: c.txt is the largest.
        writeFileAt(local(root.mid(1) + QStringLiteral("/c.txt")), QByteArray(40, 'c'));
        Screen screen = shownAt(root);
        FileListModel *model = screen.browser()->table()->model();
        // Checks every signal the model sends against Qt's model rules and fails the test on any
        // breach, e.g. rows moved without matching begin and end calls.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Counts only resets from here on; the first load happened before the spy existed.
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        press(screen, QStringLiteral("Home,Down,Down")); // on b.txt
        QCOMPARE(screen.current(), QStringLiteral("b.txt"));
        // Row 1 is a.txt because sub comes first. toggleSelect marks it while the cursor stays on
        // b.txt.
        screen.state->toggleSelect(model->itemAt(1)); // a.txt
        QCOMPARE(screen.selected(), QStringList{"a.txt"});

        // reload, add and remove change the folder on disk and then fetch it again; the two sorts
        // go through sortBy without a reload.
        if (change == u"reload" || change == u"add" || change.startsWith(u"remove ")) {
            // The leading 0 puts the new file ahead of a.txt in name order, so the rows of the
            // other files shift.
            if (change == u"add")
                writeFileAt(local(root.mid(1) + QStringLiteral("/0-new.txt")), "new");
            if (change.startsWith(u"remove "))
                QVERIFY(QFile::remove(local(root.mid(1) + u'/' + change.section(u' ', 1))));
            QCoro::waitFor(screen.state->reload());
        } else if (change == u"reverse") {
            screen.state->sortBy(SortField::Name);
        } else if (change == u"size") {
            screen.state->sortBy(SortField::Size);
        } else if (change == u"open sub") {
            QCoro::waitFor(screen.state->open(root + QStringLiteral("/sub")));
        }
        QTRY_VERIFY(!screen.state->loading());
        QTest::qWait(20);

        // Reloads, sorts and removals in the same folder must not reset the model; only opening
        // sub may.
        QCOMPARE(reset.count(), resets);
        QStringList rows;
        for (const FileItem &item : screen.state->displayItems())
            rows << item.name();
        QStringList modelRows;
        for (int row = 0; row < model->rowCount(); ++row)
            modelRows << model->itemAt(row).name();
        // The model must list exactly what the state displays, in the same order.
        QCOMPARE(modelRows, rows);
        QCOMPARE(screen.current(), current);
        // Each row's SelectedRole must agree with the state, which proves the marks moved with
        // their items.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            QCOMPARE(index.data(FileListModel::SelectedRole).toBool(),
                     screen.state->isSelected(model->itemAt(row).name()));
        }
        // Stops when the cursor left b.txt or when the marked a.txt was deleted, since the range
        // check below needs both to be there.
        if (current != u"b.txt" || change == u"remove a.txt")
            return;
        QCOMPARE(screen.selected(), QStringList{"a.txt"});
        // Shift+click selects from the anchor, b.txt, wherever its row went.
        const int cRow = int(modelRows.indexOf(QStringLiteral("c.txt")));
        const QRect cRect = screen.view()->visualRect(model->index(cRow));
        QTest::mouseClick(screen.view()->viewport(), Qt::LeftButton, Qt::ShiftModifier, cRect.center());
        QStringList expected;
        const int bRow = int(modelRows.indexOf(QStringLiteral("b.txt")));
        // Expects every row from b.txt to c.txt inclusive, in either direction, e.g. rows 2 and 3
        // in name order.
        for (int row = qMin(bRow, cRow); row <= qMax(bRow, cRow); ++row)
            expected << modelRows.at(row);
        // A range click takes the rows between anchor and click, so a.txt's separate mark is
        // expected only if a.txt lies between them.
        QTRY_COMPARE(screen.selected(), expected);
    }

    void dragOnto_data()
    {
        QTest::addColumn<QString>("start"); // below the test's folder
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("how"); // "", "Ctrl", or "Esc" pressed before letting go
        // The folder lit while over the target: below the test's folder, "=" and a whole path, "-" none.
        QTest::addColumn<QString>("lit");
        QTest::addColumn<QStringList>("there"); // below the test's folder afterwards
        // Paths below the test's folder that must not exist afterwards.
        QTest::addColumn<QStringList>("gone");

        // a.txt is moved into sub: sub/a.txt appears, a.txt goes and b.txt stays.
        QTest::newRow("onto a folder row: moved")
            << "" << QStringList() << "a.txt"
            << "row:sub"
            << ""
            << "/sub" << QStringList{"sub/a.txt", "b.txt"} << QStringList{"a.txt"};
        QTest::newRow("with Ctrl: copied") << "" << QStringList() << "a.txt"
                                           << "row:sub"
                                           << "Ctrl"
                                           << "/sub" << QStringList{"sub/a.txt", "a.txt"} << QStringList();
        // Dragging b.txt while a.txt and b.txt are marked carries both items; c.txt stays.
        QTest::newRow("a marked item takes the selection")
            << "" << QStringList{"a.txt", "b.txt"} << "b.txt"
            << "row:sub"
            << ""
            << "/sub" << QStringList{"sub/a.txt", "sub/b.txt", "c.txt"} << QStringList{"a.txt", "b.txt"};
        QTest::newRow("an unmarked item goes alone")
            << "" << QStringList{"a.txt"} << "c.txt"
            << "row:sub"
            << ""
            << "/sub" << QStringList{"sub/c.txt", "a.txt"} << QStringList{"c.txt"};
        // crumb:1 is the test's folder when /sub is shown, so inner.txt moves one level up.
        QTest::newRow("onto a path entry: up a level")
            << "/sub" << QStringList() << "inner.txt"
            << "crumb:1"
            << ""
            << "" << QStringList{"inner.txt"} << QStringList{"sub/inner.txt"};
        // The 全部 tab leads to "/", outside the test's folder, so the file lands beside it, at
        // ../inner.txt.
        QTest::newRow("onto a quick-folder tab") << "/sub" << QStringList() << "inner.txt"
                                                 << "tab:全部"
                                                 << ""
                                                 << "=/" << QStringList{"../inner.txt"} << QStringList{"sub/inner.txt"};
        // Shown at the test's folder, crumb:1 is that same folder, so nothing lights up and a.txt
        // stays.
        QTest::newRow("onto the current folder's entry: nothing") << "" << QStringList() << "a.txt"
                                                                  << "crumb:1"
                                                                  << ""
                                                                  << "-" << QStringList{"a.txt"} << QStringList();
        QTest::newRow("a folder onto itself: nothing") << "" << QStringList() << "sub"
                                                       << "row:sub"
                                                       << ""
                                                       << "-" << QStringList{"sub/inner.txt"} << QStringList();
        // Esc ends the drag while it is over sub. The folder was lit, but nothing moves after the
        // release.
        QTest::newRow("Esc gives up") << "" << QStringList() << "a.txt"
                                      << "row:sub"
                                      << "Esc"
                                      << "/sub" << QStringList{"a.txt"} << QStringList{"sub/a.txt"};
    }

    // Items held for a moment and dragged onto a folder go there; the folder lights up while they
    // are over it, and the card says what letting go does.
    void dragOnto()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, marked);
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QString, how);
        QFETCH(QString, lit);
        QFETCH(QStringList, there);
        QFETCH(QStringList, gone);
        const QString root = folder();
        Screen screen = shownAt(root + start);
        DialogLog dialogs;
        // Marks are set through the state before the press, so they exist when the hold starts.
        for (const FileItem &item : screen.state->displayItems()) {
            if (marked.contains(item.name()))
                screen.state->toggleSelect(item);
        }
        QWidget *viewport = screen.view()->viewport();
        // The drag is driven through the view's FilePointer child, which exposes the drag in
        // progress.
        const auto pointer = screen.view()->findChild<FilePointer *>();
        QVERIFY(pointer);
        const QPoint from = targetPoint(screen, QStringLiteral("row:") + dragged);
        const Qt::KeyboardModifiers modifiers = how == u"Ctrl" ? Qt::ControlModifier : Qt::NoModifier;
        // The press never carries Ctrl, even for copy rows. Ctrl comes only with the move over the
        // target and with the release.
        sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::NoModifier);
        // Holding longer than FilePointer::kHoldMs lets the press become a drag rather than a tap;
        // the extra 50 ms is slack for the timer.
        QTest::qWait(FilePointer::kHoldMs + 50);
        // A 12-pixel move with the button held must have started the drag.
        sendMouse(viewport, QEvent::MouseMove, from + QPoint(0, 12), Qt::LeftButton, Qt::NoModifier);
        QVERIFY(pointer->drag());
        const QPoint to = targetPoint(screen, target);
        // Moving onto the target with the row's modifiers sets the lit folder and the caption that
        // reads move or copy.
        sendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
        if (lit == u"-") {
            QCOMPARE(pointer->drag()->litFolder(), std::nullopt);
            QVERIFY(!pointer->drag()->highlight()->isVisible());
        } else {
            // A lit value starting with "=" is a whole path, e.g. "=/" gives "/". Otherwise it is
            // joined to the root, e.g. "/sub" gives root + "/sub".
            QCOMPARE(pointer->drag()->litFolder().value_or(QString()), lit.startsWith(u'=') ? lit.mid(1) : root + lit);
            QVERIFY(pointer->drag()->highlight()->isVisible());
            QVERIFY(pointer->drag()->caption().startsWith(how == u"Ctrl" ? QStringLiteral("复制到")
                                                                         : QStringLiteral("移动到")));
        }
        if (how == u"Esc") {
            // Esc goes to whichever widget has focus, and the drag must end before the button is
            // let go.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!pointer->drag());
        }
        // The release carries the same modifiers as the last move, so a Ctrl release copies.
        sendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
        QVERIFY(!pointer->drag());
        // The base lets paths in there and gone resolve on disk, e.g. "../inner.txt" ends up
        // beside the test's folder.
        const QString base = root.mid(1) + u'/';
        for (const QString &path : there)
            QTRY_VERIFY2(QFileInfo::exists(local(base + path)), qPrintable(path));
        for (const QString &path : gone)
            QTRY_VERIFY2(!QFileInfo::exists(local(base + path)), qPrintable(path));
        // Gives a late dialog or error time to appear before the checks.
        QTest::qWait(50);
        QCOMPARE(dialogs.titles, QStringList());
        QCOMPARE(screen.state->error().value_or(QString()), QString());
        // The list shows the folder as it now is on the server.
        QStringList onDisk = QDir(local(base + start.mid(1))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        onDisk.sort();
        const auto shown = [&screen] {
            QStringList names;
            for (const FileItem &item : screen.state->displayItems())
                names << item.name();
            names.sort();
            return names;
        };
        QTRY_COMPARE(shown(), onDisk);
        QCOMPARE(screen.state->currentPath(), root + start); // a tap never happened
    }

    // Ctrl+C / Ctrl+X then Ctrl+V copies or moves into the folder shown; what was cut is drawn
    // faded until it is pasted, and the system's clipboard holds the items' paths.
    void cutAndCopyThenPaste()
    {
        const QString root = folder();
        Screen screen = shownAt(root);
        // Home and Down put the cursor on a.txt without marking it, and Ctrl+C copies that item.
        press(screen, QStringLiteral("Home,Down,Ctrl+C"));
        // The system clipboard receives the item's server path as plain text.
        QCOMPARE(QGuiApplication::clipboard()->text(), root + QStringLiteral("/a.txt"));
        press(screen, QStringLiteral("Home,Return"));
        QTRY_COMPARE(screen.state->currentPath(), root + QStringLiteral("/sub"));
        // Focus is put back on the list after the folder opens, before the next key.
        screen.view()->setFocus();
        press(screen, QStringLiteral("Ctrl+V"));
        QTRY_VERIFY(QFileInfo::exists(local(root.mid(1) + QStringLiteral("/sub/a.txt"))));
        QVERIFY(QFileInfo::exists(local(root.mid(1) + QStringLiteral("/a.txt"))));
        QVERIFY(!screen.state->clipboard().isEmpty()); // a copy can be pasted again

        press(screen, QStringLiteral("Backspace"));
        QTRY_COMPARE(screen.state->currentPath(), root);
        QTRY_VERIFY(!screen.state->loading());
        screen.view()->setFocus();
        // Shift+Down from a.txt marks a.txt and b.txt, and Ctrl+X cuts both.
        press(screen, QStringLiteral("Home,Down,Shift+Down,Ctrl+X"));
        FileListModel *model = screen.browser()->table()->model();
        QStringList faded;
        for (int row = 0; row < model->rowCount(); ++row) {
            // CutRole flags the rows drawn faded, and only the two cut items may carry it.
            if (model->index(row).data(FileListModel::CutRole).toBool())
                faded << model->itemAt(row).name();
        }
        QCOMPARE(faded, (QStringList{"a.txt", "b.txt"}));
        // Esc clears the selection, but the cut stays on the program's clipboard while sub opens.
        press(screen, QStringLiteral("Esc,Home,Return"));
        QTRY_COMPARE(screen.state->currentPath(), root + QStringLiteral("/sub"));
        screen.view()->setFocus();
        // a.txt is there already: the question comes, and "保留两者" keeps both.
        onNextDialog([](QovDialog *dialog) { click(dialog, QStringLiteral("保留两者")); });
        press(screen, QStringLiteral("Ctrl+V"));
        QTRY_VERIFY(QFileInfo::exists(local(root.mid(1) + QStringLiteral("/sub/b.txt"))));
        // A cut is used up once it is pasted, unlike the copy above.
        QTRY_VERIFY(screen.state->clipboard().isEmpty());
        QVERIFY(!QFileInfo::exists(local(root.mid(1) + QStringLiteral("/a.txt"))));
        QVERIFY(!QFileInfo::exists(local(root.mid(1) + QStringLiteral("/b.txt"))));
        // sub now holds four files: inner.txt, the copied a.txt, a second a.txt kept beside it,
        // and b.txt.
        QCOMPARE(QDir(local(root.mid(1) + QStringLiteral("/sub"))).entryList(QDir::Files).size(), 4);
    }

    // Files copied in the file manager are uploaded into the folder shown by Ctrl+V.
    void pastingLocalFilesUploadsThem()
    {
        const QString root = folder();
        Screen screen = shownAt(root);
        const QString picked = m_home.dir.filePath(QStringLiteral("local/照片.jpg"));
        writeFileAt(picked, QByteArray(70000, 'j'));
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        auto *mime = new QMimeData;
        // The file is put on the clipboard as a local file URL, the way a file manager places
        // copied files.
        mime->setUrls({QUrl::fromLocalFile(picked)});
        QGuiApplication::clipboard()->setMimeData(mime);
        press(screen, QStringLiteral("Ctrl+V"));
        // The upload gets up to 10 s. The size must reach 70000 bytes before the content is
        // compared.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(local(root.mid(1) + QStringLiteral("/照片.jpg"))).size() == 70000, 10000);
        QCOMPARE(readFileAt(local(root.mid(1) + QStringLiteral("/照片.jpg"))), QByteArray(70000, 'j'));
    }

    // The selection's bar offers 下载, 移动到…, 复制到…, 删除 and, in its overflow, 彻底删除.
    void theBatchBarActsOnTheSelection()
    {
        const QString root = folder();
        Screen screen = shownAt(root);
        // Marks a.txt and b.txt, which must bring up the bar.
        press(screen, QStringLiteral("Home,Down,Shift+Down"));
        QTRY_VERIFY(screen.browser()->toolBar()->batchBar()->isVisible());
        // The count label reports the number of marked items, here 2.
        QCOMPARE(screen.browser()->toolBar()->batchCount()->text(), QStringLiteral("已选 2 项"));
        for (const QString &text : {QStringLiteral("下载"), QStringLiteral("移动到…"), QStringLiteral("复制到…"),
                                    QStringLiteral("删除"), QStringLiteral("取消")})
            QVERIFY2(screen.batchButton(text), qPrintable(text));

        // Set before the click: the watcher picks sub in the target dialog and accepts once the
        // button is enabled.
        onNextDialog([root](QovDialog *dialog) {
            auto *picker = qobject_cast<TargetDialog *>(dialog);
            picker->choose(root + QStringLiteral("/sub"));
            // Retried because the accept button may stay disabled until the choice takes effect.
            QTRY_VERIFY(picker->acceptButton()->isEnabled());
            QTest::mouseClick(picker->acceptButton(), Qt::LeftButton);
        });
        QTest::mouseClick(screen.batchButton(QStringLiteral("移动到…")), Qt::LeftButton);
        QTRY_VERIFY(QFileInfo::exists(local(root.mid(1) + QStringLiteral("/sub/b.txt"))));
        QVERIFY(!QFileInfo::exists(local(root.mid(1) + QStringLiteral("/a.txt"))));
        // A finished move leaves nothing selected.
        QTRY_VERIFY(screen.selected().isEmpty());

        // Downloads go straight to the download folder when the setting says not to ask.
        SettingsStore::instance()->setAskSaveDir(false);
        int asked = 0;
        // Both pickers are replaced so no system dialog opens. The second one counts each request
        // for a save folder and answers with no folder.
        screen.page->actions().setPickers({[] { return QStringList(); },
                                           [&asked](const QString &, const QString &) {
                                               ++asked;
                                               return std::optional<QString>();
                                           }});
        // Waits for the listing to settle after the move before its items are read.
        QTRY_VERIFY(!screen.state->loading());
        screen.state->toggleSelect(screen.state->displayItems().last()); // c.txt
        QTest::mouseClick(screen.batchButton(QStringLiteral("下载")), Qt::LeftButton);
        QTRY_VERIFY(QFileInfo::exists(m_home.dir.filePath(QStringLiteral("downloads/c.txt"))));
        // With asking off, the save picker must never be called.
        QCOMPARE(asked, 0);

        // 彻底删除 from the overflow asks first.
        screen.state->setSelection({screen.state->displayItems().last()});
        QString question;
        onNextDialog([&question](QovDialog *dialog) {
            question = dialog->windowTitle();
            click(dialog, QStringLiteral("永久删除"));
        });
        QToolButton *more = screen.browser()->toolBar()->moreButton();
        // 彻底删除 must be the first action in the overflow menu.
        QCOMPARE(more->menu()->actions().first()->text(), QStringLiteral("彻底删除"));
        // Triggering the action directly skips opening the menu.
        more->menu()->actions().first()->trigger();
        QTRY_COMPARE(question, QStringLiteral("彻底删除"));
        QTRY_VERIFY(!QFileInfo::exists(local(root.mid(1) + QStringLiteral("/c.txt"))));
    }

    // Asked, the system's folder dialog opens in the download folder; one that is gone is not
    // offered (the profile's own folder is).
    void theFolderDialogOpensInTheDownloadFolder()
    {
        const QString root = folder();
        const QString profile = m_home.dir.filePath(QStringLiteral("profile"));
        QDir().mkpath(profile);
        // Sets the profile folder in the environment for the fallback checked below.
        qputenv("USERPROFILE", profile.toUtf8());
        const QString downloads = m_home.dir.filePath(QStringLiteral("my downloads"));
        QDir().mkpath(downloads);
        Screen screen = shownAt(root);
        // With asking on, each download calls the save picker with a folder to start in.
        SettingsStore::instance()->setAskSaveDir(true);
        QStringList openedIn;
        const QString chosen = m_home.dir.filePath(QStringLiteral("chosen"));
        QDir().mkpath(chosen);
        // Records the start folder it is given and always answers with chosen.
        screen.page->actions().setPickers({[] { return QStringList(); },
                                           [&openedIn, chosen](const QString &, const QString &start) {
                                               openedIn << start;
                                               return std::optional<QString>(chosen);
                                           }});
        // The last row is c.txt, so the file is saved as chosen/c.txt.
        const FileItem last = screen.state->displayItems().last();
        SettingsStore::instance()->setDownloadDir(downloads);
        // The first download must open in the download folder, which exists.
        screen.page->actions().download(last);
        // A download folder that does not exist makes the second request start in the profile
        // instead.
        SettingsStore::instance()->setDownloadDir(m_home.dir.filePath(QStringLiteral("gone")));
        screen.page->actions().download(last);
        // Compared without waiting, so download() must have called the picker before it returned.
        QCOMPARE(openedIn, (QStringList{downloads, profile}));
        QTRY_VERIFY(QFileInfo::exists(chosen + QStringLiteral("/c.txt")));
        // Cleared so later tests do not see the profile setting.
        qunsetenv("USERPROFILE");
    }
};

QTEST_MAIN(TstFileKeys)
#include "tst_file_keys.moc"
