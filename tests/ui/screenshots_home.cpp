// Renders the home page on the demo data to PNG files for review: qov_screenshots_home <folder>.

#include "alist_test_server.h"
#include "state/app_state.h"
#include "storage/window_memory.h"
#include "ui/pages/file_browser.h"
#include "ui/pages/home_bars.h"
#include "ui/pages/home_page.h"
#include "ui/theme/qov_theme.h"
#include "ui/views/drop_zone.h"
#include "ui/lists/file_list_model.h"
#include "ui/lists/file_pointer.h"
#include "ui/lists/file_table.h"
#include "ui/lists/thumbnail_loader.h"
#include "screen_fixture.h"
#include "screenshot_run.h"
#include "ui/theme/ui_font.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Signs in to a demo test server once per named theme and walks one HomePage through folders, view
// modes, selection, cut, drag and drop, search, empty, notes, error and badge states, saving a PNG
// after each. Shooter binds the output folder, the page and the theme name, so each shot needs
// only a name. Its save waits for the page's thumbnail loader to go idle before grabbing, so the
// pictures appear in the image. Each theme gets its own preference and config files. Later steps
// undo earlier ones (clearSelection, clearClipboard, clearSearch, back to List view), so each shot
// shows only its own state.
class Shooter
{
public:
    Shooter(const QString &folder, HomePage &page, const QString &theme)
        : m_folder(folder)
        , m_page(page)
        , m_theme(theme)
    { }

    void save(const QString &name)
    {
        // The first pause lets the page lay out and queue thumbnail requests for what is on screen
        // before the idle check. The second pause lets the images that arrived be painted.
        QTest::qWait(120);
        // Thumbnails of what is on screen first.
        ThumbnailLoader *thumbs = m_page.thumbnails();
        qovtest::waitOrFault([thumbs] { return thumbs->inFlight() == 0 && thumbs->waiting() == 0; }, 8000);
        QTest::qWait(250);
        // Files are named name-theme.png; for example, home-grid with the light theme gives
        // home-grid-light.png.
        const QString path = QDir(m_folder).filePath(name + u'-' + m_theme + QStringLiteral(".png"));
        qovtest::saveShot(m_page.grab(), path);
    }

private:
    QString m_folder;
    // This is a reference, so the page must outlive the Shooter. It does, since both live in the
    // same loop body and the page is declared first.
    HomePage &m_page;
    QString m_theme;
};

} // namespace

