// The home page's actions driven through a real page and AppState logged into the test server:
// opening, the context menu and its questions, downloads, uploads, drops and dragging out. Only
// the host's drag export is replaced (the test binary exports its own qov_start_drag_out).

#include "alist_test_server.h"
#include "test_users.h"

#include "state/app_state.h"
#include "storage/settings_store.h"
#include "storage/window_memory.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/dialogs/file_info_dialogs.h"
#include "ui/dialogs/full_preview_dialog.h"
#include "ui/dialogs/offline_download_dialog.h"
#include "ui/dialogs/target_dialog.h"
#include "ui/dialogs/text_prompt_dialog.h"
#include "ui/pages/home_actions.h"
#include "ui/pages/home_bars.h"
#include "ui/pages/home_page.h"
#include "ui/previews/image_canvas.h"
#include "ui/previews/image_viewer.h"
#include "ui/previews/text_preview.h"
#include "ui/video/video_screen.h"
#include "ui/widgets/feedback_overlay.h"
#include "ui/widgets/item_context_menu.h"
#include "utils/local_paths.h"
#include "dialog_watch.h"
#include "screen_fixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QListWidget>
#include <QtTest>

#include <cstdint>

using namespace qovtest;

namespace {

/// What the host's drag export was handed, and what it answers.
QStringList g_draggedPaths;
// Counts calls into the drag hook; init resets it so each test compares only against the calls it
// caused.
int g_dragCalls = 0;
// What the hook hands back; the tests treat zero as an accepted drag and set a failure code for
// one call to make it refuse, resetting it afterwards.
std::int32_t g_dragAnswer = 0;

} // namespace

// Reads its argument as a JSON array of strings; a document that is not an array gives an empty
// list, since QJsonDocument::array() is empty for anything else.
extern "C" Q_DECL_EXPORT std::int32_t qov_start_drag_out(const char *json)
{
    ++g_dragCalls;
    // Cleared on each call so the list holds only the latest drag's paths, not an accumulation
    // across calls.
    g_draggedPaths.clear();
    for (const QJsonValue &value : QJsonDocument::fromJson(json).array())
        g_draggedPaths << value.toString();
    return g_dragAnswer;
}

namespace {

// Keeps the list order; for search results the names are full paths such as /mix/notes.txt, which
// the assertions compare against.
QStringList names(const QList<FileItem> &items)
{
    QStringList list;
    for (const FileItem &item : items)
        list << item.name();
    return list;
}

// Returns the first visible full preview among top-level windows, or null when none is shown, so a
// test can assert that a tap opened no preview.
FullPreviewDialog *shownPreview()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<FullPreviewDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void closePreviews()
{
    // Repeats until no visible preview remains, relying on close hiding each dialog so the next
    // lookup finds another or none.
    while (FullPreviewDialog *dialog = shownPreview())
        dialog->close();
}

// Gathers every label under the widget in findChildren order; callers join them with '|' and
// search the result, so a question is matched wherever it sits.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// Reads the message only while the overlay is visible, so a tip that has already gone away reads
// as an empty string instead of a stale message.
QString feedback(QWidget *page)
{
    FeedbackOverlay *overlay = FeedbackOverlay::of(page);
    return overlay->isVisible() ? overlay->message() : QString();
}

} // namespace

class TstHomeActions : public QObject
{
    Q_OBJECT

private:
    // Root of everything the suite writes: files/ is the served storage, local/ holds download and
    // upload folders, and the per-test config files and prefs.ini also live here.
    QTemporaryDir m_home;
    // One server for the whole suite, started in initTestCase; faults added by a test stay until
    // they run out or clearFaults is called.
    AlistTestServer m_server;
    // Shared by every AppState the tests build and by the settings and window-memory stores set up
    // once in initTestCase.
    std::shared_ptr<PreferenceStore> m_prefs;

    // Maps a remote path relative to the admin's root onto disk, e.g. local("mix/a.png") is
    // <home>/files/mix/a.png, which the page lists under /mix.
    QString local(const QString &relative) const { return m_home.filePath(QStringLiteral("files/") + relative); }
    void write(const QString &relative, const QByteArray &content)
    {
        // QVERIFY inside a helper returns only from the helper: the failure is recorded but the
        // calling test carries on.
        QVERIFY(qovtest::writeFile(local(relative), content));
    }
    void picture(const QString &relative, QColor color)
    {
        QVERIFY(qovtest::writePicture(local(relative), color, QSize(64, 48)));
    }
    /// A folder of its own for the test that runs now, with these text files in it.
    QString folderOf(const QStringList &files)
    {
        // The folder name joins the test function and data tag with spaces removed, e.g.
        // targetsAndQuestions with tag "trash, nothing selected" gives
        // /targetsAndQuestionstrash,nothingselected, so data rows never share files.
        const QString name = QString::fromLatin1(QTest::currentTestFunction())
                           + QString::fromLatin1(QTest::currentDataTag()).remove(u' ');
        // Each file's content is its own relative name, which the drag-out test reads back as
        // "a.txt"; an empty list creates no folder at all.
        for (const QString &file : files)
            write(name + u'/' + file, file.toUtf8());
        return u'/' + name;
    }
    QString freshDir(const QString &name)
    {
        // The random suffix makes every call a new directory, so a file left by an earlier test or
        // data row cannot satisfy an exists check.
        const QString dir = m_home.filePath(QStringLiteral("local/") + name + u'-'
                                            + QString::number(QRandomGenerator::global()->generate()));
        QDir().mkpath(dir);
        return dir;
    }

