// Renders the home page's actions on the demo data to PNG files for review:
// qov_screenshots_actions <folder>. Menus and dialogs are windows of their own offscreen, so
// each picture is the page with them painted where they stand.

#include "alist_test_server.h"
#include "state/app_state.h"
#include "storage/window_memory.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/dialogs/conflict_dialog.h"
#include "ui/dialogs/folder_password_dialog.h"
#include "ui/dialogs/full_preview_dialog.h"
#include "ui/dialogs/qov_dialog.h"
#include "ui/pages/home_page.h"
#include "ui/theme/qov_theme.h"
#include "ui/previews/image_viewer.h"
#include "ui/previews/text_preview.h"
#include "ui/widgets/item_context_menu.h"
#include "screen_fixture.h"
#include "screenshot_run.h"
#include "ui/theme/ui_font.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

FileItem itemNamed(const AppState &state, const QString &name)
{
    for (const FileItem &item : state.displayItems()) {
        if (item.name() == name)
            return item;
    }
    return state.displayItems().value(0);
}

/// The page with `over` (a menu or dialog window) painted at its place on the screen.
void save(const QString &path, QWidget &page, QWidget *over)
{
    QImage image = page.grab().toImage();
    if (over) {
        QPainter painter(&image);
        painter.drawPixmap(page.mapFromGlobal(over->mapToGlobal(QPoint(0, 0))), over->grab());
    }
    qovtest::saveShot(image, path);
}

FullPreviewDialog *shownPreview()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<FullPreviewDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    qovtest::ScreenshotRun run(argc, argv);
    const QString &folder = run.folder();
    const QTemporaryDir &home = run.home;
    qovtest::AlistTestServer server;
    qovtest::serveDemo(home, server);

    for (const auto &[themeName, theme] : qovtest::namedThemes()) {
        const auto file = [&folder, &themeName](const QString &name) {
            return QDir(folder).filePath(name + u'-' + themeName + QStringLiteral(".png"));
        };
        auto prefs = std::make_shared<PreferenceStore>(home.filePath(themeName + QStringLiteral(".ini")));
        const std::unique_ptr<AppState> signedIn = run.signIn(server, themeName + QStringLiteral(".json"), prefs);
        AppState &state = *signedIn;

        HomePage page(state, theme);
        page.setPalette(theme.palette());
        page.resize(1280, 800);
        page.show();
        HomeActions &actions = page.actions();

        // The context menu over the list, opened at the pointer on the second row.
        qovtest::openAndWait(state, QStringLiteral("/相册/旅行"));
        QTest::qWait(300);
        state.toggleSelect(state.displayItems().at(0));
        state.toggleSelect(state.displayItems().at(2));
        actions.showContextMenuAt(state.displayItems().at(1), page.mapToGlobal(QPoint(420, 250)));
        QTest::qWait(200);
        auto *menu = page.findChild<ItemContextMenu *>();
        save(file(QStringLiteral("actions-menu")), page, menu);
        if (menu)
            menu->close();
        state.clearSelection();
        QTest::qWait(100);

        // A question over the page: the rename dialog, shot while it waits for an answer.
        QTimer::singleShot(300, &page, [&] {
            auto *dialog = qobject_cast<QovDialog *>(QApplication::activeModalWidget());
            save(file(QStringLiteral("actions-dialog-rename")), page, dialog);
            if (dialog)
                dialog->reject();
        });
        actions.handleMenu(QStringLiteral("rename"), state.displayItems().at(1));

        // A storage that keeps no recycle bin: deleting for good is offered instead.
        {
            AppState::TrashOutcome refused;
            refused.refusedNames = QStringList{QStringLiteral("/网盘/报告.docx")};
            refused.refusedStorages = QStringList{QStringLiteral("/网盘")};
            refused.serverWords = QStringLiteral("not implement");
            auto *dialog =
                ConfirmDialog::deleteInstead(AppState::trashRefusalText(refused), refused.serverWords, 1, theme, &page);
            dialog->show();
            QTest::qWait(100);
            save(file(QStringLiteral("actions-dialog-trash-refused")), page, dialog);
            delete dialog;
        }

        // A folder the administrator guards with a password, after a wrong try.
        {
            auto *dialog = new FolderPasswordDialog(QStringLiteral("/私密"), true, theme, &page);
            dialog->show();
            QTest::qWait(100);
            save(file(QStringLiteral("actions-dialog-folder-password")), page, dialog);
            delete dialog;
        }

        // An upload onto a name the folder holds, with more conflicts to follow.
        {
            const ConflictQuestion question{QStringLiteral("海边.png"),
                                            QStringLiteral("/相册/旅行"),
                                            412'000,
                                            QStringLiteral("2026-12-16T20:15:00+08:00"),
                                            329'000,
                                            QStringLiteral("2026-05-20T09:00:00+08:00"),
                                            false,
                                            3,
                                            {},
                                            {}};
            // Two pictures of the same beach, the newer one brighter.
            const auto beach = [](QColor sky) {
                QPixmap picture(64, 48);
                QPainter painter(&picture);
                painter.fillRect(0, 0, 64, 30, sky);
                painter.fillRect(0, 30, 64, 18, QColor(0xE8, 0xD2, 0x9B));
                painter.setBrush(QColor(0xFF, 0xD5, 0x4F));
                painter.setPen(Qt::NoPen);
                painter.drawEllipse(44, 6, 12, 12);
                return picture;
            };
            auto *dialog =
                new ConflictDialog(question, theme, &page,
                                   ConflictPictures{beach(QColor(0x4F, 0xA3, 0xE0)), beach(QColor(0x7A, 0x9C, 0xB8))});
            dialog->show();
            QTest::qWait(100);
            save(file(QStringLiteral("actions-dialog-conflict")), page, dialog);
            delete dialog;
        }

        // The picture viewer from the list, and the text preview.
        actions.onItemTap(itemNamed(state, QStringLiteral("海边.png")));
        qovtest::waitOrFault(
            [] {
                auto *viewer = shownPreview() ? qobject_cast<ImageViewer *>(shownPreview()->content()) : nullptr;
                return viewer && viewer->requestsInFlight() == 0 && viewer->error() == std::nullopt;
            },
            8000);
        QTest::qWait(800);
        save(file(QStringLiteral("actions-image-viewer")), page, shownPreview());
        shownPreview()->close();

        qovtest::openAndWait(state, QStringLiteral("/上课课程资源包"));
        actions.onItemTap(itemNamed(state, QStringLiteral("README.md")));
        qovtest::waitOrFault(
            [] {
                auto *preview = shownPreview() ? qobject_cast<TextPreview *>(shownPreview()->content()) : nullptr;
                return preview && !preview->loading();
            },
            8000);
        QTest::qWait(200);
        save(file(QStringLiteral("actions-text-preview")), page, shownPreview());
        if (auto *preview = qobject_cast<TextPreview *>(shownPreview()->content())) {
            preview->setRendered(false);
            QTest::qWait(100);
            save(file(QStringLiteral("actions-text-preview-source")), page, shownPreview());
        }
        shownPreview()->close();
        QTest::qWait(50);
    }
    return qovtest::screenResult();
}
