// Renders the transfer page and panel, the recycle-bin page and the settings page to PNG files for
// review: qov_screenshots_manage <folder>.

#include "alist_test_server.h"
#include "screen_fixture.h"
#include "screenshot_run.h"
#include "manage_fixture.h"
#include "test_users.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "trash/trash_service.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/transfer_page.h"
#include "ui/pages/trash_page.h"
#include "ui/theme/qov_theme.h"
#include "ui/lists/transfer_panel.h"
#include "ui/theme/ui_font.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

using qovtest::TaskLook;

namespace {

// Renders the transfer page (empty, mixed, uploads only, failed), the floating transfer panel over
// a backdrop, the recycle-bin page (empty and with entries) and the settings page, once per named
// theme, saving each as a PNG. A local test server exposes the temporary home as /files to an
// admin user. Each theme pass creates its own settings store, signs in an AppState, and builds a
// separate AlistApi from the same config for the transfer managers and the trash service. Queues
// are filled with fixed task looks by fillQueue, not by real transfers. themed puts the theme's
// style sheet before the widget's own, so the widget's rules come later.
void save(QWidget &widget, const QString &folder, const QString &name, QSize size = {1280, 800})
{
    widget.resize(size);
    widget.show();
    // A 200 ms settle after show, so layout and styling are in place before the grab.
    QTest::qWait(200);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    qovtest::saveShot(widget.grab(), path);
}

void themed(QWidget *widget, const QovTheme &theme)
{
    widget->setPalette(theme.palette());
    widget->setStyleSheet(theme.styleSheet() + widget->styleSheet());
}

// kMiB is 1,048,576 bytes; for example, 640 * kMiB is 671,088,640.
const qint64 kMiB = 1024 * 1024;

QList<TaskLook> mixedLooks()
{
    // Eight tasks covering both kinds and six states. Fields after the state are given by
    // position, and the shorter entries leave the trailing ones at their defaults. 820 * 1024 is
    // 820 KiB.
    return {
        {TransferKind::Download, TransferState::Transferring, 640 * kMiB, 212 * kMiB, 6.4 * kMiB},
        {TransferKind::Upload, TransferState::Transferring, 48 * kMiB, 30 * kMiB, 820 * 1024},
        {TransferKind::Download, TransferState::Waiting, 12 * kMiB},
        {TransferKind::Upload, TransferState::Paused, 10 * kMiB, kMiB},
        {TransferKind::Download, TransferState::Failed, 3 * kMiB, 0, 0,
         QStringLiteral("下载失败：连接被服务器关闭（已自动重试 3 次）")},
        {TransferKind::Upload, TransferState::Canceled, 5 * kMiB, 2 * kMiB},
        {TransferKind::Download, TransferState::Success, 268 * kMiB, 268 * kMiB},
        {TransferKind::Upload, TransferState::Success, 4 * kMiB, 4 * kMiB},
    };
}

/// A stand-in for the file browser the panel floats over.
class Backdrop final : public QWidget
{
public:
    explicit Backdrop(const QovTheme &theme)
    {
        // The object name together with WA_StyledBackground lets a style-sheet rule matching that
        // name paint this widget's background, which a plain QWidget subclass would not draw.
        setObjectName(QStringLiteral("qovPage"));
        setAttribute(Qt::WA_StyledBackground);
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(QStringLiteral("文件列表"), this);
        label->setProperty("role", QStringLiteral("muted"));
        layout->addWidget(label, 0, Qt::AlignCenter);
        themed(this, theme);
    }
};

} // namespace

