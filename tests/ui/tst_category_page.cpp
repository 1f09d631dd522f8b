/*
 * Tests CategoryPage, which gathers the pictures, videos or documents below the open folder,
 * together with two helpers: CategoryRowText splits a path into name, folder and tag, and
 * CategoryProfile decides which kind a FileItem belongs to. The page cases log in to an ApiFixture
 * server through AppState and build the page with openers from Opened. They wait with QTRY until
 * scanning() is false, then read results(), the labels and the views. init points APPDATA and HOME
 * into the suite's temporary folder and gives each test function its own preferences file; cleanup
 * detaches the window memory store. Latency faults on the list call keep a scan running long
 * enough to switch kinds or drop the page during it.
 */
#include "api_fixture.h"

#include "state/app_state.h"
#include "storage/window_memory.h"
#include "ui/pages/category_page.h"
#include "ui/lists/category_list.h"
#include "ui/lists/photo_wall.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace qovtest;

namespace {

// A file, not a folder, with size 0 and empty middle fields; only the name and the server type
// string matter to the tests that use it.
FileItem item(const QString &name, const QString &type)
{
    return FileItem(name, 0, false, {}, {}, {}, type);
}

// Sorted, so comparisons do not depend on the order in which a scan met the files.
QStringList names(const QList<FileItem> &items)
{
    QStringList list;
    for (const FileItem &file : items)
        list << file.name();
    list.sort();
    return list;
}

/// What the openers of a page were given.
struct Opened
{
    // Filled by the picture opener with the list handed to the viewer and the position opened in
    // it; index stays -1 until a picture is opened.
    QList<FileItem> pictures;
    int index = -1;
    QString video;
    QString document;
    QString displayName;
    // The last text passed to the snack opener.
    QString snack;

    // The four callbacks go in the order pictures, video, document, snack. They capture this, so
    // the Opened must outlive the page given them, as it does when it is declared before the page.
    CategoryOpeners openers()
    {
        return {[this](const QList<FileItem> &list, int at) {
                    pictures = list;
                    index = at;
                },
                [this](const FileItem &file, const QString &name) {
                    video = file.name();
                    displayName = name;
                },
                [this](const FileItem &file, const QString &name) {
                    document = file.name();
                    displayName = name;
                },
                [this](const QString &text) {
                    snack = text;
                }};
    }
};

// Takes the config by value, so the coroutine keeps its own copy while it waits on the login.
QCoro::Task<> loginAs(AppState &state, ServerConfig config)
{
    co_await state.login(config);
}

} // namespace