int main(int argc, char **argv)
{
    qovtest::ScreenshotRun run(argc, argv);
    const QString &folder = run.folder();
    const QTemporaryDir &home = run.home;
    qovtest::AlistTestServer server;
    // One server, filled by serveDemo from files under home, serves every theme pass.
    qovtest::serveDemo(home, server);

    for (const auto &[themeName, theme] : qovtest::namedThemes()) {
        // Each theme gets its own ini and json files.
        auto prefs = std::make_shared<PreferenceStore>(home.filePath(themeName + QStringLiteral(".ini")));
        // The unique_ptr keeps the signed-in state alive for the whole loop body; state is an
        // alias to it.
        const std::unique_ptr<AppState> signedIn = run.signIn(server, themeName + QStringLiteral(".json"), prefs);
        AppState &state = *signedIn;

        HomePage page(state, theme);
        page.setPalette(theme.palette());
        page.resize(1280, 800);
        page.show();
        Shooter shot(folder, page, themeName);

        qovtest::openAndWait(state, QStringLiteral("/相册"));
        shot.save(QStringLiteral("home-list"));
        // Grid view stays on when the next folder is opened, and it is set back to List before the
        // selection shots.
        state.setViewMode(ViewMode::Grid);
        shot.save(QStringLiteral("home-grid"));
        qovtest::openAndWait(state, QStringLiteral("/相册/旅行"));
        shot.save(QStringLiteral("home-grid-pictures"));
        state.setViewMode(ViewMode::List);

        qovtest::openAndWait(state, QStringLiteral("/上课课程资源包"));
        // The selection and cut steps use fixed indexes 1 to 4, so this folder must list at least
        // five entries.
        const QList<FileItem> shown = state.displayItems();
        state.toggleSelect(shown.at(1));
        state.toggleSelect(shown.at(3));
        shot.save(QStringLiteral("home-selection"));
        state.clearSelection();
        // Cut and waiting for a paste: drawn faded.
        state.clip({shown.at(2), shown.at(4)}, true);
        shot.save(QStringLiteral("home-cut"));
        state.clearClipboard();

        // A file held and dragged over a folder row: the row lights up (the card that follows
        // the pointer is a window of its own, not in the picture).
        {
            QListView *list = page.browser()->table()->listView();
            FileListModel *model = page.browser()->table()->model();
            // Scans for the first row whose item is a folder. The dragged file is always the last
            // row.
            int folderRow = 0;
            while (folderRow < model->rowCount() && !model->itemAt(folderRow).isDir())
                ++folderRow;
            const int fileRow = model->rowCount() - 1;
            QWidget *viewport = list->viewport();
            // sendEvent delivers each event to the viewport synchronously. The buttons state is
            // LeftButton for press and move and NoButton only on release, which is how a held drag
            // looks.
            const auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button) {
                QMouseEvent event(type, at, viewport->mapToGlobal(at), button,
                                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &event);
            };
            const QPoint from = list->visualRect(model->index(fileRow)).center();
            const QPoint to = list->visualRect(model->index(folderRow)).center();
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            // Holding longer than FilePointer::kHoldMs, plus a 50 ms margin, turns the press into
            // a drag. The 12 px move then starts it before the jump to the folder row.
            QTest::qWait(FilePointer::kHoldMs + 50);
            send(QEvent::MouseMove, from + QPoint(0, -12), Qt::NoButton);
            send(QEvent::MouseMove, to, Qt::NoButton);
            shot.save(QStringLiteral("home-drop-onto"));
            // Moving back to the start row before the release keeps the file from being dropped
            // into the folder.
            send(QEvent::MouseMove, from, Qt::NoButton);
            send(QEvent::MouseButtonRelease, from, Qt::LeftButton);

            // Files from the desktop over the same folder row.
            DropOverlay *overlay = page.dropZone()->overlay();
            const QRect rowArea = list->visualRect(model->index(folderRow));
            // The row's rectangle is mapped from viewport to drop-zone coordinates, so the
            // highlight lies over the same row. It is cleared and hidden after the shot so later
            // shots do not show it.
            overlay->setSpot(QRect(viewport->mapTo(page.dropZone(), rowArea.topLeft()), rowArea.size()),
                             model->itemAt(folderRow).name());
            overlay->show();
            overlay->raise();
            shot.save(QStringLiteral("home-drop-files-onto"));
            overlay->setSpot(std::nullopt, QString());
            overlay->hide();
        }

        // The walk is held back so that its progress can be seen.
        server.addFault(
            qovtest::Fault::latency(1500).on(QString(), QStringLiteral("^/api/fs/(list|search)$")).times(1));
        // The fault added above applies once, holding the first list or search call for 1.5 s, so
        // the searching shot is taken while that call is still running.
        QLineEdit *search = page.browser()->topBar()->searchBox();
        search->setText(QStringLiteral("讲义"));
        state.setQuery(search->text());
        // Waits for searching to turn on before the first shot and off before the second. Without
        // the first wait, the shot could come before the search has started.
        qovtest::waitOrFault([&state] { return state.searching(); }, 3000);
        shot.save(QStringLiteral("home-searching"));
        qovtest::waitOrFault([&state] { return !state.searching(); }, 8000);
        shot.save(QStringLiteral("home-search-results"));
        state.clearSearch();

        qovtest::openAndWait(state, QStringLiteral("/上课课程资源包/空文件夹"));
        shot.save(QStringLiteral("home-empty"));

        // The header and readme the administrator wrote for a folder.
        qovtest::openAndWait(state, QStringLiteral("/home/ann"));
        shot.save(QStringLiteral("home-folder-notes"));

        // A one-time 403 with a JSON error body on the next list call, so only the folder opened
        // below fails.
        server.addFault(qovtest::Fault::jsonError(403, QStringLiteral("permission denied"))
                            .on(QString(), QStringLiteral("^/api/fs/list$"))
                            .times(1));
        qovtest::openAndWait(state, QStringLiteral("/Windows备份"));
        shot.save(QStringLiteral("home-error"));

        // Badges: entries in the recycle bin's index, downloads held in the queue.
        qovtest::openAndWait(state, QStringLiteral("/mirrors"));
        QList<TrashEntry> trash;
        // The light theme gets 3 trash entries and every other theme 120, so the badge is shown
        // with both a small and a large count.
        for (int i = 0; i < (themeName == u"light" ? 3 : 120); ++i)
            trash.append(TrashEntry{QStringLiteral("/mirrors/old %1.txt").arg(i), QStringLiteral("old %1.txt").arg(i),
                                    10, false, 1700000000000, std::nullopt});
        state.trashService()->saveIndex(trash);
        // Every file in the folder is queued for download into home/downloads and then paused, so
        // the queue keeps its count for the badge. cancelAll after the shot empties it again.
        QList<TransferManager::DownloadRecord> records;
        for (const FileItem &item : state.displayItems()) {
            if (!item.isDir())
                records.append({item.name(), item.size()});
        }
        state.transferManager()->enqueueDownload(records, QStringLiteral("/mirrors"),
                                                 home.filePath(QStringLiteral("downloads")));
        state.transferManager()->pauseAll();
        state.notify();
        shot.save(QStringLiteral("home-badges"));
        state.transferManager()->cancelAll();

        state.goSection(HomeSection::Pictures);
        shot.save(QStringLiteral("home-pictures"));
        state.goSection(HomeSection::Files);
        // Detached at the end of each theme pass.
        WindowMemoryStore::detach();
    }
    return qovtest::screenResult();
}
