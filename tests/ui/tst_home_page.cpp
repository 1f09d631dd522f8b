// The home page driven through a real AppState logged into the test server.

#include "alist_test_server.h"
#include "test_users.h"

#include "bridge/drop_coordinator.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "storage/window_memory.h"
#include "utils/fire_and_forget.h"
#include "ui/dialogs/folder_password_dialog.h"
#include "ui/pages/file_browser.h"
#include "ui/pages/folder_note.h"
#include "ui/pages/home_bars.h"
#include "ui/pages/home_page.h"
#include "ui/pages/home_shortcuts.h"
#include "ui/pages/section_pages.h"
#include "ui/views/drop_zone.h"
#include "ui/lists/file_list_model.h"
#include "ui/lists/file_pointer.h"
#include "ui/lists/file_table.h"
#include "ui/lists/file_table_header.h"
#include "ui/previews/safe_text_browser.h"
#include "utils/virtual_level.h"
#include "ui/views/side_nav.h"
#include "ui/lists/thumbnail_loader.h"
#include "ui/widgets/feedback_overlay.h"
#include "screen_fixture.h"

#include <QAccessible>
#include <QCoroTask>
#include <QDialog>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace qovtest;

namespace {

/// Records what the page's actions were asked to do; opening still navigates.
class RecordingActions final : public HomeActions
{
public:
    using HomeActions::HomeActions;
    // Logs the tapped item's name, then calls the base handler so that a tap still opens the item
    // for real. The folder-navigation checks below depend on that.
    void onItemTap(const FileItem &item) override
    {
        opened.append(item.name());
        HomeActions::onItemTap(item);
    }
    // The menu request is only logged and the base is not called, so no real context menu pops up
    // during the test.
    void showContextMenuAt(const FileItem &item, QPoint) override { menus.append(item.name()); }
    // The drag-out is logged in place of starting a real drag to the desktop. The pointer test
    // checks that it fires only once the row leaves the window.
    void dragOutToExplorer(const FileItem &item) override { dragged.append(item.name()); }
    // Every path goes into dropped, but each call adds exactly one entry to droppedInto. A
    // std::nullopt target is stored as "", so one call with two files adds two paths and one
    // target.
    void onDropUpload(const QStringList &paths, const std::optional<QString> &into) override
    {
        dropped += paths;
        droppedInto.append(into.value_or(QString()));
    }
    QStringList opened;
    QStringList menus;
    QStringList dragged;
    // Logs the question first, then answers with the next scripted reply if any are left. With
    // answers {"nope", "pw"}, the first question gets "nope" and the second gets "pw". Once the
    // answers run out, nothing unlocks and the folder stays asked about.
    void askFolderPassword(const QString &folder, bool wrongBefore) override
    {
        asked.append({folder, wrongBefore});
        if (!answers.isEmpty())
            fireAndForget(m_state.unlock(folder, answers.takeFirst(), false));
    }
    QStringList dropped;
    QStringList droppedInto; ///< "" for the folder shown
    QList<std::pair<QString, bool>> asked; ///< folder, and whether the last password was wrong
    QStringList answers; ///< what the user types, one per question
};

// Maps the items to their names in the same order, so listings compare as plain string lists. An
// empty input gives an empty list.
QStringList names(const QList<FileItem> &items)
{
    QStringList list;
    for (const FileItem &item : items)
        list << item.name();
    return list;
}

} // namespace

// One test server and one temporary home are shared by every test. Each test signs in its own
// AppState, but files and metadata added by one test stay on disk and on the server for the tests
// that follow.
class TstHomePage : public QObject
{
    Q_OBJECT

private:
    // Holds the served tree under files/, the redirected app data, the preference file, the
    // per-user config and the thumbnail caches. All of it is removed together with the test
    // object.
    QTemporaryDir m_home;
    AlistTestServer m_server;
    // Shared by every AppState these tests create, so settings and window memory carry over from
    // one test to the next.
    std::shared_ptr<PreferenceStore> m_prefs;