class TstCategoryPage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::shared_ptr<PreferenceStore> m_prefs;

    void login(AppState &state, ApiFixture &fixture)
    {
        // Logs in to the fixture's server as admin; waitFor runs the event loop until the login
        // ends.
        const ServerConfig config{fixture.server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
        QCoro::waitFor(loginAs(state, config));
        QVERIFY(state.loggedIn());
    }
    static QListView *list(CategoryPage &page) { return page.findChild<QListView *>(QStringLiteral("categoryList")); }
    // Gives an empty string for a label that is missing or hidden relative to the page, so a
    // notice not shown reads the same as one never made. isVisibleTo works even while the page
    // itself is hidden.
    static QString labelText(CategoryPage &page, const char *name)
    {
        auto *label = page.findChild<QLabel *>(QLatin1String(name));
        return label && label->isVisibleTo(&page) ? label->text() : QString();
    }

private slots:
    void init()
    {
        // Runs before each test, so the state's files go under the suite's temporary folder and
        // never the user's own.
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        // The states here keep their login where the program does, under HOME: a folder of the
        // test's own, not the user's.
        qputenv("HOME", m_home.filePath(QStringLiteral("home")).toUtf8());
        // One preferences file per test function, such as prefs-limitNotice.ini, so no test reads
        // what another wrote. The data rows of one function share the file.
        m_prefs = std::make_shared<PreferenceStore>(
            m_home.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())));
        QCoro::waitFor(WindowMemoryStore::init(m_prefs));
    }
    void cleanup() { WindowMemoryStore::detach(); }

    void rowText_data()
    {
        // Each row holds a path and the name, folder and upper-case tag expected from it.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("tag");
        QTest::newRow("under the root") << "/a.png"
                                        << "a.png"
                                        << "/"
                                        << "PNG";
        QTest::newRow("nested") << "/s/x/y.png"
                                << "y.png"
                                << "/s/x"
                                << "PNG";
        // Doubled slashes collapse: //s//x.JPeG gives the name x.JPeG, the folder /s and the tag
        // JPEG.
        QTest::newRow("doubled slashes") << "//s//x.JPeG"
                                         << "x.JPeG"
                                         << "/s"
                                         << "JPEG";
        // A path with no slash at all counts as under the root.
        QTest::newRow("no slash at all") << "clip.mp4"
                                         << "clip.mp4"
                                         << "/"
                                         << "MP4";
        QTest::newRow("dot file has no tag") << "/s/.hidden"
                                             << ".hidden"
                                             << "/s"
                                             << "";
        QTest::newRow("trailing dot has no tag") << "/s/name."
                                                 << "name."
                                                 << "/s"
                                                 << "";
        // A bare / gives / as both its name and its folder, and no tag.
        QTest::newRow("only slashes") << "/"
                                      << "/"
                                      << "/"
                                      << "";
    }
    void rowText()
    {
        QFETCH(QString, path);
        // QTEST compares each field with the column of the same name in the current row.
        const CategoryRowText text = CategoryRowText::of(path);
        QTEST(text.displayName, "displayName");
        QTEST(text.folder, "folder");
        QTEST(text.tag, "tag");
    }

    void kindTest_data()
    {
        // Each row holds a kind, a path, the server's type string for it, and whether the kind
        // claims it.
        QTest::addColumn<CategoryKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("serverType");
        QTest::addColumn<bool>("belongs");
        // Rows with type 0 leave the choice to the extension, matched without regard to case. The
        // other rows show the type string taking part: scan has no extension and still matches,
        // while a.txt is refused as a picture.
        QTest::newRow("picture by extension") << CategoryKind::Picture << "/p/a.heic"
                                              << "0" << true;
        QTest::newRow("upper-case extension") << CategoryKind::Picture << "/p/A.JPG"
                                              << "0" << true;
        QTest::newRow("picture by server type") << CategoryKind::Picture << "/p/logo.svg"
                                                << "5" << true;
        QTest::newRow("picture without extension") << CategoryKind::Picture << "/p/scan"
                                                   << "5" << true;
        QTest::newRow("text is no picture") << CategoryKind::Picture << "/p/a.txt"
                                            << "4" << false;
        QTest::newRow("video by extension") << CategoryKind::Video << "/v/a.ts"
                                            << "0" << true;
        QTest::newRow("video by server type") << CategoryKind::Video << "/v/a.rmvb"
                                              << "2" << true;
        QTest::newRow("audio is no video") << CategoryKind::Video << "/v/a.mp3"
                                           << "3" << false;
        QTest::newRow("document by extension") << CategoryKind::Document << "/d/a.pptx"
                                               << "0" << true;
        QTest::newRow("document by server type") << CategoryKind::Document << "/d/a.log"
                                                 << "4" << true;
        QTest::newRow("video is no document") << CategoryKind::Document << "/d/a.mp4"
                                              << "2" << false;
    }
    void kindTest()
    {
        QFETCH(CategoryKind, kind);
        QFETCH(QString, name);
        QFETCH(QString, serverType);
        QTEST(CategoryProfile::of(kind).matches(item(name, serverType)), "belongs");
    }

    void listsEveryPictureBelowTheFolderAndPagesThroughThem()
    {
        ApiFixture fixture;
        // Five files, three of them pictures: top.png of 1 byte, deep.jpg of 2 and logo.svg of 6,
        // which makes the 9 B the total label shows. clip.mp4 and notes.txt are left out.
        fixture.write(QStringLiteral("/files/top.png"), "p");
        fixture.write(QStringLiteral("/files/a/b/deep.jpg"), "pp");
        fixture.write(QStringLiteral("/files/a/logo.svg"), "<svg/>");
        fixture.write(QStringLiteral("/files/a/clip.mp4"), "v");
        fixture.write(QStringLiteral("/files/a/notes.txt"), "t");
        AppState state;
        login(state, fixture);
        QCoro::waitFor(state.open(QStringLiteral("/files")));

        Opened opened;
        CategoryPage page(state, CategoryKind::Picture, QovTheme::light(), opened.openers());
        page.resize(900, 600);
        page.show();
        // Checked straight after show(), so the scan is already under way before the event loop
        // has run.
        QVERIFY(page.scanning());
        QTRY_VERIFY(!page.scanning());
        // results() holds full server paths, not bare names.
        QCOMPARE(names(*page.results()), (QStringList{"/files/a/b/deep.jpg", "/files/a/logo.svg", "/files/top.png"}));
        // For pictures imageList() equals results(); for the other kinds it is null, as
        // videosAndDocumentsOpenAlone checks.
        QCOMPARE(page.imageList(), page.results());
        QCOMPARE(labelText(page, "categoryTotal"), QStringLiteral("共 3 个图片，合计 9 B"));
        // The limit notice stays hidden at three results.
        QVERIFY(labelText(page, "categoryLimit").isEmpty());

        // As the list: a tap on a row opens the viewer on that picture, with all of them to page
        // through.
        QVERIFY(page.wallShown());
        // The page opens on the wall; the list button switches to the list view.
        QTest::mouseClick(page.listButton(), Qt::LeftButton);
        QListView *view = list(page);
        QTRY_VERIFY(view->isVisible());
        // Row 1 is the second row of the list, so the viewer is given every result and the
        // position 1.
        const QModelIndex second = view->model()->index(1, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(second).center());
        QCOMPARE(opened.pictures, *page.results());
        QCOMPARE(opened.index, 1);
        QVERIFY(opened.video.isEmpty() && opened.document.isEmpty());
    }

    // The pictures page shows a wall of thumbnails, newest month first with a heading for each;
    // the viewer pages through the wall's pictures in the wall's order. Keys skip the headings.
    void picturesFormAWallByMonth()
    {
        ApiFixture fixture;
        // Four pictures in three folders, with modification times set on the local files so the
        // server reports them. Two fall in one month, one in the month before, and one in a month
        // of the year before.
        const QList<std::pair<QString, QDateTime>> files{
            {QStringLiteral("/files/old.png"), QDateTime(QDate(2025, 12, 15), QTime(12, 0), Qt::UTC)},
            {QStringLiteral("/files/a/new.jpg"), QDateTime(QDate(2026, 11, 20), QTime(9, 0), Qt::UTC)},
            {QStringLiteral("/files/a/mid.jpg"), QDateTime(QDate(2026, 11, 2), QTime(9, 0), Qt::UTC)},
            {QStringLiteral("/files/b/oct.png"), QDateTime(QDate(2026, 10, 5), QTime(9, 0), Qt::UTC)}};
        for (const auto &[path, time] : files) {
            fixture.write(path, "p");
            QFile file(fixture.local(path));
            // The file is opened for writing so that setFileTime can change it.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        }
        AppState state;
        login(state, fixture);
        QCoro::waitFor(state.open(QStringLiteral("/files")));
        Opened opened;
        CategoryPage page(state, CategoryKind::Picture, QovTheme::light(), opened.openers());
        page.resize(900, 600);
        page.show();
        QTRY_VERIFY(!page.scanning());
        QListView *wall = page.wallView();
        QTRY_VERIFY(wall->isVisible());
        QVERIFY(page.wallButton()->isChecked());
        QStringList rows;
        // The wall's model holds headings as rows of their own, so 4 pictures in 3 months make 7
        // rows.
        for (int row = 0; row < page.wallModel()->rowCount(); ++row)
            rows << page.wallModel()->index(row).data().toString();
        // Months as the server writes the time; mid-month times whatever the zones.
        QCOMPARE(rows, (QStringList{"2026 年 11 月", "new.jpg", "mid.jpg", "2026 年 10 月", "oct.png", "2025 年 12 月",
                                    "old.png"}));
        // A heading takes the whole width; the pictures after it start a new line.
        const QRect heading = wall->visualRect(page.wallModel()->index(3));
        QVERIFY(heading.width() > wall->viewport()->width() / 2);
        QVERIFY(wall->visualRect(page.wallModel()->index(4)).top() >= heading.bottom());

        // Row 4 is oct.png. Counting pictures alone it comes third, after new.jpg and mid.jpg, so
        // the viewer opens at index 2: headings are not passed to the viewer.
        QTest::mouseClick(wall->viewport(), Qt::LeftButton, {}, wall->visualRect(page.wallModel()->index(4)).center());
        QCOMPARE(names(opened.pictures), names(*page.results()));
        QCOMPARE(opened.pictures.at(opened.index).name(), QStringLiteral("/files/b/oct.png"));
        QCOMPARE(opened.index, 2);

        // By keys: Home is the first picture (not its heading), Right the next one, Enter opens.
        wall->setFocus();
        // Row 0 is a heading that cannot be selected, so Home lands on row 1, new.jpg. Right then
        // moves to mid.jpg, which Return opens.
        QTest::keyClick(wall, Qt::Key_Home);
        QCOMPARE(wall->currentIndex().row(), 1);
        QTest::keyClick(wall, Qt::Key_Right);
        QTest::keyClick(wall, Qt::Key_Return);
        QCOMPARE(opened.pictures.at(opened.index).name(), QStringLiteral("/files/a/mid.jpg"));
        // Left from the first picture of a month passes its heading to the last of the month before.
        QTest::keyClick(wall, Qt::Key_End);
        // End lands on row 6, old.png. Left skips the heading in row 5 and stops on row 4,
        // oct.png.
        QCOMPARE(wall->currentIndex().data().toString(), QStringLiteral("old.png"));
        QTest::keyClick(wall, Qt::Key_Left);
        QCOMPARE(wall->currentIndex().data().toString(), QStringLiteral("oct.png"));
        QVERIFY(!(page.wallModel()->index(0).flags() & Qt::ItemIsSelectable));
    }

    void videosAndDocumentsOpenAlone_data()
    {
        QTest::addColumn<CategoryKind>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("video") << CategoryKind::Video << "/files/m/clip.mp4";
        QTest::newRow("document") << CategoryKind::Document << "/files/d/readme.md";
    }
    void videosAndDocumentsOpenAlone()
    {
        QFETCH(CategoryKind, kind);
        QFETCH(QString, path);
        ApiFixture fixture;
        // A file of the kind under test with a picture beside it; only the first one is found.
        fixture.write(path, "x");
        fixture.write(QStringLiteral("/files/other.png"), "x");
        AppState state;
        login(state, fixture);
        Opened opened;
        CategoryPage page(state, kind, QovTheme::light(), opened.openers());
        QTRY_VERIFY(!page.scanning());
        QCOMPARE(page.results()->size(), 1);
        // No image list for these kinds, so there is nothing to page through.
        QVERIFY(!page.imageList());
        page.open(page.results()->first());
        QCOMPARE(kind == CategoryKind::Video ? opened.video : opened.document, path);
        // The display name is the last path segment, clip.mp4 or readme.md.
        QCOMPARE(opened.displayName, path.section(u'/', -1));
        QVERIFY(opened.pictures.isEmpty());
    }

    void limitNotice_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("notice");
        // 499 files show no limit notice, and 500 do.
        QTest::newRow("499") << 499 << false;
        QTest::newRow("500") << 500 << true;
    }
    void limitNotice()
    {
        QFETCH(int, files);
        QFETCH(bool, notice);
        ApiFixture fixture;
        for (int i = 0; i < files; ++i)
            fixture.write(QStringLiteral("/files/many/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), "x");
        AppState state;
        login(state, fixture);
        CategoryPage page(state, CategoryKind::Picture, QovTheme::light(), {});
        page.show();
        // Up to 20 seconds for a scan of 500 files.
        QTRY_VERIFY_WITH_TIMEOUT(!page.scanning(), 20000);
        QCOMPARE(page.results()->size(), files);
        // Each file is 1 byte, so the total repeats the file count: 500 files give 500 B.
        QCOMPARE(labelText(page, "categoryTotal"), QStringLiteral("共 %1 个图片，合计 %2 B").arg(files).arg(files));
        QCOMPARE(!labelText(page, "categoryLimit").isEmpty(), notice);
    }

    void switchingKindsDuringAScanShowsOnlyTheNewKind()
    {
        ApiFixture fixture;
        for (const char *folder : {"a", "b", "c"}) {
            // Each of three folders holds one picture and one video.
            fixture.write(QStringLiteral("/files/%1/pic.png").arg(QLatin1String(folder)), "p");
            fixture.write(QStringLiteral("/files/%1/clip.mkv").arg(QLatin1String(folder)), "v");
        }
        AppState state;
        login(state, fixture);
        // Slow listings, so that the picture scan is still walking when the kind changes.
        fixture.server.addFault(Fault::latency(150).on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$")));
        CategoryPage page(state, CategoryKind::Picture, QovTheme::light(), {});
        page.resize(900, 600);
        page.show();
        // The counts move while the walk runs.
        const QRegularExpression moved(QStringLiteral("^已读取 [1-9]\\d* 个文件夹，找到 \\d+ 个文件$"));
        QTRY_VERIFY(moved.match(labelText(page, "scanProgress")).hasMatch());
        QVERIFY(page.scanning());
        // Switched while the picture scan still runs. The results then hold only the three 1-byte
        // videos, 3 B in all.
        page.setKind(CategoryKind::Video);
        QTRY_VERIFY_WITH_TIMEOUT(!page.scanning(), 10000);
        QCOMPARE(names(*page.results()), (QStringList{"/files/a/clip.mkv", "/files/b/clip.mkv", "/files/c/clip.mkv"}));
        QVERIFY(!page.imageList());
        // The overtaken picture scan ends later and must change nothing.
        QTest::qWait(1500);
        // Still three results after the wait, the first a video, with the same total as before.
        QCOMPARE(page.results()->size(), 3);
        QCOMPARE(page.results()->first().name().endsWith(u".mkv"), true);
        QCOMPARE(labelText(page, "categoryTotal"), QStringLiteral("共 3 个视频，合计 3 B"));
    }

    void leavingThePageDuringAScan()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/a/b/c/pic.png"), "p");
        AppState state;
        login(state, fixture);
        fixture.server.addFault(Fault::latency(200).on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$")));
        // Requests from the login are cleared, so the count of list calls starts with the page's
        // own scan.
        fixture.server.clearRequests();
        auto page = std::make_unique<CategoryPage>(state, CategoryKind::Picture, QovTheme::light(), CategoryOpeners{});
        // The page is dropped only once its first list call has reached the server, so the scan is
        // in flight when the page goes.
        QTRY_COMPARE_WITH_TIMEOUT(requestCount(fixture.server.requests(), QStringLiteral("/api/fs/list")), 1, 10000);
        page.reset(); // the scan goes on without the page, reports its progress and ends
        // Down to the deepest folder, and that answer read: every late step has run.
        const auto listedDeepest = [&fixture] {
            for (const RecordedRequest &request : fixture.server.requests()) {
                if (request.decodedPath == u"/api/fs/list" && request.body.contains("\"/files/a/b/c\""))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listedDeepest(), 20000);
        QTest::qWait(600);
        // The session survives the late steps of a scan whose page is gone, and a refresh still
        // goes through.
        QVERIFY(state.loggedIn());
        QCoro::waitFor(state.refresh()); // and the session still works
        QVERIFY(state.loggedIn());
    }

    void scanReportsFoldersAndFiles()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/a/one.png"), "p");
        fixture.write(QStringLiteral("/files/a/b/two.png"), "p");
        AppState state;
        login(state, fixture);
        QCoro::waitFor(state.open(QStringLiteral("/files")));
        QList<QPair<int, int>> reports;
        // Called with the folders read so far and the files found so far.
        const AppState::ScanProgress progress = [&reports](int folders, int files) {
            reports.append({folders, files});
        };
        // Accepts every item, yet found holds 2, so the folders a and b are not among the results.
        const std::function<bool(const FileItem &)> all = [](const FileItem &) {
            return true;
        };
        const auto found = QCoro::waitFor(state.scanByType(all, progress));
        QCOMPARE(found.size(), 2);
        // /files, /files/a, /files/a/b: one report after each folder.
        QCOMPARE(reports, (QList<QPair<int, int>>{{1, 0}, {2, 1}, {3, 2}}));
    }

    void withoutASession()
    {
        AppState state; // nobody logged in: the scan finds nothing and opening asks for a login
        Opened opened;
        CategoryPage page(state, CategoryKind::Document, QovTheme::light(), opened.openers());
        page.show();
        QTRY_VERIFY(!page.scanning());
        QVERIFY(page.results()->isEmpty());
        auto *body = page.findChild<QStackedWidget *>();
        // With nothing found, the body shows its page named emptyView.
        QCOMPARE(body->currentWidget()->objectName(), QStringLiteral("emptyView"));
        page.open(item(QStringLiteral("/a.txt"), QStringLiteral("4")));
        // The snack opener gets the login message, and the document opener is never called.
        QCOMPARE(opened.snack, QStringLiteral("登录状态已失效，请重新登录"));
        QVERIFY(opened.document.isEmpty());
    }
};

// QTEST_MAIN builds the application and runs each private slot as a test. The moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TstCategoryPage)
#include "tst_category_page.moc"