    // A logged-in state plus the page built over it. state is declared first, so members are
    // destroyed in reverse order: the page goes before the state it was constructed from.
    struct Screen
    {
        std::unique_ptr<AppState> state;
        std::unique_ptr<HomePage> page;
        HomeActions &actions() const { return page->actions(); }
        // Searches the current display list by name; a missing name only warns and returns a
        // default FileItem, so the failure surfaces in the action that follows.
        FileItem item(const QString &name) const
        {
            for (const FileItem &item : state->displayItems()) {
                if (item.name() == name)
                    return item;
            }
            qWarning("no item %s", qPrintable(name));
            return {};
        }
    };

    // Builds a fresh AppState, logs in as admin, shortens the transfer retries, then shows a
    // 1200x800 page and opens the path, waiting until the listing has finished loading.
    Screen shownAt(const QString &path)
    {
        Screen screen;
        screen.state = std::make_unique<AppState>(
            ConfigStore(m_home.filePath(QStringLiteral("%1.json").arg(QTest::currentTestFunction()))), m_prefs);
        const ServerConfig config{m_server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
        QCoro::waitFor(screen.state->login(config));
        // The first three retry delays drop to 50 ms, so downloads that fail or retry settle
        // within the QTRY timeouts the tests use.
        screen.state->transferManager()->timings.retryDelays[0] = std::chrono::milliseconds(50);
        screen.state->transferManager()->timings.retryDelays[1] = std::chrono::milliseconds(50);
        screen.state->transferManager()->timings.retryDelays[2] = std::chrono::milliseconds(50);
        screen.page = std::make_unique<HomePage>(*screen.state, QovTheme::light());
        screen.page->resize(1200, 800);
        screen.page->show();
        QCoro::waitFor(screen.state->open(path));
        // open can return while the listing is still loading; the wait polls loading() and only
        // warns on timeout, leaving the test's own checks to fail.
        if (!QTest::qWaitFor([&screen] { return !screen.state->loading(); }))
            qWarning("the listing of %s did not end", qPrintable(path));
        return screen;
    }

    /// Opens the item's menu, checks the selection stayed, and clicks the entry.
    static void choose(const Screen &screen, const QString &name, const QString &value)
    {
        // Captured before the menu opens, because opening the menu on an item must leave the
        // existing selection untouched.
        const QStringList before = screen.state->selected();
        screen.actions().showContextMenuAt(screen.item(name), screen.page->mapToGlobal(QPoint(400, 300)));
        ItemContextMenu *menu = nullptr;
        // Keeps the last visible menu found, since menus from earlier calls on the same page may
        // still exist as hidden children.
        for (ItemContextMenu *candidate : screen.page->findChildren<ItemContextMenu *>()) {
            if (candidate->isVisible())
                menu = candidate;
        }
        QVERIFY(menu);
        QCOMPARE(screen.state->selected(), before);
        QAction *action = menu->actionFor(value);
        QVERIFY2(action, qPrintable(value));
        // Clicks at the centre of the entry's rectangle instead of triggering the action, so the
        // menu's own mouse handling runs.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // Accepts either a hidden menu or one no longer among the page's children, covering a menu
        // that hides and one that is deleted when closed.
        QTRY_VERIFY(!menu->isVisible() || !screen.page->findChildren<ItemContextMenu *>().contains(menu));
    }

    static QStringList tasksNamed(const AppState &state)
    {
        QStringList found;
        for (const auto &task : state.transferManager()->tasks())
            found << task->sourcePath + u'>' + QFileInfo(task->targetDir).fileName();
        return found;
    }

private slots:
    void initTestCase()
    {
        // Points the per-user data directories into the temporary home before anything is stored,
        // so the suite writes nothing outside it.
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        qputenv("LOCALAPPDATA", m_home.filePath(QStringLiteral("localappdata")).toUtf8());
        // The /mix fixture holds two pictures, a .ts and an .mp3 with non-media content, a text
        // file, a 1536-byte .exe and a subfolder. openingByKind depends on the kind following the
        // extension, not the content.
        picture(QStringLiteral("mix/a.png"), Qt::red);
        picture(QStringLiteral("mix/b.jpg"), Qt::blue);
        write(QStringLiteral("mix/clip.ts"), "not really a video");
        write(QStringLiteral("mix/song.mp3"), "not really a song");
        write(QStringLiteral("mix/notes.txt"), "hello notes");
        write(QStringLiteral("mix/setup.exe"), QByteArray(1536, 'x'));
        write(QStringLiteral("mix/sub/inner.txt"), "inner");
        // The storage is mounted at /files and admin's root is /files, so remote paths in the
        // tests leave /files out, while share links include it.
        m_server.addStorage(QStringLiteral("/files"), m_home.filePath(QStringLiteral("files")));
        m_server.addUser(makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/files"), true));
        QVERIFY(m_server.start());
        m_prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("prefs.ini")));
        // The settings store must exist before the first init, which calls
        // SettingsStore::instance() for every test.
        QCoro::waitFor(SettingsStore::create(m_prefs));
        QCoro::waitFor(WindowMemoryStore::init(m_prefs));
    }
    // Pairs with WindowMemoryStore::init in initTestCase, undoing it once all tests have run.
    void cleanupTestCase() { WindowMemoryStore::detach(); }
    void init()
    {
        // Every test starts with delete confirmation on and a new empty download folder, because
        // some tests switch confirmation off or point the download folder elsewhere.
        SettingsStore::instance()->setConfirmDelete(true);
        SettingsStore::instance()->setDownloadDir(freshDir(QStringLiteral("downloads")));
        // Resets the drag hook so its answer is acceptance and its call count starts at zero for
        // each test.
        g_dragAnswer = 0;
        g_dragCalls = 0;
        g_draggedPaths.clear();
    }
    void cleanup()
    {
        // Closes leftover previews and deletes pending dialog watchers, so a handler a failed test
        // never used cannot answer the next test's dialog.
        closePreviews();
        qDeleteAll(watchers()->children());
    }

