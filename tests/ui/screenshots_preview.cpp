// Renders the item actions and the previews to PNG files for review:
// qov_screenshots_preview <folder>.

#include "alist_test_server.h"
#include "screen_fixture.h"
#include "screenshot_run.h"
#include "net/alist_api.h"
#include "platform/window_fullscreen.h"
#include "test_users.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/dialogs/file_info_dialogs.h"
#include "ui/dialogs/full_preview_dialog.h"
#include "ui/dialogs/key_sheet_dialog.h"
#include "ui/dialogs/target_dialog.h"
#include "ui/dialogs/text_prompt_dialog.h"
#include "ui/theme/qov_theme.h"
#include "ui/previews/image_viewer.h"
#include "ui/previews/text_preview.h"
#include "ui/previews/thumb_strip.h"
#include "ui/widgets/item_context_menu.h"
#include "ui/theme/ui_font.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Builds a photo folder of eight generated landscape JPEGs and a Markdown note in the temporary
// home, and serves them through a test server with thumbnails enabled. For each named theme it
// saves PNGs of the context menus, the dialogs, the image viewer (in a window and full screen) and
// the text preview with and without an error. Previews open in a FullPreviewDialog over a painted
// Backdrop window, and composite draws the dialog's grab onto the window's grab so the saved image
// shows both. One AlistApi, logged in as admin, serves every step: listed reads the picture folder
// once, folderNames feeds the target dialog's lister, and the API's links feed the viewers.
void savePixmap(const QPixmap &pixmap, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    qovtest::saveShot(pixmap, path);
}

void saveWidget(QWidget &widget, const QString &folder, const QString &name)
{
    widget.show();
    // A 250 ms wait after show lets the widget lay out and paint before the grab.
    QTest::qWait(250);
    savePixmap(widget.grab(), folder, name);
}

/// The folders directly inside `path`.
QCoro::Task<QStringList> folderNames(AlistApi *api, QString path)
{
    // Waits for the listing, then keeps only the folder entries, in the order itemsByName gives.
    // path is taken by value, so it stays valid while the coroutine is suspended.
    const FileListResult listing = co_await api->list(path);
    QStringList names;
    for (const FileItem &item : listing.itemsByName()) {
        if (item.isDir())
            names << item.name();
    }
    co_return names;
}

/// A landscape: sky, sun and hills in the hue given, with a caption.
QByteArray landscape(int hue, const QString &caption)
{
    // Paints a 1600×1000 image: a sky gradient from hue to hue + 30, a fixed pale sun, hills in
    // hue + 120 and a white caption. The modulo keeps hues within 0–359; for example, hue 280
    // gives a sky ending at 310 and hills at 40.
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 1000);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 60, 255));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 170));
    painter.drawEllipse(QPointF(1180, 300), 120, 120);
    painter.setBrush(QColor::fromHsv((hue + 120) % 360, 120, 140));
    QPainterPath hills;
    hills.moveTo(0, 1000);
    hills.cubicTo(300, 560, 700, 900, 1000, 640);
    hills.cubicTo(1250, 450, 1450, 800, 1600, 700);
    hills.lineTo(1600, 1000);
    painter.drawPath(hills);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(64);
    painter.setFont(font);
    painter.drawText(QRect(60, 60, 1000, 100), Qt::AlignLeft, caption);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory as JPEG at quality 88; the bytes are returned for writeFile.
    image.save(&buffer, "JPG", 88);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first, since the files go into subfolders of home that do not
    // exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

/// The main window behind a preview: the page background with a stand-in for the file list.
class Backdrop final : public QWidget
{
public:
    explicit Backdrop(const QovTheme &theme)
        : m_theme(theme)
    {
        setWindowTitle(QStringLiteral("Nuvra网盘"));
        resize(1280, 800);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Fills the background, a 220 px side column, and 14 rows that start at y 90, sit 48 px
        // apart and are 40 px tall, each with a numbered name in muted text.
        painter.fillRect(rect(), m_theme.background);
        painter.fillRect(QRect(0, 0, 220, height()), m_theme.surface);
        for (int row = 0; row < 14; ++row) {
            const QRect line(250, 90 + row * 48, width() - 290, 40);
            painter.fillRect(line, m_theme.surface);
            painter.setPen(m_theme.mutedText);
            painter.drawText(line.adjusted(16, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("照片_%1.jpg").arg(row + 1));
        }
    }

private:
    // The theme is held by value, so the backdrop does not depend on the caller's theme object
    // lasting.
    QovTheme m_theme;
};

/// The window with the preview dialog over it, as the user sees them together.
QPixmap composite(QWidget &window, FullPreviewDialog &dialog)
{
    QPixmap result = window.grab();
    QPainter painter(&result);
    // The dialog's grab is drawn at (0, 0) of the window's grab, over its top-left corner.
    painter.drawPixmap(0, 0, dialog.grab());
    return result;
}

QList<FileItem> listed(AlistApi &api, const QString &path)
{
    QList<FileItem> items;
    // Blocks on the listing and turns each raw JSON entry into a FileItem, keeping the server's
    // order.
    for (const QJsonObject &entry : QCoro::waitFor(api.list(path)).content)
        items.append(FileItem::fromJson(entry));
    return items;
}

} // namespace

