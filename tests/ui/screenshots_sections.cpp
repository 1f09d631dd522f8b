// Renders the home page with each section of its rail, and the transfer panel over the files,
// on the demo data to PNG files for review: qov_screenshots_sections <folder>.

#include "alist_test_server.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "storage/window_memory.h"
#include "ui/dialogs/offline_download_dialog.h"
#include "ui/dialogs/proxy_dialog.h"
#include "ui/pages/transfer_page.h"
#include "ui/pages/category_page.h"
#include "ui/pages/home_page.h"
#include "ui/theme/qov_theme.h"
#include "ui/lists/transfer_panel.h"
#include "screen_fixture.h"
#include "screenshot_run.h"
#include "ui/theme/ui_font.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Waits 300 ms so layout, stylesheet polish and queued repaints land before the grab. The file is
// named after the shot and the theme, so the name sections-panel under a theme called dark becomes
// sections-panel-dark.png in the output folder.
void save(QWidget &window, const QString &folder, const QString &name, const QString &theme)
{
    QTest::qWait(300);
    const QString path = QDir(folder).filePath(name + u'-' + theme + QStringLiteral(".png"));
    qovtest::saveShot(window.grab(), path);
}

/// `dialog` over the dimmed window, as the user meets it.
void saveWithDialog(QWidget &window, QWidget *dialog, const QString &folder, const QString &name, const QString &theme)
{
    // Shown first, so the dialog has its size and position and has painted once before either grab
    // is taken.
    dialog->show();
    QTest::qWait(300);
    // The window's grab is dimmed with black at alpha 90 of 255, about 35%. The dialog's own grab
    // is then painted over it, so the picture reads as a dialog above a dimmed window.
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    painter.fillRect(shot.rect(), QColor(0, 0, 0, 90));
    // The dialog's top-left corner goes from its own coordinates to screen coordinates and back
    // into the window's, which puts it where the user sees it relative to the window.
    painter.drawPixmap(window.mapFromGlobal(dialog->mapToGlobal(QPoint(0, 0))), dialog->grab());
    // The painter is ended before the pixmap is saved, so every fill and draw has been applied to
    // it.
    painter.end();
    const QString path = QDir(folder).filePath(name + u'-' + theme + QStringLiteral(".png"));
    qovtest::saveShot(shot, path);
}

// Turns the current listing into download records of name and size, skipping folders, in the order
// the listing shows them. The caller splits this list by position, so this order decides which
// files finish and which are held.
QList<TransferManager::DownloadRecord> filesShown(const AppState &state)
{
    QList<TransferManager::DownloadRecord> records;
    for (const FileItem &item : state.displayItems()) {
        if (!item.isDir())
            records.append({item.name(), item.size()});
    }
    return records;
}

} // namespace