    void openingByKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("opens");
        // Each row names an item in /mix and the kind of view tapping it should lead to;
        // openingByKind picks its checks by that second column.
        QTest::newRow("folder") << "sub"
                                << "folder";
        QTest::newRow("picture: the viewer over the folder's pictures") << "b.jpg"
                                                                        << "viewer";
        QTest::newRow("ts is a video, not text") << "clip.ts"
                                                 << "player";
        QTest::newRow("audio plays in the player") << "song.mp3"
                                                   << "player";
        QTest::newRow("text") << "notes.txt"
                              << "text";
        QTest::newRow("anything else") << "setup.exe"
                                       << "unsupported";
    }
    void openingByKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, opens);
        Screen screen = shownAt(QStringLiteral("/mix"));
        QString unsupportedText;
        // Registered before the tap because the dialog appears during onItemTap; the handler
        // records the dialog's labels and then closes it.
        if (opens == u"unsupported") {
            onNextDialog([&unsupportedText](QovDialog *dialog) {
                unsupportedText = labelTexts(dialog).join(u'|');
                click(dialog, QStringLiteral("关闭"));
            });
        }
        screen.actions().onItemTap(screen.item(name));
        if (opens == u"folder") {
            QTRY_COMPARE(screen.state->currentPath(), QStringLiteral("/mix/sub"));
            QVERIFY(!shownPreview());
        } else if (opens == u"viewer") {
            QVERIFY(shownPreview());
            auto *viewer = qobject_cast<ImageViewer *>(shownPreview()->content());
            QVERIFY(viewer);
            // b.jpg is the second of the folder's two pictures, so the viewer holds both, sits at
            // index 1 and shows the one-based counter 2 / 2.
            QCOMPARE(viewer->count(), 2);
            QCOMPARE(viewer->index(), 1);
            QCOMPARE(viewer->counterText(), QStringLiteral("2 / 2"));
        } else if (opens == u"player") {
            QVERIFY(shownPreview());
            // The player comes from its own library, loaded from beside the application's.
            const auto *player = qobject_cast<VideoScreen *>(shownPreview()->content());
            // inherits compares the class name as a string, so the test needs no header from the
            // player's library.
            QVERIFY(player && player->inherits("VideoPlayerScreen"));
        } else if (opens == u"text") {
            QVERIFY(shownPreview());
            auto *preview = qobject_cast<TextPreview *>(shownPreview()->content());
            QVERIFY(preview);
            // The text arrives asynchronously, so the content is compared only once loading has
            // ended.
            QTRY_VERIFY(!preview->loading());
            QCOMPARE(preview->text(), QStringLiteral("hello notes"));
        } else {
            QTRY_VERIFY(!unsupportedText.isEmpty());
            // The size in the message comes from the 1536-byte setup.exe: 1536 / 1024 = 1.5 KB.
            QVERIFY(unsupportedText.contains(QStringLiteral("该格式暂不支持在线预览（文件，1.5 KB）")));
            QVERIFY(!shownPreview());
        }
    }

    void searchResultsOpenTheirFolderAndEntryPointsTakeFullPaths()
    {
        Screen screen = shownAt(QStringLiteral("/"));
        screen.state->setQuery(QStringLiteral("notes"));
        QCoro::waitFor(screen.state->runSearch(QStringLiteral("notes")));
        // Search results are named by full path, so the single hit reads /mix/notes.txt even
        // though the search ran from the root.
        QCOMPARE(names(screen.state->displayItems()), QStringList{"/mix/notes.txt"});
        // Tapping a search result opens the folder that holds it, not a preview of the file.
        screen.actions().onItemTap(screen.state->displayItems().first());
        QTRY_COMPARE(screen.state->currentPath(), QStringLiteral("/mix"));
        QVERIFY(!shownPreview());

        // The type pages hand over items named by their full path, from whatever folder is shown.
        QCoro::waitFor(screen.state->open(QStringLiteral("/mix/sub")));
        // The size 11 is the byte length of "hello notes"; the name is the full path while
        // /mix/sub is the folder shown.
        const FileItem notes(QStringLiteral("/mix/notes.txt"), 11, false, {}, {}, {}, {});
        screen.actions().openDocument(notes);
        auto *preview = qobject_cast<TextPreview *>(shownPreview()->content());
        QVERIFY(preview);
        QTRY_VERIFY(!preview->loading());
        QCOMPARE(preview->text(), QStringLiteral("hello notes"));
        closePreviews();

        QList<FileItem> pictures;
        // a.png appears twice on purpose: the viewer takes the list as given, three entries, and
        // the start index 2 points at the second a.png.
        for (const char *name : {"a.png", "b.jpg", "a.png"})
            pictures << FileItem(QStringLiteral("/mix/") + QLatin1String(name), 100, false, {}, {}, {}, {});
        screen.actions().openPictures(pictures, 2);
        auto *viewer = qobject_cast<ImageViewer *>(shownPreview()->content());
        QVERIFY(viewer);
        QCOMPARE(viewer->counterText(), QStringLiteral("3 / 3"));
        // Stepping back from index 2 lands on b.jpg at index 1, whose picture must then be fetched
        // and decoded to a non-empty size.
        viewer->go(-1);
        QCOMPARE(viewer->index(), 1);
        QTRY_VERIFY(!viewer->canvas()->decodedSize().isEmpty());
    }

    void menuByKindAndSelection_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("entries");
        // Which entries each kind and count gets is the menu's own table (tst_item_actions);
        // here: the page hands the menu the item's kind and the selection's count.
        const QStringList tail{"rename", "props", "delete", "delete_forever"};
        // a.txt is clicked while b.txt and c.txt are selected, so the menu gets the file kind and
        // a count of two; a folder with nothing selected gets no download entry.
        QTest::newRow("file, two selected")
            << "a.txt" << QStringList{"b.txt", "c.txt"} << (QStringList{"download", "share", "move", "copy"} + tail);
        QTest::newRow("folder") << "d" << QStringList{} << (QStringList{"share", "move", "copy"} + tail);
    }
    void menuByKindAndSelection()
    {
        QFETCH(QString, clicked);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, entries);
        // d/x.txt makes d a folder in the listing, the item clicked in the folder row.
        const QString folder = folderOf({"a.txt", "b.txt", "c.txt", "d/x.txt"});
        Screen screen = shownAt(folder);
        for (const QString &name : selected)
            screen.state->toggleSelect(screen.item(name));
        screen.actions().showContextMenuAt(screen.item(clicked), screen.page->mapToGlobal(QPoint(200, 200)));
        // A fresh page has no earlier menu, so the first ItemContextMenu child is the one just
        // shown.
        auto *menu = screen.page->findChild<ItemContextMenu *>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QStringList shown;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                shown << action->property("qovValue").toString();
        }
        QCOMPARE(shown, entries);
        // Checked while the menu is open and again after it closes, so neither showing nor
        // dismissing it changes the selection.
        QCOMPARE(screen.state->selected(), selected);
        menu->close();
        QCOMPARE(screen.state->selected(), selected);
    }

    // Download, delete and delete forever act on the selection, else on the clicked item alone.
    void targetsAndQuestions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("question"); // "" for none
        QTest::addColumn<QStringList>("hit");
        QTest::addColumn<QString>("tip");
        QTest::newRow("download, nothing selected") << "download" << QStringList{} << "" << QStringList{"c.txt"} << "";
        QTest::newRow("download, two others selected")
            << "download" << QStringList{"a.txt", "b.txt"} << "" << QStringList{"a.txt", "b.txt"} << "";
        QTest::newRow("trash, nothing selected")
            << "delete" << QStringList{} << "确定将该项目移到回收站？\n之后可在回收站中还原。" << QStringList{"c.txt"}
            << "已将 1 个项目移到回收站";
        QTest::newRow("trash, two others selected")
            << "delete" << QStringList{"a.txt", "b.txt"} << "确定将选中的 2 个项目移到回收站？\n之后可在回收站中还原。"
            << QStringList{"a.txt", "b.txt"} << "已将 2 个项目移到回收站";
        QTest::newRow("forever, nothing selected")
            << "delete_forever" << QStringList{} << "将永久删除该项目，不进回收站、无法恢复。确定吗？"
            << QStringList{"c.txt"} << "";
        QTest::newRow("forever, two others selected")
            << "delete_forever" << QStringList{"a.txt", "b.txt"}
            << "将永久删除选中的 2 个项目，不进回收站、无法恢复。确定吗？" << QStringList{"a.txt", "b.txt"} << "";
    }
    void targetsAndQuestions()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, selected);
        QFETCH(QString, question);
        QFETCH(QStringList, hit);
        QFETCH(QString, tip);
        const QString folder = folderOf({"a.txt", "b.txt", "c.txt"});
        Screen screen = shownAt(folder);
        const QString saveTo = freshDir(QStringLiteral("picked"));
        // The folder picker answers saveTo, so downloads go there without a prompt; the file
        // picker returns nothing and is not used here.
        screen.actions().setPickers({[] { return QStringList(); },
                                     [saveTo](const QString &, const QString &) {
                                         return std::optional<QString>(saveTo);
                                     }});
        for (const QString &name : selected)
            screen.state->toggleSelect(screen.item(name));
        QString asked;
        if (!question.isEmpty()) {
            onNextDialog([&asked](QovDialog *dialog) {
                asked = labelTexts(dialog).join(u'|');
                // Clicks the dialog's last button, which this test treats as the confirming one.
                click(dialog, dialog->buttons().last()->text());
            });
        }
        // c.txt is clicked in every row; with a.txt and b.txt selected the action hits only the
        // selection and leaves c.txt alone, as the hit column states.
        choose(screen, QStringLiteral("c.txt"), entry);

        const QStringList all{"a.txt", "b.txt", "c.txt"};
        if (entry == u"download") {
            QStringList expected;
            for (const QString &name : hit)
                expected << folder + u'/' + name + u'>' + QFileInfo(saveTo).fileName();
            QTRY_COMPARE(tasksNamed(*screen.state), expected);
            for (const QString &name : hit)
                QTRY_VERIFY(QFileInfo::exists(saveTo + u'/' + name));
            return;
        }
        QTRY_VERIFY(asked.contains(question));
        for (const QString &name : all)
            QTRY_COMPARE(QFileInfo::exists(local(folder.mid(1) + u'/' + name)), !hit.contains(name));
        if (!tip.isEmpty())
            QTRY_COMPARE(feedback(screen.page.get()), tip);
        QVERIFY(!screen.state->error());
    }

    void trashWithoutTheQuestionWhenSwitchedOff()
    {
        SettingsStore::instance()->setConfirmDelete(false);
        const QString folder = folderOf({"a.txt"});
        Screen screen = shownAt(folder);
        bool asked = false;
        onNextDialog([&asked](QovDialog *dialog) {
            asked = true;
            // Records that a dialog appeared and rejects it; with confirmation off the flag must
            // stay false.
            dialog->reject();
        });
        choose(screen, QStringLiteral("a.txt"), QStringLiteral("delete"));
        QTRY_VERIFY(!QFileInfo::exists(local(folder.mid(1) + QStringLiteral("/a.txt"))));
        QTRY_COMPARE(feedback(screen.page.get()), QStringLiteral("已将 1 个项目移到回收站"));
        QVERIFY(!asked);
        // Removes the unused watcher, which would otherwise catch the delete-forever question
        // below.
        qDeleteAll(watchers()->children());

        // Deleting for good asks all the same; refused, nothing goes.
        write(folder.mid(1) + QStringLiteral("/b.txt"), "b");
        // Refreshes so the newly written b.txt appears as an item the menu can be opened on.
        QCoro::waitFor(screen.state->refresh());
        QString question;
        onNextDialog([&question](QovDialog *dialog) {
            question = dialog->windowTitle();
            click(dialog, QStringLiteral("取消"));
        });
        choose(screen, QStringLiteral("b.txt"), QStringLiteral("delete_forever"));
        QTRY_COMPARE(question, QStringLiteral("彻底删除"));
        // Gives a deletion that should not happen time to reach the disk before checking that
        // b.txt is still there.
        QTest::qWait(200);
        QVERIFY(QFileInfo::exists(local(folder.mid(1) + QStringLiteral("/b.txt"))));
    }

    // One item moves and copies through its menu as a selection does; a dismissed picker changes
    // nothing and selects nothing.
    void oneItemMovesAndCopiesThroughItsMenu()
    {
        const QString folder = folderOf({"one.txt", "two.txt"});
        Screen screen = shownAt(folder);
        const QString name = folder.mid(1);
        QStringList offered;
        onNextDialog([&offered](QovDialog *dialog) {
            auto *picker = qobject_cast<TargetDialog *>(dialog);
            QVERIFY(picker);
            offered << picker->windowTitle();
            // Choosing the root / sends the file to the top of the storage, i.e. files/one.txt on
            // disk.
            picker->choose(QStringLiteral("/"));
            QTest::mouseClick(picker->acceptButton(), Qt::LeftButton);
        });
        choose(screen, QStringLiteral("one.txt"), QStringLiteral("move"));
        // Allows up to 10 seconds for the moved file to appear at the root.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(local(QStringLiteral("one.txt"))), 10000);
        QCOMPARE(offered, QStringList{QStringLiteral("移动到")});
        QVERIFY(!QFileInfo::exists(local(name + QStringLiteral("/one.txt"))));
        QTRY_VERIFY(screen.state->selected().isEmpty());

        // Dismisses the copy target picker; the check below expects nothing copied and nothing
        // selected.
        onNextDialog([](QovDialog *dialog) { dialog->reject(); });
        choose(screen, QStringLiteral("two.txt"), QStringLiteral("copy"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(screen.state->selected().isEmpty());
        QVERIFY(!QFileInfo::exists(local(QStringLiteral("two.txt"))));

        onNextDialog([](QovDialog *dialog) {
            auto *picker = qobject_cast<TargetDialog *>(dialog);
            picker->choose(QStringLiteral("/"));
            QTest::mouseClick(picker->acceptButton(), Qt::LeftButton);
        });
        choose(screen, QStringLiteral("two.txt"), QStringLiteral("copy"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(local(QStringLiteral("two.txt"))), 10000);
        QVERIFY(QFileInfo::exists(local(name + QStringLiteral("/two.txt"))));
        // Removes the files placed at the storage root so they do not show up in other tests'
        // listings of /.
        QFile::remove(local(QStringLiteral("one.txt")));
        QFile::remove(local(QStringLiteral("two.txt")));
    }

    // The tip comes after the move and counts what arrived; a move that fails leaves the error
    // bar alone to speak.
    void trashTipCountsWhatMoved()
    {
        const QString folder = folderOf({"a.txt", "b.txt"});
        Screen screen = shownAt(folder);
        // Only the first request to /api/fs/move fails, with a 500 JSON error, so the single trash
        // attempt fails and the later one succeeds.
        m_server.addFault(Fault::jsonError(500, QStringLiteral("move refused"))
                              .on(QString(), QStringLiteral("^/api/fs/move$"))
                              .times(1));
        onNextDialog([](QovDialog *dialog) { click(dialog, QStringLiteral("移到回收站")); });
        choose(screen, QStringLiteral("a.txt"), QStringLiteral("delete"));
        QTRY_COMPARE(screen.state->error().value_or(QString()), AppState::kNothingMovedToTrash());
        // Waits past the point where a tip would appear, so that a trash tip shown late would
        // still be caught by the check.
        QTest::qWait(300);
        QVERIFY(!feedback(screen.page.get()).contains(QStringLiteral("回收站")));
        QVERIFY(QFileInfo::exists(local(folder.mid(1) + QStringLiteral("/a.txt"))));

        // Two selected from the batch bar's path: the tip, with its way to the recycle bin.
        screen.state->selectAll();
        onNextDialog([](QovDialog *dialog) { click(dialog, QStringLiteral("移到回收站")); });
        // confirmDelete is the batch bar's route, acting on the selection without a context menu.
        screen.actions().confirmDelete();
        QTRY_COMPARE(feedback(screen.page.get()), QStringLiteral("已将 2 个项目移到回收站"));
        QPushButton *go = FeedbackOverlay::of(screen.page.get())->actionButton();
        QCOMPARE(go->text(), QStringLiteral("去回收站"));
        QTest::mouseClick(go, Qt::LeftButton);
        // The tip's button switches the home section to the trash.
        QCOMPARE(screen.state->section(), HomeSection::Trash);
    }

    void renameShareAndDownloadOfASearchResultUseItsOwnPath()
    {
        const QString folder = folderOf({"a.txt", "deep/b.txt"});
        Screen screen = shownAt(folder);

        // The same name, or blanks, ask nothing of the server.
        for (const QString &typed : {QStringLiteral("a.txt"), QStringLiteral("   ")}) {
            // Requests are cleared for each typed value, so the check below sees only what that
            // rename attempt sent.
            m_server.clearRequests();
            onNextDialog([typed](QovDialog *dialog) {
                auto *prompt = qobject_cast<TextPromptDialog *>(dialog);
                QCOMPARE(prompt->field()->text(), QStringLiteral("a.txt"));
                prompt->field()->setText(typed);
                click(dialog, QStringLiteral("确定"));
            });
            choose(screen, QStringLiteral("a.txt"), QStringLiteral("rename"));
            QTRY_VERIFY(!QApplication::activeModalWidget());
            // A short pause so that a rename request, if sent, is recorded before the check.
            QTest::qWait(100);
            for (const RecordedRequest &request : m_server.requests())
                QVERIFY2(request.path != u"/api/fs/rename", qPrintable(typed));
        }

        // A result names its own folder; joined to the folder shown it would point elsewhere.
        screen.state->setQuery(QStringLiteral("b.txt"));
        QCoro::waitFor(screen.state->runSearch(QStringLiteral("b.txt")));
        // For example /renameShareAndDownloadOfASearchResultUseItsOwnPath/deep/b.txt; the menu is
        // opened on that full-path name.
        const QString result = folder + QStringLiteral("/deep/b.txt");
        QVERIFY(names(screen.state->displayItems()).contains(result));

        const QString saveTo = freshDir(QStringLiteral("search"));
        screen.actions().setPickers({[] { return QStringList(); },
                                     [saveTo](const QString &, const QString &) {
                                         return std::optional<QString>(saveTo);
                                     }});
        choose(screen, result, QStringLiteral("download"));
        QTRY_VERIFY(QFileInfo::exists(saveTo + QStringLiteral("/b.txt")));

        QGuiApplication::clipboard()->clear();
        choose(screen, result, QStringLiteral("share"));
        QTRY_COMPARE(feedback(screen.page.get()), QStringLiteral("分享链接已复制到剪贴板"));
        // The copied link must hold /files followed by the result's full path, not the path of the
        // folder shown.
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("/files") + result));

        onNextDialog([](QovDialog *dialog) {
            auto *prompt = qobject_cast<TextPromptDialog *>(dialog);
            // The rename prompt starts with the bare file name, not the full path the item is
            // named by.
            QCOMPARE(prompt->field()->text(), QStringLiteral("b.txt"));
            prompt->field()->setText(QStringLiteral("c.txt"));
            click(dialog, QStringLiteral("确定"));
        });
        choose(screen, result, QStringLiteral("rename"));
        // The renamed file stays in deep, next to where the result was found.
        QTRY_VERIFY(QFileInfo::exists(local(folder.mid(1) + QStringLiteral("/deep/c.txt"))));
        QVERIFY(!screen.state->error());
    }

    void saveToPrefilledAndKeptOpenWhenEmpty()
    {
        const QString folder = folderOf({"a.txt"});
        Screen screen = shownAt(folder);
        // The folder picker returns nothing, so the download asks for its folder in a text prompt
        // instead.
        screen.actions().setPickers({[] { return QStringList(); },
                                     [](const QString &, const QString &) {
                                         return std::optional<QString>();
                                     }});
        const QString configured = SettingsStore::instance()->downloadDir();
        const QString typed = freshDir(QStringLiteral("typed"));
        QString prefill;
        bool stayedOpen = false;
        // First confirms an empty field to see that the prompt stays open, then types a fresh
        // folder and confirms again.
        onNextDialog([&](QovDialog *dialog) {
            auto *prompt = qobject_cast<TextPromptDialog *>(dialog);
            prefill = prompt->field()->text();
            prompt->field()->clear();
            click(dialog, QStringLiteral("确定"));
            stayedOpen = dialog->isVisible();
            prompt->field()->setText(typed);
            click(dialog, QStringLiteral("确定"));
        });
        choose(screen, QStringLiteral("a.txt"), QStringLiteral("download"));
        QTRY_VERIFY(QFileInfo::exists(typed + QStringLiteral("/a.txt")));
        // The prompt starts with the download folder init configured.
        QCOMPARE(prefill, configured);
        QVERIFY(stayedOpen);

        // A download folder that no longer exists is not offered.
        SettingsStore::instance()->setDownloadDir(m_home.filePath(QStringLiteral("gone")));
        // saveDir passes over a configured folder that does not exist, so the prompt's prefill is
        // compared with whatever saveDir returns instead.
        QVERIFY(HomeActions::saveDir() != m_home.filePath(QStringLiteral("gone")));
        onNextDialog([&prefill](QovDialog *dialog) {
            prefill = qobject_cast<TextPromptDialog *>(dialog)->field()->text();
            click(dialog, QStringLiteral("取消"));
        });
        choose(screen, QStringLiteral("a.txt"), QStringLiteral("download"));
        QTRY_COMPARE(prefill, HomeActions::saveDir());
    }

    void dropsAndUploadButtons()
    {
        // With no files folderOf creates nothing, so the folder is made by hand before it is
        // listed.
        const QString folder = folderOf({});
        QDir().mkpath(local(folder.mid(1)));
        Screen screen = shownAt(folder);
        const QString source = freshDir(QStringLiteral("drop"));
        // Opening the file for writing creates one.txt empty; the temporary QFile closes when
        // destroyed.
        QFile(source + QStringLiteral("/one.txt")).open(QIODevice::WriteOnly);
        QFile two(source + QStringLiteral("/two.txt"));
        QVERIFY(two.open(QIODevice::WriteOnly));
        two.write("two");
        two.close();
        QDir().mkpath(source + QStringLiteral("/album"));
        QFile inside(source + QStringLiteral("/album/in.txt"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write("in");
        inside.close();
        const QStringList dropped{source + QStringLiteral("/one.txt"), source + QStringLiteral("/album"),
                                  source + QStringLiteral("/two.txt")};
        // Files and folders are counted apart: one.txt and two.txt are two files, album one
        // folder, with its contents not counted.
        QCOMPARE(HomeActions::dropSummary(dropped), QStringLiteral("2 个文件、1 个文件夹"));
        QCOMPARE(HomeActions::dropSummary({source + QStringLiteral("/album")}), QStringLiteral("1 个文件夹"));

        screen.page->actions().onDropUpload(dropped);
        // The tip is set at once by onDropUpload and read without waiting; without a target the
        // upload goes to the folder shown.
        QCOMPARE(feedback(screen.page.get()), QStringLiteral("正在上传 2 个文件、1 个文件夹 到 %1…").arg(folder));
        QTRY_VERIFY(QFileInfo::exists(local(folder.mid(1) + QStringLiteral("/album/in.txt"))));
        QTRY_VERIFY(QFileInfo::exists(local(folder.mid(1) + QStringLiteral("/two.txt"))));

        // Dropped on a folder row: into that folder.
        QDir().mkpath(local(folder.mid(1) + QStringLiteral("/inbox")));
        // The second argument is the folder row dropped on, which becomes the upload target.
        screen.page->actions().onDropUpload({source + QStringLiteral("/one.txt")}, folder + QStringLiteral("/inbox"));
        QCOMPARE(feedback(screen.page.get()), QStringLiteral("正在上传 1 个文件 到 %1/inbox…").arg(folder));
        QTRY_VERIFY(QFileInfo::exists(local(folder.mid(1) + QStringLiteral("/inbox/one.txt"))));

        // An empty drop list produces the nothing-to-upload tip instead of starting a transfer.
        screen.page->actions().onDropUpload({});
        QCOMPARE(feedback(screen.page.get()), QStringLiteral("没有可上传的文件（可能是不支持的快捷方式）"));

        // The tool buttons' pickers: a file, then a folder.
        QDir().mkpath(source + QStringLiteral("/picked"));
        QFile picked(source + QStringLiteral("/picked/p.txt"));
        QVERIFY(picked.open(QIODevice::WriteOnly));
        picked.close();
        QString askedTitle;
        screen.actions().setPickers({[source] { return QStringList{source + QStringLiteral("/two.txt")}; },
                                     [source, &askedTitle](const QString &title, const QString &) {
                                         askedTitle = title;
                                         return std::optional<QString>(source + QStringLiteral("/picked"));
                                     }});
        // Uploads go to the folder shown, so opening /mix/sub makes them land in files/mix/sub.
        QCoro::waitFor(screen.state->open(QStringLiteral("/mix/sub")));
        // Uploads the file picker's list, here the single two.txt.
        screen.actions().pickAndUpload();
        QTRY_VERIFY(QFileInfo::exists(local(QStringLiteral("mix/sub/two.txt"))));
        screen.actions().pickFolderAndUpload();
        // The folder picker is asked with this title, and its answer, the picked folder, is
        // uploaded with its contents.
        QCOMPARE(askedTitle, QStringLiteral("选择要上传的文件夹"));
        QTRY_VERIFY(QFileInfo::exists(local(QStringLiteral("mix/sub/picked/p.txt"))));
    }

    void dragOutDownloadsThenHandsOverTheLocalPath()
    {
        const QString folder = folderOf({"a.txt", "b.txt", "album/x.txt", "album/inner/y.txt"});
        Screen screen = shownAt(folder);
        const QString saveDir = SettingsStore::instance()->downloadDir();

        // Dragging a remote item first downloads it to the download folder, reporting that in a
        // tip, and calls the drag hook with the local path once it has arrived.
        screen.actions().dragOutToExplorer(screen.item(QStringLiteral("a.txt")));
        QCOMPARE(feedback(screen.page.get()), QStringLiteral("正在下载「a.txt」到 %1，完成后可拖出…").arg(saveDir));
        QTRY_COMPARE(g_dragCalls, 1);
        // LocalPaths::join builds the expected path so it matches the form the hook receives.
        QCOMPARE(g_draggedPaths, QStringList{LocalPaths::join(saveDir, QStringLiteral("a.txt"))});
        QFile file(g_draggedPaths.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The content is the file's own name, as folderOf wrote it.
        QCOMPARE(file.readAll(), QByteArray("a.txt"));

        // Dragged again: the finished download is handed over, not fetched twice.
        screen.actions().dragOutToExplorer(screen.item(QStringLiteral("a.txt")));
        QTRY_COMPARE(g_dragCalls, 2);
        // Still a single transfer task: the second drag reuses the finished download.
        QCOMPARE(screen.state->transferManager()->tasks().size(), 1);

        // The host refuses the drag.
        g_dragAnswer = -2147467259; // E_FAIL
        screen.actions().dragOutToExplorer(screen.item(QStringLiteral("b.txt")));
        QTRY_COMPARE(g_dragCalls, 3);
        QTRY_COMPARE(feedback(screen.page.get()), QStringLiteral("拖出失败，请重试"));
        g_dragAnswer = 0;

        // A folder: handed over once every file of it has arrived.
        screen.actions().dragOutToExplorer(screen.item(QStringLiteral("album")));
        QTRY_COMPARE(g_dragCalls, 4);
        // A folder is handed over as one path, its local copy, after the files in it and its
        // subfolder are present.
        QCOMPARE(g_draggedPaths, QStringList{LocalPaths::join(saveDir, QStringLiteral("album"))});
        QVERIFY(QFileInfo::exists(saveDir + QStringLiteral("/album/x.txt")));
        QVERIFY(QFileInfo::exists(saveDir + QStringLiteral("/album/inner/y.txt")));
    }

    void dragOutOfADownloadThatFails_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void dragOutOfADownloadThatFails()
    {
        QFETCH(bool, folder);
        const QString remote = folderOf({"gone.txt", "box/gone.txt"});
        Screen screen = shownAt(remote);
        // Every GET under /dav ending in gone.txt answers 404 until clearFaults, which fails both
        // the lone file and the one inside box.
        m_server.addFault(Fault::status(404).on(QStringLiteral("GET"), QStringLiteral("^/dav/.*gone\\.txt$")));
        screen.actions().dragOutToExplorer(screen.item(folder ? QStringLiteral("box") : QStringLiteral("gone.txt")));
        // Allows up to 15 seconds for the failing download and its retries to end before the tip
        // is checked.
        QTRY_COMPARE_WITH_TIMEOUT(feedback(screen.page.get()), QStringLiteral("下载失败，已取消拖出"), 15000);
        // The hook is never called for a download that failed.
        QCOMPARE(g_dragCalls, 0);
        m_server.clearFaults();

        // Without a session nothing is queued.
        QCoro::waitFor(screen.state->logout());
        screen.actions().dragOutToExplorer(FileItem(QStringLiteral("x.txt"), 1, false, {}, {}, {}, {}));
        // The tip is set at once, before anything is queued, so it is read without waiting.
        QCOMPARE(feedback(screen.page.get()), QStringLiteral("传输模块尚未就绪"));
    }

    void offlineDownloadFromTheToolBar()
    {
        const QString remote = folderOf({"keep.txt"});
        // A 300,000-byte file outside the remote folder, used as the source the server fetches
        // through its signed link.
        write(QStringLiteral("source/page.bin"), QByteArray(300'000, 'p'));
        Screen screen = shownAt(remote);
        auto *toolbar = screen.page->findChild<ToolBar *>();
        QVERIFY(toolbar);
        QVERIFY(toolbar->offlineButton()->isVisible()); // the administrator may
        // The server's direct link for /files/source/page.bin, signed by the test server, so the
        // offline task can fetch it.
        const QString link = m_server.url() + QStringLiteral("/d/files/source/page.bin?sign=")
                           + m_server.sign(QStringLiteral("/files/source/page.bin"));
        QString firstProblem;
        onNextDialog([&firstProblem, link](QovDialog *dialog) {
            auto *offline = qobject_cast<OfflineDownloadDialog *>(dialog);
            // The tool box opens on SimpleHttp.
            QCOMPARE(offline->toolBox()->currentText(), QStringLiteral("SimpleHttp"));
            // A line that is no link keeps the dialog open and says which.
            offline->linksField()->setPlainText(QStringLiteral("not a link"));
            // Ctrl+Return submits the links field; an invalid line keeps the dialog open, and the
            // problem label gives the line number and its text.
            QTest::keyClick(offline->linksField(), Qt::Key_Return, Qt::ControlModifier);
            firstProblem = offline->problemLabel()->text();
            QVERIFY(offline->isVisible());
            offline->linksField()->setPlainText(link);
            QTest::keyClick(offline->linksField(), Qt::Key_Return, Qt::ControlModifier);
        });
        QTest::mouseClick(toolbar->offlineButton(), Qt::LeftButton);
        // A server task row shows that the valid link was accepted.
        QTRY_VERIFY(screen.state->serverTasks() && !screen.state->serverTasks()->rows().isEmpty());
        QCOMPARE(firstProblem, QStringLiteral("第 1 行不是下载链接：not a link"));
        QTRY_VERIFY(feedback(screen.page.get()).startsWith(QStringLiteral("服务器正在后台处理 1 个任务")));
        // Done by the server, the file shows in the folder without a refresh by hand.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(screen.state->items().cbegin(), screen.state->items().cend(),
                                             [](const FileItem &item) { return item.name() == u"page.bin"; }),
                                 20000);
    }
};

// QTEST_MAIN provides main with a QApplication, which the page and dialogs need.
QTEST_MAIN(TstHomeActions)
#include "tst_home_actions.moc"