int main(int argc, char **argv)
{
    qovtest::ScreenshotRun run(argc, argv);
    const QString &folder = run.folder();
    const QTemporaryDir &home = run.home;

    const QString pics = home.filePath(QStringLiteral("files/照片"));
    const QStringList captions{"海边日落", "山间小路", "城市夜景", "湖畔清晨", "雪山", "草原", "森林", "峡谷"};
    // One picture per caption, named IMG_2040 to IMG_2047, with hues 0, 40, … 280.
    for (int i = 0; i < captions.size(); ++i)
        writeFile(pics + QStringLiteral("/IMG_%1.jpg").arg(2040 + i), landscape(i * 40, captions.at(i)));
    // The note mixes headings, a list, a code block and one long line, so the text preview shows
    // wrapping.
    writeFile(home.filePath(QStringLiteral("files/docs/README.md")),
              QStringLiteral("# Nuvra网盘\n\n自托管 AList 服务器的桌面客户端。\n\n"
                             "## 功能\n- 上传、下载文件和整个文件夹，断点续传、自动重试\n"
                             "- 新建、重命名、移动、复制、删除，获取分享链接\n"
                             "- 回收站：还原或彻底删除\n- 图片与文本在线预览\n\n"
                             "## 运行\n```sh\nscripts/run\n```\n\n"
                             "A very long line that shows how wrapping works when the window is "
                             "narrower than the text: lorem ipsum dolor sit amet, consectetur "
                             "adipiscing elit, sed do eiusmod tempor incididunt ut labore.\n")
                  .toUtf8());

    qovtest::AlistTestServer server;
    qovtest::StorageOptions thumbs;
    thumbs.thumbnails = true;
    // Thumbnails are enabled for this storage through the options passed here.
    server.addStorage(QStringLiteral("/files"), home.filePath(QStringLiteral("files")), thumbs);
    server.addUser(qovtest::makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
    server.start();
    ServerConfig config{server.url(), QStringLiteral("admin"), QStringLiteral("admin123")};
    AlistApi api(config);
    QCoro::waitFor(api.login());
    // The picture list is read once, before the theme loop, and every theme's image viewer reuses
    // it.
    const QList<FileItem> pictures = listed(api, QStringLiteral("/files/照片"));
    // One network manager is handed to every image viewer.
    QNetworkAccessManager network;

    for (const auto &[themeName, theme] : qovtest::namedThemes()) {
        // Shot names come out as preview-<what>-<theme>; for example, preview-image-viewer-light.
        const auto name = [&themeName](const char *what) {
            return QStringLiteral("preview-%1-%2").arg(QLatin1String(what), themeName);
        };

        {
            ItemContextMenu menu(false, 2, theme, {});
            menu.popup(QPoint(100, 100));
            // popup followed by a 250 ms wait lets the menu appear before the rename action is
            // highlighted and grabbed.
            QTest::qWait(250);
            menu.setActiveAction(menu.actionFor(QStringLiteral("rename")));
            QTest::qWait(50);
            savePixmap(menu.grab(), folder, name("context-menu"));
            // Each menu is hidden after its shot so it does not stay over later grabs.
            menu.hide();
            // This menu passes true and 0 where the first passed false and 2, and it is saved as
            // the folder menu.
            ItemContextMenu folderMenu(true, 0, theme, {});
            folderMenu.popup(QPoint(100, 100));
            QTest::qWait(250);
            savePixmap(folderMenu.grab(), folder, name("context-menu-folder"));
            folderMenu.hide();
        }

        {
            TextPromptDialog newFolder(TextPromptDialog::newFolder(), theme);
            saveWidget(newFolder, folder, name("dialog-new-folder"));
            TextPromptDialog rename(TextPromptDialog::rename(QStringLiteral("IMG_2040.jpg")), theme);
            saveWidget(rename, folder, name("dialog-rename"));
            TextPromptDialog saveTo(TextPromptDialog::saveTo(QStringLiteral("C:\\Users\\lin\\Downloads")), theme);
            saveWidget(saveTo, folder, name("dialog-save-to"));
            // The unique_ptr owns each parentless dialog, so all four are freed when the block
            // ends. The counts 1, 3, 1 and 5 give one-item and many-item wording.
            std::unique_ptr<ConfirmDialog> trashOne(ConfirmDialog::moveToTrash(1, theme, nullptr));
            saveWidget(*trashOne, folder, name("dialog-trash-one"));
            std::unique_ptr<ConfirmDialog> trashMany(ConfirmDialog::moveToTrash(3, theme, nullptr));
            saveWidget(*trashMany, folder, name("dialog-trash-many"));
            std::unique_ptr<ConfirmDialog> foreverOne(ConfirmDialog::deleteForever(1, theme, nullptr));
            saveWidget(*foreverOne, folder, name("dialog-delete-forever-one"));
            std::unique_ptr<ConfirmDialog> foreverMany(ConfirmDialog::deleteForever(5, theme, nullptr));
            saveWidget(*foreverMany, folder, name("dialog-delete-forever-many"));
            UnsupportedFileDialog unsupported(QStringLiteral("安装包.exe"), QStringLiteral("文件"),
                                              QStringLiteral("48.3 MB"), theme);
            saveWidget(unsupported, folder, name("dialog-unsupported"));
            PropertiesDialog props(QStringLiteral("IMG_2040.jpg"),
                                   {QStringLiteral("图片"), QStringLiteral("186.4 KB"), QStringLiteral("今天 14:32"),
                                    QStringLiteral("/files/照片/IMG_2040.jpg")},
                                   theme);
            saveWidget(props, folder, name("dialog-properties"));
            TargetDialog::Setup setup;
            setup.sources = {QStringLiteral("/files/照片/IMG_2040.jpg")};
            setup.quickFolders = {QStringLiteral("/"), QStringLiteral("/files")};
            setup.recent = {QStringLiteral("/files/docs")};
            setup.start = QStringLiteral("/files/照片");
            AlistApi *client = &api;
            // The lister captures the API pointer by value and hands each requested path to
            // folderNames, so the dialog can list any folder it opens.
            setup.lister = [client](QString path) {
                return folderNames(client, std::move(path));
            };
            TargetDialog move(setup, theme);
            move.show();
            // Opened at the pictures' own folder, which a move refuses; then the documents.
            qovtest::waitOrFault([&move] { return move.folders()->isRead(QStringLiteral("/files")); }, 5000);
            saveWidget(move, folder, name("dialog-move-to-refused"));
            // choose moves the target to the documents folder before the second shot of the same
            // dialog.
            move.choose(QStringLiteral("/files/docs"));
            saveWidget(move, folder, name("dialog-move-to"));
            KeySheetDialog keys(theme);
            saveWidget(keys, folder, name("dialog-keys"));
        }

        // One backdrop per theme, shown before the previews so composite has a rendered window to
        // grab.
        Backdrop window(theme);
        window.show();

        {
            AlistApi *client = &api;
            ImageViewer::ResolveUrl resolve = [client](FileItem item) {
                return client->previewLink(QStringLiteral("/files/照片/") + item.name());
            };
            ImageViewer::ThumbUrl thumbUrl = [client](const FileItem &item) {
                return client->thumbUrl(item);
            };
            // Opens at index 2 of the picture list. The viewer is not deleted here; it is passed
            // to the dialog.
            auto *viewer = new ImageViewer(pictures, 2, resolve, thumbUrl, &network, theme);
            FullPreviewDialog dialog(viewer, theme, &window, WindowFullscreen::instance());
            dialog.show();
            // Polls every 50 ms, at most 100 times (5 s in all), until no viewer request is in
            // flight, then waits 400 ms more for painting.
            for (int i = 0; i < 100 && viewer->requestsInFlight() > 0; ++i)
                QTest::qWait(50);
            QTest::qWait(400);
            savePixmap(composite(window, dialog), folder, name("image-viewer"));

            // Full screen is entered and left through the same WindowFullscreen instance the
            // dialog was given. The exit and the 200 ms wait restore the window before the next
            // preview.
            WindowFullscreen::instance().enter();
            QTest::qWait(400);
            savePixmap(composite(window, dialog), folder, name("image-viewer-fullscreen"));
            WindowFullscreen::instance().exit();
            QTest::qWait(200);
        }

        // The text preview of one file, as the window shows it once it has loaded.
        const auto shootText = [&](const QString &remotePath, const char *shot) {
            AlistApi *client = &api;
            // remotePath is captured by value, so the resolver holds its own copy of the path.
            TextPreview::Resolver resolve = [client, remotePath] {
                return client->previewLink(remotePath);
            };
            auto *preview = new TextPreview(remotePath.section(u'/', -1), resolve, theme);
            FullPreviewDialog dialog(preview, theme, &window, WindowFullscreen::instance());
            // The spy is attached before show, so a load that ends during show is still counted.
            // wait runs only if nothing has arrived yet, for at most 10 s.
            QSignalSpy loaded(preview, &TextPreview::loadFinished);
            dialog.show();
            if (loaded.isEmpty())
                loaded.wait(10000);
            QTest::qWait(300);
            savePixmap(composite(window, dialog), folder, name(shot));
        };
        shootText(QStringLiteral("/files/docs/README.md"), "text-preview");
        // Every GET ending in gone.txt answers with an HTML 404 page. The file is still written,
        // so it exists on the storage and the error comes from the fault alone.
        server.addFault(qovtest::Fault::htmlError(404).on(QStringLiteral("GET"), QStringLiteral("gone\\.txt$")));
        writeFile(home.filePath(QStringLiteral("files/docs/gone.txt")), "x");
        shootText(QStringLiteral("/files/docs/gone.txt"), "text-preview-error");
        // Faults are cleared before the next theme, so its text preview loads normally.
        server.clearFaults();
    }
    // The exit code comes from screenResult.
    return qovtest::screenResult();
}