int main(int argc, char **argv)
{
    qovtest::ScreenshotRun run(argc, argv);
    const QString &folder = run.folder();
    const QTemporaryDir &home = run.home;

    qovtest::AlistTestServer server;
    // The temporary home itself is mounted as /files.
    server.addStorage(QStringLiteral("/files"), home.path());
    server.addUser(qovtest::makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
    server.start();

    for (const auto &[themeName, theme] : qovtest::namedThemes()) {
        auto prefs = std::make_shared<PreferenceStore>(home.filePath(themeName + QStringLiteral(".ini")));
        // The settings store is created on this theme's ini. The download folder is fixed, so the
        // settings shot shows the same path on every run.
        SettingsStore *settings = QCoro::waitFor(SettingsStore::create(prefs));
        settings->setDownloadDir(QStringLiteral("/home/ann/Downloads"));
        AppState state(ConfigStore(home.filePath(QStringLiteral("cfg-%1.json").arg(themeName))), prefs);
        ServerConfig config{server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
        QCoro::waitFor(state.login(config));
        // A second API client built from the same config, used by the managers and the trash
        // service below.
        auto api = std::make_shared<AlistApi>(config);

        {
            // A manager with nothing queued gives the empty page.
            TransferManager empty(api);
            TransferPage page(state, &empty, settings, theme);
            themed(&page, theme);
            save(page, folder, QStringLiteral("transfer-empty-%1").arg(themeName));
        }
        {
            TransferManager manager(api);
            qovtest::fillQueue(manager, mixedLooks());
            manager.setMaxConcurrent(2); // as a session would show it; nothing pumps here
            TransferPage page(state, &manager, settings, theme);
            themed(&page, theme);
            save(page, folder, QStringLiteral("transfer-mixed-%1").arg(themeName));
            // The same page and queue are reused, so the uploads shot is the mixed queue narrowed
            // to uploads.
            page.setFilter(TransferPage::Uploads);
            save(page, folder, QStringLiteral("transfer-uploads-%1").arg(themeName));
        }
        {
            TransferManager manager(api);
            // Two failed tasks, one with a message far longer than the other, to show how a row
            // handles a message that does not fit.
            qovtest::fillQueue(manager,
                               {{TransferKind::Download, TransferState::Failed, 80 * kMiB, 0, 0,
                                 QStringLiteral("下载失败：服务器拒绝了请求（403 Forbidden）。请检查该存储的访问"
                                                "权限，或者联系管理员确认你的账号是否仍有下载权限；"
                                                "这段文字很长，只显示两行，多余的部分以省略号结束。")},
                                {TransferKind::Upload, TransferState::Failed, 2 * kMiB, 0, 0,
                                 QStringLiteral("上传失败：目标文件夹不存在")}});
            TransferPage page(state, &manager, settings, theme);
            themed(&page, theme);
            save(page, folder, QStringLiteral("transfer-failed-%1").arg(themeName));
        }
        {
            TransferManager manager(api);
            qovtest::fillQueue(manager, {{TransferKind::Download, TransferState::Success, 268 * kMiB, 268 * kMiB},
                                         {TransferKind::Upload, TransferState::Success, 4 * kMiB, 4 * kMiB}});
            Backdrop backdrop(theme);
            backdrop.resize(900, 600);
            // The panel is a child of the backdrop, so grabbing the backdrop takes the panel with
            // it. It is first grabbed as built, then again after setExpanded(true).
            TransferPanel panel(&manager, theme, {}, &backdrop);
            save(backdrop, folder, QStringLiteral("panel-collapsed-%1").arg(themeName), {900, 600});
            panel.setExpanded(true);
            save(backdrop, folder, QStringLiteral("panel-expanded-done-%1").arg(themeName), {900, 600});
        }
        {
            TransferManager manager(api);
            qovtest::fillQueue(manager, mixedLooks());
            Backdrop backdrop(theme);
            backdrop.resize(900, 600);
            TransferPanel panel(&manager, theme, {}, &backdrop);
            // Here the mixed queue is grabbed with no setExpanded call.
            save(backdrop, folder, QStringLiteral("panel-expanded-%1").arg(themeName), {900, 600});
        }

        {
            TrashService trash(api, prefs);
            // An empty index is saved before the page is built, so the first shot shows no
            // entries.
            trash.saveIndex({});
            TrashPage page(state, &trash, theme, {});
            themed(&page, theme);
            save(page, folder, QStringLiteral("trash-empty-%1").arg(themeName));
            // Times are relative to now, so the ages read the same on every run: 45 days, 3 days,
            // 5 hours, 12 minutes, 2 minutes and 10 seconds ago. The LL keeps 45 days in 64 bits,
            // since 3,888,000,000 ms is more than a 32-bit int can hold.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const qint64 minute = 60 * 1000;
            trash.saveIndex({
                {QStringLiteral("/files/旧项目"), QStringLiteral("旧项目"), 0, true, now - 45LL * 24 * 60 * minute, {}},
                {QStringLiteral("/files/backup.TAR"),
                 QStringLiteral("backup.TAR"),
                 734 * kMiB,
                 false,
                 now - 3LL * 24 * 60 * minute,
                 {}},
                {QStringLiteral("/files/docs/季度报告.pdf"),
                 QStringLiteral("季度报告.pdf"),
                 1536 * 1024,
                 false,
                 now - 5 * 60 * minute,
                 {}},
                {QStringLiteral("/files/photos/海边.jpg"),
                 QStringLiteral("海边.jpg"),
                 3 * kMiB,
                 false,
                 now - 12 * minute,
                 {}},
                {QStringLiteral("/files/music/song.flac"),
                 QStringLiteral("song.flac"),
                 28 * kMiB,
                 false,
                 now - 10000,
                 {}},
                {QStringLiteral("/files/notes.txt"), QStringLiteral("notes.txt"), 900, false, now - 2 * minute, {}},
            });
            // The page was built before this index was written, so it has to reload to show the
            // entries.
            page.reload();
            save(page, folder, QStringLiteral("trash-entries-%1").arg(themeName));
        }

        {
            SettingsPage page(state, *settings, theme);
            themed(&page, theme);
            // Grabbed at 1400 px tall, more than the other pages, so more of the settings fit in
            // the picture.
            save(page, folder, QStringLiteral("settings-%1").arg(themeName), {1280, 1400});
        }
        // Logs out at the end of each theme pass; the next pass signs in a new state.
        QCoro::waitFor(state.logout());
    }
    return qovtest::screenResult();
}