int main(int argc, char **argv)
{
    qovtest::ScreenshotRun run(argc, argv);
    const QString &folder = run.folder();
    const QTemporaryDir &home = run.home;
    qovtest::AlistTestServer server;
    qovtest::serveDemo(home, server);

    auto prefs = std::make_shared<PreferenceStore>(home.filePath(QStringLiteral("prefs.ini")));
    // The settings store is created and awaited here, before instance() on the next line is used
    // to point downloads into the temporary home.
    QCoro::waitFor(SettingsStore::create(prefs));
    SettingsStore::instance()->setDownloadDir(home.filePath(QStringLiteral("downloads")));

    // Each pass works on a fresh AppState, signed in with a config file named after the theme,
    // such as dark.json for a theme called dark.
    for (const auto &[themeName, theme] : qovtest::namedThemes()) {
        const std::unique_ptr<AppState> signedIn = run.signIn(server, themeName + QStringLiteral(".json"), prefs);
        AppState &state = *signedIn;

        // Styled as the shell styles it: the application's stylesheet around the page.
        QWidget shell;
        // The object name and WA_StyledBackground let the theme's stylesheet paint this plain
        // QWidget's background, as it would the root of the application's window.
        shell.setObjectName(QStringLiteral("qovRoot"));
        shell.setAttribute(Qt::WA_StyledBackground);
        shell.setPalette(theme.palette());
        shell.setStyleSheet(theme.styleSheet());
        auto *layout = new QVBoxLayout(&shell);
        layout->setContentsMargins(0, 0, 0, 0);
        // The shell owns the page through Qt parenting, so both go when the shell leaves scope at
        // the end of the pass.
        auto *pagePointer = new HomePage(state, theme, nullptr, &shell);
        HomePage &page = *pagePointer;
        layout->addWidget(pagePointer);
        // A fixed 1280 by 800 keeps every shot, in every theme, the same size for review side by
        // side.
        shell.resize(1280, 800);
        shell.show();
        const auto shot = [&](const QString &name) {
            save(shell, folder, name, themeName);
        };

        // Some downloads finished, the rest held: the panel lists both kinds.
        qovtest::openAndWait(state, QStringLiteral("/mirrors"));
        TransferManager *queue = state.transferManager();
        // Each theme downloads into its own folder, so files from an earlier pass are not in the
        // way.
        const QString target = home.filePath(QStringLiteral("downloads/") + themeName);
        const QList<TransferManager::DownloadRecord> records = filesShown(state);
        // Up to the first two files are downloaded to the end, waiting at most 10 seconds for the
        // active list to empty.
        queue->enqueueDownload(records.mid(0, 2), QStringLiteral("/mirrors"), target);
        qovtest::waitOrFault([queue] { return queue->active().isEmpty(); }, 10000);
        // With no slots, the rest are queued without starting and then paused. The limit goes back
        // to 2 only after pauseAll, so none of them can start before the shot. With fewer than
        // three files, records.mid(2) is empty and no held rows appear.
        queue->setMaxConcurrent(0);
        queue->enqueueDownload(records.mid(2), QStringLiteral("/mirrors"), target);
        queue->pauseAll();
        queue->setMaxConcurrent(2);
        // The recycle bin holds a few entries of this server.
        QList<TrashEntry> trash;
        // Deletion times lie 3 hours, 4 days and 45 days before now. 45 days is 3,888,000,000 ms,
        // past the 2,147,483,647 an int holds, so the day counts use a long long literal.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        trash.append(TrashEntry{QStringLiteral("/mirrors/旧镜像.iso"), QStringLiteral("旧镜像.iso"), 734003200, false,
                                now - 3 * 3600 * 1000, std::nullopt});
        trash.append(TrashEntry{QStringLiteral("/相册/2019"), QStringLiteral("2019"), 0, true,
                                now - 4 * 24 * 3600 * 1000LL, std::nullopt});
        trash.append(TrashEntry{QStringLiteral("/上课课程资源包/讲义.pdf"), QStringLiteral("讲义.pdf"), 2300000, false,
                                now - 45 * 24 * 3600 * 1000LL, std::nullopt});
        state.trashService()->saveIndex(trash);
        state.notify();
        shot(QStringLiteral("sections-panel"));

        // Each goSection switches the rail, and the shot that follows shows that section.
        state.goSection(HomeSection::Transfer);
        shot(QStringLiteral("sections-transfer"));
        // The server's background work: a copy on its way, one waiting, a failed offline
        // download, and two that ended.
        {
            // Builds a ServerTask from the fields a row shows; error stays empty unless given.
            const auto task = [](const QString &kind, const QString &id, const QString &name, int taskState,
                                 double progress, qint64 bytes, const QString &error = {}) {
                ServerTask made;
                made.kind = kind;
                made.id = id;
                made.name = name;
                made.state = taskState;
                made.progress = progress;
                made.totalBytes = bytes;
                made.error = error;
                return made;
            };
            ServerTasks *tasks = state.serverTasks();
            // Four tasks, with progress 45, 0, 12 and 100, tracked together under the path given
            // as the second argument.
            tasks->track({task(QStringLiteral("copy"), QStringLiteral("1"),
                               QStringLiteral("copy [/影视库](/电影/星际穿越.mkv) to [/Windows备份](/)"),
                               ServerTask::Running, 45, 4'612'000'000),
                          task(QStringLiteral("copy"), QStringLiteral("2"),
                               QStringLiteral("copy [/相册](/2023) to [/Windows备份](/)"), ServerTask::Pending, 0, 0),
                          task(QStringLiteral("offline_download"), QStringLiteral("3"),
                               QStringLiteral("download https://mirror.example.org/debian-12.iso to [/mirrors](/)"),
                               ServerTask::Failed, 12, 0, QStringLiteral("failed to download: 404 Not Found")),
                          task(QStringLiteral("copy"), QStringLiteral("4"),
                               QStringLiteral("copy [/上课课程资源包](/讲义.pdf) to [/home](/ann)"),
                               ServerTask::Succeeded, 100, 2'300'000)},
                         QStringLiteral("/Windows备份"));
            tasks->dispose(); // nothing asks the server about these made-up tasks
            // findChild gives null unless a TransferPage is in the shell's tree, and then this
            // shot is skipped. After the shot the filter goes back to All.
            if (auto *transfers = shell.findChild<TransferPage *>()) {
                transfers->setFilter(TransferPage::ServerTasks);
                shot(QStringLiteral("sections-server-tasks"));
                transfers->setFilter(TransferPage::All);
            }
        }
        state.goSection(HomeSection::Trash);
        shot(QStringLiteral("sections-trash"));
        state.goSection(HomeSection::Settings);
        shot(QStringLiteral("sections-settings"));
        // The manual proxy, as a user on a SOCKS5 tunnel fills it in.
        {
            ProxySetting manual;
            manual.mode = ProxyMode::Manual;
            manual.type = QNetworkProxy::Socks5Proxy;
            manual.host = QStringLiteral("192.168.1.2");
            manual.port = 1080;
            manual.user = QStringLiteral("ann");
            manual.password = QStringLiteral("secret");
            // The dialog lives on the stack of this block and is gone before the next dialog
            // opens.
            ProxyDialog dialog(manual, theme, &shell);
            saveWithDialog(shell, &dialog, folder, QStringLiteral("settings-proxy"), themeName);
        }
        // 离线下载 over the files, a link typed and a line that is not one.
        {
            // Back to Files and /mirrors, so the offline download dialog is shot over the file
            // list.
            state.goSection(HomeSection::Files);
            qovtest::openAndWait(state, QStringLiteral("/mirrors"));
            OfflineDownloadDialog dialog(QStringLiteral("/mirrors"),
                                         {QStringLiteral("SimpleHttp"), QStringLiteral("aria2")}, theme, &shell);
            // Three lines of different kinds, one of them not a link, so the shot shows how the
            // dialog treats each.
            dialog.linksField()->setPlainText(
                QStringLiteral("https://mirror.example.org/debian-12.iso\nmagnet:?xt=urn:btih:c9e15763\n不是链接"));
            // start() runs on the typed lines before the shot is taken.
            dialog.start();
            saveWithDialog(shell, &dialog, folder, QStringLiteral("files-offline-download"), themeName);
        }

        // The type pages scan from the root of the storages.
        qovtest::openAndWait(state, QStringLiteral("/"));
        // Each type page gets up to 20 seconds. The check keeps waiting while sectionPage() is not
        // yet a CategoryPage, since qobject_cast then gives null.
        for (const auto &[section, name] : {std::pair{HomeSection::Pictures, QStringLiteral("sections-pictures")},
                                            std::pair{HomeSection::Videos, QStringLiteral("sections-videos")},
                                            std::pair{HomeSection::Docs, QStringLiteral("sections-docs")}}) {
            state.goSection(section);
            auto *category = qobject_cast<CategoryPage *>(page.sectionPage());
            qovtest::waitOrFault([category] { return category && !category->scanning(); }, 20000);
            shot(name);
        }
        // Nothing left to run: the panel folds to its header.
        state.goSection(HomeSection::Files);
        qovtest::openAndWait(state, QStringLiteral("/mirrors"));
        // cancelAll runs after /mirrors is reopened, so the last shot shows the panel over the
        // file list with nothing left in the queue.
        queue->cancelAll();
        shot(QStringLiteral("sections-panel-done"));
        // Detached at the end of every pass while signedIn and the shell still exist. Both are
        // destroyed only afterwards, the shell first, in reverse order of declaration.
        WindowMemoryStore::detach();
    }
    return qovtest::screenResult();
}