    // The path is relative to the served files/ folder. A failed QVERIFY here only returns from
    // this helper; the calling test records the failure and keeps going.
    void write(const QString &relative, const QByteArray &content)
    {
        QVERIFY(qovtest::writeFile(m_home.filePath(QStringLiteral("files/") + relative), content));
    }
    void picture(const QString &relative, QColor color)
    {
        QVERIFY(qovtest::writePicture(m_home.filePath(QStringLiteral("files/") + relative), color));
    }
    // Gives each test a fresh admin session, so history, selection and query start empty. Only the
    // preference store is shared.
    std::unique_ptr<AppState> loggedIn() { return qovtest::signedInAsAdmin(m_home, m_server, m_prefs); }
    static void openAndWait(AppState &state, const QString &path) { QVERIFY(qovtest::openAndWait(state, path)); }
    // Takes the centre of the row's column-0 rectangle and moves it 100 px to the right. In the
    // docs listing, row 4 is d.txt.
    static QPoint rowCentre(QListView *view, int row)
    {
        return view->visualRect(view->model()->index(row, 0)).center() + QPoint(100, 0);
    }

private slots:
    // The environment is redirected before any store is created, and the files are written before
    // the storage is added and the server starts. The settings and window-memory stores are set up
    // once here, and the window memory is detached again in cleanupTestCase.
    void initTestCase()
    {
        // Points the per-user data directories into the temporary home so the run does not touch
        // the real profile.
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        qputenv("LOCALAPPDATA", m_home.filePath(QStringLiteral("local")).toUtf8());
        // The five files hold 1 to 5 bytes. Their total, 15 B, is what the status bar must show
        // for docs.
        write(QStringLiteral("docs/a.txt"), "a");
        write(QStringLiteral("docs/b.txt"), "bb");
        write(QStringLiteral("docs/c.txt"), "ccc");
        write(QStringLiteral("docs/d.txt"), "dddd");
        write(QStringLiteral("docs/e.txt"), "eeeee");
        // The sub folder makes docs list six entries: one folder and five files. The empty folder
        // is used for the empty-state check.
        QDir().mkpath(m_home.filePath(QStringLiteral("files/docs/sub")));
        QDir().mkpath(m_home.filePath(QStringLiteral("files/empty")));
        // Makes twelve pictures, p00 to p11; arg(i, 2, 10, '0') pads to two digits. The hues step
        // 30 degrees apart, and the thumbnail test expects exactly twelve requests for them.
        for (int i = 0; i < 12; ++i)
            picture(QStringLiteral("pics/p%1.png").arg(i, 2, 10, QLatin1Char('0')), QColor::fromHsv(i * 30, 200, 200));
        StorageOptions options;
        // Thumbnails are switched on for this storage so the pictures come with thumbnail URLs.
        options.thumbnails = true;
        m_server.addStorage(QStringLiteral("/files"), m_home.filePath(QStringLiteral("files")), options);
        m_server.addUser(makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
        QVERIFY(m_server.start());
        m_prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("prefs.ini")));
        // waitFor blocks on each coroutine in turn, so the settings store exists before the window
        // memory is initialised on the same preferences.
        QCoro::waitFor(SettingsStore::create(m_prefs));
        QCoro::waitFor(WindowMemoryStore::init(m_prefs));
    }
    // Detaches the global window memory so nothing writes to the preferences after the last test.
    void cleanupTestCase() { WindowMemoryStore::detach(); }

    void historyButtonsAndStatusBar()
    {
        auto state = loggedIn();
        HomePage page(*state, QovTheme::light());
        page.resize(1200, 800);
        page.show();
        TopBar *top = page.browser()->topBar();
        StatusBar *status = page.browser()->statusBar();
        // A fresh session has no history, so only refresh is usable.
        QVERIFY(!top->backButton()->isEnabled());
        QVERIFY(!top->forwardButton()->isEnabled());
        QVERIFY(top->refreshButton()->isEnabled());

        openAndWait(*state, QStringLiteral("/files"));
        openAndWait(*state, QStringLiteral("/files/docs"));
        // Two opens give one step back and nothing to go forward to.
        QVERIFY(top->backButton()->isEnabled());
        QVERIFY(!top->forwardButton()->isEnabled());
        // 6 items are sub plus five files. The 15 B is 1+2+3+4+5; the folder adds nothing to the
        // total.
        QCOMPARE(status->leftText(), QStringLiteral("6 项 · 1 个文件夹 · 5 个文件"));
        QCOMPARE(status->rightText(), QStringLiteral("共 15 B"));

        // Going back to /files, the first entry, turns back off and forward on.
        QTest::mouseClick(top->backButton(), Qt::LeftButton);
        QTRY_COMPARE(state->currentPath(), QStringLiteral("/files"));
        QTRY_VERIFY(!state->loading());
        QVERIFY(!top->backButton()->isEnabled());
        QVERIFY(top->forwardButton()->isEnabled());

        // Typing searches after the pause; the total size is not shown meanwhile.
        openAndWait(*state, QStringLiteral("/files/docs"));
        // Delays the next listing request by 800 ms, once only, so the "searching" text stays up
        // long enough for QTRY to see it. Later listings run at full speed.
        m_server.addFault(Fault::latency(800).on(QString(), QStringLiteral("^/api/fs/list$")).times(1));
        QTest::keyClicks(top->searchBox(), QStringLiteral(".txt"));
        // The query is stored at once while typing, even though the search itself waits for the
        // pause.
        QCOMPARE(state->query(), QStringLiteral(".txt"));
        QVERIFY(top->clearButton()->isVisibleTo(top));
        QTRY_COMPARE(status->leftText(), QStringLiteral("正在搜索…"));
        // All five .txt files match and sub does not. While results are shown, the size total on
        // the right stays blank.
        QTRY_COMPARE(status->leftText(), QStringLiteral("找到 5 个结果（逐个文件夹查找）· 点击可跳转到所在目录"));
        QCOMPARE(status->rightText(), QString());
        // The clear button empties both the state's query and the box.
        QTest::mouseClick(top->clearButton(), Qt::LeftButton);
        QVERIFY(state->query().isEmpty());
        QCOMPARE(top->searchBox()->text(), QString());
    }

    void pointerRules()
    {
        auto state = loggedIn();
        auto actions = std::make_unique<RecordingActions>(*state);
        RecordingActions *recorded = actions.get();
        HomePage page(*state, QovTheme::light(), std::move(actions));
        page.resize(1200, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        openAndWait(*state, QStringLiteral("/files/docs"));
        QListView *list = page.browser()->table()->listView();
        // Folders come first, then names ascending. The row numbers below rely on this: 0 is sub,
        // 1 is a.txt, and so on up to 5, e.txt.
        QCOMPARE(names(state->displayItems()), (QStringList{"sub", "a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));

        // Three selected: a single tap on another row selects it, once the double-click time passed.
        for (int row : {1, 2, 3})
            state->toggleSelect(state->displayItems().at(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 4));
        // Right after the click, d.txt is not selected yet; the tap is held back for the
        // double-click interval. QTRY then waits for it to land.
        QCOMPARE(state->selected().size(), 3); // not yet: a second tap may follow
        QTRY_COMPARE(state->selected().size(), 4);
        QVERIFY(state->isSelected(QStringLiteral("d.txt")));
        QVERIFY(recorded->opened.isEmpty());

        // The right button asks for the menu and leaves the selection as it is.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowCentre(list, 5));
        QCOMPARE(recorded->menus, QStringList{"e.txt"});
        QCOMPARE(state->selected().size(), 4);

        // A double tap opens, whatever is selected, and does not also toggle.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 5));
        // Waits past the interval so any held-back single tap would already have fired before the
        // asserts.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QCOMPARE(recorded->opened, QStringList{"e.txt"});
        QCOMPARE(state->selected().size(), 4);

        // The check box toggles at once.
        const QRect check = FileColumns::in(list->visualRect(list->model()->index(1, 0))).check;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, check.center());
        QVERIFY(!state->isSelected(QStringLiteral("a.txt")));

        // Held for half a second, then moved: the row is dragged, faded while it goes; out of the
        // window it goes to the desktop.
        state->clearSelection();
        FileListModel *model = page.browser()->table()->model();
        const QPoint from = rowCentre(list, 2);
        // Presses on row 2, b.txt.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        // Built by hand so the move carries the left button in its held buttons. The button that
        // changed is NoButton, as for any move.
        QMouseEvent early(QEvent::MouseMove, from + QPoint(30, 0), list->viewport()->mapToGlobal(from + QPoint(30, 0)),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &early);
        QVERIFY(recorded->dragged.isEmpty()); // moved too soon: no drag
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(30, 0));
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(recorded->opened.size() == 1); // nor a tap
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        // Holding kHoldMs plus 50 ms before moving is what turns the move into a drag.
        QTest::qWait(FilePointer::kHoldMs + 50);
        QMouseEvent move(QEvent::MouseMove, from + QPoint(30, 0), list->viewport()->mapToGlobal(from + QPoint(30, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        // While the drag stays inside the window, the model marks row 2 as the one being dragged.
        QCOMPARE(model->draggingRow(), 2);
        QVERIFY(recorded->dragged.isEmpty()); // still inside the window
        // A point 40 px past the page's right edge, in global coordinates, then mapped back to the
        // viewport for the event's local position.
        const QPoint outside = page.mapToGlobal(QPoint(page.width() + 40, 10));
        QMouseEvent away(QEvent::MouseMove, list->viewport()->mapFromGlobal(outside), outside, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &away);
        // Leaving the window hands b.txt to the drag-out action and clears the dragging mark.
        QCOMPARE(recorded->dragged, QStringList{"b.txt"});
        QCOMPARE(model->draggingRow(), -1);
        // Releasing after the drag went out leaves the mark cleared and opens nothing, as the
        // later count of 1 shows.
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(30, 0));
        QCOMPARE(model->draggingRow(), -1);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QCOMPARE(recorded->opened.size(), 1);

        // The heads sort: another column ascending, the same one flips.
        FileTableHeader *header = page.browser()->table()->header();
        // Switching from Name to Size sorts ascending; a second click on the same head flips it to
        // descending.
        QTest::mouseClick(header, Qt::LeftButton, {}, header->headRect(SortField::Size).center());
        QCOMPARE(state->sortField(), SortField::Size);
        QCOMPARE(state->sortDir(), SortDir::Asc);
        QTest::mouseClick(header, Qt::LeftButton, {}, header->headRect(SortField::Size).center());
        QCOMPARE(state->sortDir(), SortDir::Desc);
        // Descending by size still keeps the folder first, then the largest file, e.txt at 5 B.
        QCOMPARE(names(state->displayItems()).mid(0, 2), (QStringList{"sub", "e.txt"}));
        // Puts name order back so the description checks below see Name as the sorted column.
        state->sortBy(SortField::Name);

        // A screen reader sees the painted header as the select-all box and four heads, each
        // with its sort state, and can press them as a click does.
        QAccessibleInterface *heads = QAccessible::queryAccessibleInterface(header);
        QVERIFY(heads);
        // Five children: the select-all box plus four heads.
        QCOMPARE(heads->childCount(), 5);
        QStringList read;
        for (int i = 0; i < heads->childCount(); ++i)
            read << heads->child(i)->text(QAccessible::Name);
        QCOMPARE(read, (QStringList{"全选", "文件名", "大小", "类型", "修改时间"}));
        QCOMPARE(heads->child(0)->role(), QAccessible::CheckBox);
        QCOMPARE(heads->child(1)->role(), QAccessible::ColumnHeader);
        // Name is sorted ascending, so its description offers descending. Modified, not sorted,
        // just offers sorting.
        QCOMPARE(heads->child(1)->text(QAccessible::Description), QStringLiteral("已按此列升序排列，按下改为降序"));
        QCOMPARE(heads->child(4)->text(QAccessible::Description), QStringLiteral("按此列排序"));
        // childAt takes screen coordinates. The centre of the Type head maps to child 3.
        QCOMPARE(heads->childAt(header->mapToGlobal(header->headRect(SortField::Type).center()).x(),
                                header->mapToGlobal(header->headRect(SortField::Type).center()).y()),
                 heads->child(3));
        // The press action sorts like a click: another column, so Modified ascending, and its
        // description then offers descending.
        heads->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(state->sortField(), SortField::Modified);
        QCOMPARE(heads->child(4)->text(QAccessible::Description), QStringLiteral("已按此列升序排列，按下改为降序"));
        state->sortBy(SortField::Name);
        // With nothing selected the box is unchecked; toggling it selects everything and checks
        // it.
        QVERIFY(!heads->child(0)->state().checked);
        heads->child(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(state->allSelected());
        QVERIFY(heads->child(0)->state().checked);
        state->clearSelection();

        // With nothing selected a single tap opens: a folder navigates.
        state->clearSelection();
        // Row 0 is sub. With an empty selection a single tap opens it, after the held-back tap
        // delay.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
        QTRY_COMPARE(state->currentPath(), QStringLiteral("/files/docs/sub"));
        QTRY_VERIFY(!state->loading());

        // An empty folder: the empty state, and a select-all box that ignores taps.
        openAndWait(*state, QStringLiteral("/files/empty"));
        FileTable *table = page.browser()->table();
        QVERIFY(table->showingEmptyState());
        QVERIFY(!table->header()->selectAllEnabled());
        // Clicking the disabled select-all box must leave the selection empty.
        QTest::mouseClick(table->header(), Qt::LeftButton, {}, table->header()->selectAllRect().center());
        QVERIFY(state->selected().isEmpty());
    }

    void searchResultOpensItsFolderAndGridKeepsTheHeader()
    {
        auto state = loggedIn();
        // Grid mode is set before the page is built, so the grid is the first view shown.
        state->setViewMode(ViewMode::Grid); // the list view is never laid out
        HomePage page(*state, QovTheme::light());
        page.resize(1200, 800);
        page.show();
        openAndWait(*state, QStringLiteral("/files"));
        FileTable *table = page.browser()->table();
        QCOMPARE(table->currentView(), table->gridView());
        QVERIFY(table->header()->isVisible());
        // The heads stand over the whole width, in their order, not squeezed to the left.
        FileTableHeader *header = table->header();
        // Modified reaches past three quarters of the width. QRect::right() is inclusive, so the
        // second check means Name ends no later than the column where Size starts.
        QVERIFY(header->headRect(SortField::Modified).right() > header->width() * 3 / 4);
        QVERIFY(header->headRect(SortField::Name).right() < header->headRect(SortField::Size).left() + 1);
        // Sets the query and runs the search directly, skipping the typing pause.
        state->setQuery(QStringLiteral("c.txt"));
        QCoro::waitFor(state->runSearch(QStringLiteral("c.txt")));
        // Search results are named by their full path.
        QCOMPARE(names(state->displayItems()), QStringList{"/files/docs/c.txt"});
        QListView *grid = table->gridView();
        // Double-clicking a result goes to its containing folder and drops the query.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QTRY_COMPARE(state->currentPath(), QStringLiteral("/files/docs"));
        QVERIFY(state->query().isEmpty());
        QTRY_VERIFY(!state->loading());
        // Switches back to the list view before the test ends.
        state->setViewMode(ViewMode::List);
    }

    void aLockedFolderAsksOncePerRefusal()
    {
        // The server serves the folder straight from disk, so a file written now is listed without
        // a restart.
        write(QStringLiteral("locked/inside.txt"), "i");
        // Puts a password on /files/locked.
        m_server.setMeta(MetaSpec{.path = QStringLiteral("/files/locked"), .password = QStringLiteral("pw")});
        // Dora is rooted at /files, so the locked folder is /locked from her side.
        UserSpec dora = makeUser(QStringLiteral("dora"), QStringLiteral("dora123"), QStringLiteral("/files"));
        dora.permission = 0x3F8; // asked for folder passwords
        m_server.addUser(dora);
        // Gives dora her own config file so the admin's saved login is left alone.
        auto state = std::make_unique<AppState>(ConfigStore(m_home.filePath(QStringLiteral("dora.json"))), m_prefs);
        QCoro::waitFor(state->login({m_server.url(), QStringLiteral("dora"), QStringLiteral("dora123")}));
        auto actions = std::make_unique<RecordingActions>(*state);
        RecordingActions *recorded = actions.get();
        // The first answer is wrong and the second is right.
        recorded->answers = {QStringLiteral("nope"), QStringLiteral("pw")};
        HomePage page(*state, QovTheme::light(), std::move(actions));
        page.resize(1200, 800);
        page.show();
        openAndWait(*state, QStringLiteral("/locked"));
        // Asked, refused, asked again with the word that it was wrong, then opened.
        QTRY_COMPARE(names(state->items()), QStringList{"inside.txt"});
        // Exactly two questions: the first without the wrong flag, the second after "nope" was
        // refused, with it.
        QCOMPARE(recorded->asked, (QList<std::pair<QString, bool>>{{"/locked", false}, {"/locked", true}}));
        // Once unlocked, no error bar stays behind.
        QVERIFY(!page.browser()->errorBar()->isVisible());
        // Listings that change nothing about the lock ask nothing.
        QCoro::waitFor(state->refresh());
        QCOMPARE(recorded->asked.size(), 2);
    }

    void thePasswordQuestion()
    {
        // false marks a first question, so no "wrong password" label is built.
        FolderPasswordDialog first(QStringLiteral("/资料"), false, QovTheme::light());
        QCOMPARE(first.heading()->text(), QStringLiteral("“/资料” 需要密码"));
        QVERIFY(!first.findChild<QLabel *>(QStringLiteral("qovPasswordWrong")));
        QCOMPARE(first.field()->echoMode(), QLineEdit::Password);
        // Enter on an empty field asks on; a password (spaces and all) is the answer.
        QTest::keyClick(first.field(), Qt::Key_Return);
        QVERIFY(!first.answer());
        // The spaces are kept as typed, not trimmed, and the remember box travels with the answer.
        QTest::keyClicks(first.field(), QStringLiteral(" pw "));
        first.rememberBox()->setChecked(true);
        QTest::keyClick(first.field(), Qt::Key_Return);
        QVERIFY(first.answer());
        QCOMPARE(first.answer()->password, QStringLiteral(" pw "));
        QVERIFY(first.answer()->remember);

        // A repeat question shows the "wrong password" label.
        FolderPasswordDialog again(QStringLiteral("/资料"), true, QovTheme::darkTheme());
        QVERIFY(again.findChild<QLabel *>(QStringLiteral("qovPasswordWrong")));
        // Cancel leaves no answer.
        again.button(QStringLiteral("取消"))->click();
        QVERIFY(!again.answer());
    }

    void theFolderNotesAndTheVirtualRoot()
    {
        write(QStringLiteral("noted/a.txt"), "a");
        // Gives /files/noted a Markdown readme with a link and an HTML header.
        m_server.setMeta(MetaSpec{.path = QStringLiteral("/files/noted"),
                                  .readme = QStringLiteral("# 说明\n\n见 [网站](https://example.com)"),
                                  .header = QStringLiteral("<b>只读</b>目录")});
        // Adds a second storage at /more, served from docs, so the root holds two storages.
        m_server.addStorage(QStringLiteral("/more"), m_home.filePath(QStringLiteral("files/docs")));
        auto state = loggedIn();
        HomePage page(*state, QovTheme::darkTheme());
        page.resize(1200, 800);
        page.show();
        FileBrowser *browser = page.browser();
        openAndWait(*state, QStringLiteral("/files/noted"));
        QTRY_VERIFY(browser->folderReadme()->isVisible());
        // The Markdown is rendered, so the plain text shows the link's words without its URL.
        QVERIFY(browser->folderReadme()->view()->toPlainText().contains(QStringLiteral("见 网站")));
        QVERIFY(browser->folderHeader()->isVisible());
        // The header's HTML is rendered; its plain text loses the bold tag.
        QCOMPARE(browser->folderHeader()->view()->toPlainText(), QStringLiteral("只读目录"));
        // Folding holds from folder to folder; a folder without notes shows none.
        QTest::mouseClick(browser->folderReadme()->toggle(), Qt::LeftButton);
        QVERIFY(!browser->folderReadme()->view()->isVisible());
        openAndWait(*state, QStringLiteral("/files"));
        QVERIFY(!browser->folderReadme()->isVisible());
        QVERIFY(!browser->folderHeader()->isVisible());
        openAndWait(*state, QStringLiteral("/files/noted"));
        QVERIFY(browser->folderReadme()->isVisible());
        QVERIFY(browser->folderReadme()->folded());
        // Unfolds the readme again.
        browser->folderReadme()->setFolded(false);

        // Above the storages the makers of new items are off and say why; the keys say it too.
        openAndWait(*state, QStringLiteral("/"));
        const QList<QPushButton *> buttons = browser->toolBar()->actionBar()->findChildren<QPushButton *>();
        // Picks the first push button in the action bar whose label matches the given text.
        const auto maker = [&buttons](const QString &text) {
            return *std::find_if(buttons.cbegin(), buttons.cend(),
                                 [&text](QPushButton *b) { return b->text() == text; });
        };
        // The upload, upload-folder and new-folder buttons are all disabled at the root, and each
        // says why in its tooltip.
        for (const QString &text :
             {QStringLiteral("上传"), QStringLiteral("上传文件夹"), QStringLiteral("新建文件夹")}) {
            QVERIFY2(!maker(text)->isEnabled(), qPrintable(text));
            QCOMPARE(maker(text)->toolTip(), VirtualLevel::reason());
        }
        // Called directly, newFolder opens no dialog; the reason appears as a notice instead.
        page.actions().newFolder();
        QVERIFY(!qApp->activeModalWidget());
        QCOMPARE(FeedbackOverlay::of(&page)->message(), VirtualLevel::reason());
        // Files dropped here are not sent off to fail with the server's "storage not found".
        const QString dropped = m_home.filePath(QStringLiteral("to-the-root.txt"));
        QVERIFY(qovtest::writeFile(dropped, "r"));
        // Empties the notice first so the next check sees only what the drop itself shows.
        FeedbackOverlay::of(&page)->show(QString(), {});
        // With no target folder the drop goes to the folder shown, here the root. It is refused
        // with the same reason, and no transfer task is queued.
        page.actions().onDropUpload({dropped}, std::nullopt);
        QCOMPARE(FeedbackOverlay::of(&page)->message(), VirtualLevel::reason());
        QCOMPARE(state->transferManager()->tasks().size(), 0);
        // Inside a storage the makers come back on and the tooltip is cleared.
        openAndWait(*state, QStringLiteral("/files"));
        QVERIFY(maker(QStringLiteral("新建文件夹"))->isEnabled());
        QVERIFY(maker(QStringLiteral("上传"))->toolTip().isEmpty());
    }

    void dropsReachTheActionsAlsoInTheSettings()
    {
        auto state = loggedIn();
        const QString local = m_home.filePath(QStringLiteral("dropped.txt"));
        // Opening for writing creates an empty file; the temporary QFile closes at the end of the
        // statement.
        QFile(local).open(QIODevice::WriteOnly);
        {
            auto actions = std::make_unique<RecordingActions>(*state);
            RecordingActions *recorded = actions.get();
            HomePage page(*state, QovTheme::light(), std::move(actions));
            page.show();
            // In the settings the drop zone refuses drops, yet the coordinator still passes them
            // on to the actions.
            state->goSection(HomeSection::Settings);
            QVERIFY(!page.dropZone()->acceptDrops());
            DropCoordinator::instance().handle({local});
            QCOMPARE(recorded->dropped, QStringList{local});
            state->goSection(HomeSection::Files);

            // In the file list, files dropped on a folder row go into that folder; anywhere else
            // (or where the host does not say) into the folder shown.
            page.resize(1200, 800);
            openAndWait(*state, QStringLiteral("/files/docs"));
            QListView *list = page.browser()->table()->listView();
            QTRY_VERIFY(list->isVisible());
            // The positions are given in the page's coordinates: row 0 is the sub folder and row 1
            // is a.txt.
            const QPoint onSub = list->viewport()->mapTo(&page, rowCentre(list, 0));
            const QPoint onFile = list->viewport()->mapTo(&page, rowCentre(list, 1));
            DropCoordinator::instance().handle({local}, onSub);
            DropCoordinator::instance().handle({local}, onFile);
            DropCoordinator::instance().handle({local});
            // Four entries: the settings drop, sub, a file row that falls back to the folder
            // shown, and a drop with no position, which also falls back.
            QCOMPARE(recorded->droppedInto, (QStringList{"", "/files/docs/sub", "", ""}));
        }
        // The page is gone: the coordinator must not call into it any more.
        QVERIFY(!DropCoordinator::instance().hasOnDrop());
    }

    void shortcuts_data()
    {
        // Each row runs the whole test with focus either in the search box or in a field of a
        // child dialog that is shown.
        QTest::addColumn<bool>("inDialog");
        QTest::newRow("focus in the search box") << false;
        QTest::newRow("a dialog open") << true;
    }
    void shortcuts()
    {
        QFETCH(bool, inDialog);
        auto state = loggedIn();
        HomePage page(*state, QovTheme::light());
        page.resize(1200, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Waits until the page reports its shortcuts installed before sending any keys.
        QTRY_VERIFY(page.shortcuts()->installed());
        openAndWait(*state, QStringLiteral("/files"));
        openAndWait(*state, QStringLiteral("/files/docs"));
        QLineEdit *search = page.browser()->topBar()->searchBox();
        // The dialog is built in both rows but shown only in the dialog row.
        QDialog dialog(&page);
        auto *field = new QLineEdit(&dialog);
        QWidget *target = search;
        if (inDialog) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            target = field;
        }
        target->setFocus();

        // Alt+Left and Alt+Right still move through history while a line edit has focus.
        QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(state->currentPath(), QStringLiteral("/files"));
        QTRY_VERIFY(!state->loading());
        QTest::keyClick(target, Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(state->currentPath(), QStringLiteral("/files/docs"));
        QTRY_VERIFY(!state->loading());

        // Clears the log so the Alt+R refresh is counted on its own: one request, and no 'r' typed
        // into the focused field.
        m_server.clearRequests();
        QTest::keyClick(target, Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(!state->loading());
        QCOMPARE(m_server.requests().size(), 1);
        QVERIFY(!qobject_cast<QLineEdit *>(target)->text().contains(u'r'));

        // Esc in the files leaves the key to the focused control; elsewhere it returns to them.
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(state->section(), HomeSection::Files);
        state->goSection(HomeSection::Settings);
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(state->section(), HomeSection::Files);

        // Ctrl+F from the list moves focus to the search box. It is checked only when no dialog is
        // shown.
        if (!inDialog) {
            page.browser()->table()->listView()->setFocus();
            QTest::keyClick(page.browser()->table()->listView(), Qt::Key_F, Qt::ControlModifier);
            QTRY_VERIFY(search->hasFocus());
        }
        // A page that is gone listens no more.
        page.hide();
        QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
        QTest::qWait(50);
        QCOMPARE(state->currentPath(), QStringLiteral("/files/docs"));
    }

    void railBadgesSectionsAndNotices()
    {
        auto state = loggedIn();
        HomePage page(*state, QovTheme::light());
        page.resize(1200, 800);
        page.show();
        SideNav *rail = page.sideNav();
        // Both badges start at zero.
        QCOMPARE(rail->button(HomeSection::Transfer)->badge(), 0);
        QCOMPARE(rail->button(HomeSection::Trash)->badge(), 0);

        QList<TrashEntry> trash;
        for (int i = 0; i < 100; ++i)
            trash.append(TrashEntry{QStringLiteral("/files/%1").arg(i), QString::number(i), 1, false, 1, std::nullopt});
        // Saving the index alone does not update the trash badge; it changes after notify() below.
        state->trashService()->saveIndex(trash);
        state->transferManager()->enqueueDownload({{QStringLiteral("a.txt"), 1}, {QStringLiteral("b.txt"), 2}},
                                                  QStringLiteral("/files/docs"), m_home.filePath(QStringLiteral("dl")));
        // Pausing keeps both downloads queued, so the transfer badge reads 2.
        state->transferManager()->pauseAll();
        QTRY_COMPARE(rail->button(HomeSection::Transfer)->badge(), 2); // the queue notifies the rail
        state->notify();
        QCOMPARE(rail->button(HomeSection::Trash)->badge(), 100);
        // Counts above 99 show as "99+", and zero shows no text.
        QCOMPARE(RailButton::badgeText(100), QStringLiteral("99+"));
        QCOMPARE(RailButton::badgeText(99), QStringLiteral("99"));
        QCOMPARE(RailButton::badgeText(0), QString());
        // Cancels the queued downloads so the transfer manager is left empty.
        state->transferManager()->cancelAll();

        // Drops are taken on a type page too (each section's page and the rail: tst_home_sections;
        // none on the settings: dropsReachTheActionsAlsoInTheSettings).
        state->goSection(HomeSection::Pictures);
        // A type page such as Pictures accepts drops.
        QVERIFY(page.dropZone()->acceptDrops());
        state->goSection(HomeSection::Files);
        // In the Files section, the section page is the browser itself.
        QCOMPARE(page.sectionPage(), page.browser());

        // A notice replaces the one shown; a page that is not shown shows none.
        page.toast(QStringLiteral("一"));
        // The second notice replaces the first, and the page keeps a single overlay.
        page.toast(QStringLiteral("二"));
        FeedbackOverlay *overlay = FeedbackOverlay::of(&page);
        QCOMPARE(overlay->message(), QStringLiteral("二"));
        QCOMPARE(page.findChildren<FeedbackOverlay *>().size(), 1);
        // On a hidden page a toast shows nothing, and the earlier message is gone too.
        page.hide();
        page.toast(QStringLiteral("三"));
        QCOMPARE(overlay->message(), QString());

        // Without a session the transfer and trash items answer with a snack bar.
        QCoro::waitFor(state->logout());
        SideNav lonely(*state, ViewColors::of(QovTheme::light()), {});
        lonely.show();
        QTest::mouseClick(lonely.button(HomeSection::Transfer), Qt::LeftButton);
        QCOMPARE(FeedbackOverlay::of(&lonely)->message(), QStringLiteral("传输模块尚未就绪，请重新登录"));
        QTest::mouseClick(lonely.button(HomeSection::Trash), Qt::LeftButton);
        QCOMPARE(FeedbackOverlay::of(&lonely)->message(), QStringLiteral("回收站尚未就绪，请重新登录"));
        QCOMPARE(state->section(), HomeSection::Files);
        // Without a session the transfer page is a placeholder that says so.
        auto *transfer = qobject_cast<SectionPlaceholder *>(
            createSectionPage(HomeSection::Transfer, *state, QovTheme::light(), &lonely));
        QVERIFY(transfer);
        QCOMPARE(transfer->text(), QStringLiteral("传输模块尚未就绪"));
    }

    void thumbnailsFewAtATimeCachedOnDiskAndSwitchable()
    {
        // The cache directory is named after this test function.
        const QString cache = m_home.filePath(QStringLiteral("thumbs-%1").arg(QTest::currentTestFunction()));
        auto state = loggedIn();
        // Grid view, so the pictures are drawn with thumbnails.
        state->setViewMode(ViewMode::Grid);
        int firstRequests = 0;
        {
            // First run on an empty cache: one network request per picture, twelve in all, with no
            // more than kMaxInFlight running at any one time.
            ThumbnailLoader loader(cache);
            FileTable table(*state, QovTheme::light(), {}, &loader);
            // With no HomePage here, the table is synced to state changes by hand.
            connect(state.get(), &AppState::changed, &table, &FileTable::sync);
            table.resize(1000, 700);
            table.show();
            openAndWait(*state, QStringLiteral("/files/pics"));
            QTRY_VERIFY(loader.networkRequests() > 0);
            QTRY_VERIFY(loader.inFlight() == 0 && loader.waiting() == 0);
            QVERIFY(loader.maxSeenInFlight() <= ThumbnailLoader::kMaxInFlight);
            firstRequests = loader.networkRequests();
            QCOMPARE(firstRequests, 12);
        }
        // The same folder in a new run: from the disk, without the network.
        {
            m_server.clearRequests();
            ThumbnailLoader loader(cache);
            FileTable table(*state, QovTheme::light(), {}, &loader);
            table.resize(1000, 700);
            table.show();
            table.gridView()->viewport()->repaint();
            QTRY_VERIFY(loader.inFlight() == 0 && loader.waiting() == 0);
            QCOMPARE(loader.networkRequests(), 0);
            // A bool added to an int counts as 0 or 1, so this is the number of paths starting
            // with /d/.
            const auto thumbRequests = [this] {
                int count = 0;
                for (const RecordedRequest &request : m_server.requests())
                    count += request.path.startsWith(QStringLiteral("/d/"));
                return count;
            };
            QCOMPARE(thumbRequests(), 0);

            // A folder never gets one, even with a thumb URL.
            FileViewContext context;
            context.thumbnails = &loader;
            context.thumbUrl = [](const FileItem &item) -> std::optional<QString> {
                return item.thumb();
            };
            const FileItem folder(QStringLiteral("dir"), 0, true, {}, {}, QStringLiteral("http://127.0.0.1:1/x"), {});
            QVERIFY(context.thumbnailFor(folder, QSize(40, 40), 1).isNull());
            QCOMPARE(loader.waiting() + loader.inFlight(), 0);
        }
        // Slow thumbnails of a folder that is left: dropped, not waited for.
        {
            // Delays every /d/ request by 3000 ms until clearFaults, since no count is given.
            m_server.addFault(Fault::latency(3000).on(QString(), QStringLiteral("^/d/")));
            state->setViewMode(ViewMode::List);
            ThumbnailLoader loader(m_home.filePath(QStringLiteral("thumbs-slow")));
            FileTable table(*state, QovTheme::light(), {}, &loader);
            connect(state.get(), &AppState::changed, &table, &FileTable::sync);
            // With only a few rows visible, fewer than twelve thumbnails are asked for.
            table.resize(800, 250); // three rows or so on screen
            table.show();
            table.listView()->viewport()->repaint();
            QTRY_VERIFY(loader.inFlight() > 0);
            QVERIFY(loader.inFlight() + loader.waiting() < 12);
            // Leaving the folder must drop the pending thumbnails within 1000 ms, well before the
            // 3000 ms delay ends.
            openAndWait(*state, QStringLiteral("/files/docs"));
            QTRY_COMPARE_WITH_TIMEOUT(loader.inFlight() + loader.waiting(), 0, 1000);
            // Removes the delay and returns to the pictures.
            m_server.clearFaults();
            openAndWait(*state, QStringLiteral("/files/pics"));
            state->setViewMode(ViewMode::Grid);
        }
        // Switched off: see the settings' switch taking effect (tst_home_sections).
        state->setViewMode(ViewMode::List);
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TstHomePage)
#include "tst_home_page.moc"
