/*
 * Maps a home section to its page widget. The transfer, recycle-bin and settings pages are built
 * when their service or store is available, and a placeholder is built otherwise. The three type
 * sections get category pages wired to the home actions, and the Files section gets nullptr.
 * Message bars from the trash, settings and category pages reach the window's feedback overlay
 * through showSnack. A category page's snack opener is created before the page exists, so it
 * reaches the page through a shared handle that is filled in afterwards.
 */
#include "ui/pages/section_pages.h"

#include "utils/fire_and_forget.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "ui/pages/category_page.h"
#include "ui/pages/home_actions.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/transfer_page.h"
#include "ui/pages/trash_page.h"
#include "ui/theme/icons.h"
#include "ui/theme/view_colors.h"
#include "ui/widgets/feedback_overlay.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

SectionPlaceholder::SectionPlaceholder(const QString &text, bool relogin, const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("qovSectionPlaceholder"));
    auto *icon = new QLabel(this);
    // The icon uses the view palette's faint colour at 40 pixels, so it stays quieter than the
    // text below it.
    icon->setPixmap(Icons::pixmap(QStringLiteral("info"), ViewColors::of(theme).faint, 40));
    icon->setAlignment(Qt::AlignCenter);
    auto *label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 14px;"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(icon);
    layout->addSpacing(8);
    layout->addWidget(label);
    if (relogin) {
        auto *hint = new QLabel(tr("请退出后重新登录"), this);
        hint->setAlignment(Qt::AlignCenter);
        // The hint's colour comes from a style sheet built from theme.mutedText, so the hint keeps
        // the colour of the theme it was built with.
        hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(theme.mutedText.name()));
        layout->addSpacing(4);
        layout->addWidget(hint);
    }
    layout->addStretch(1);
}

// Only Pictures, Videos and Docs map to a kind. categoryPage dereferences the result, so it must
// only be called for those three sections.
std::optional<CategoryKind> categoryKindOf(HomeSection section)
{
    switch (section) {
    case HomeSection::Pictures:
        return CategoryKind::Picture;
    case HomeSection::Videos:
        return CategoryKind::Video;
    case HomeSection::Docs:
        return CategoryKind::Document;
    default:
        return std::nullopt;
    }
}

namespace {

/// "登录状态已失效，请重新登录" stays a little longer than a notice.
constexpr int kCategorySnackMs = 4000;

/// Shows a page's message bar in the window's overlay.
void showSnack(QWidget *page, const QString &text, const QColor &colour, int durationMs)
{
    // Duration and background are passed through as given. The category pages pass an invalid
    // QColor(), which leaves the choice to the overlay.
    FeedbackOverlay::SnackOptions options;
    options.durationMs = durationMs;
    options.background = colour;
    FeedbackOverlay::snackBar(page, text, options);
}

// Page must declare a showSnack signal carrying text, colour and duration. Because the
// connection's context is the page, the connection ends when the page is destroyed.
template<typename Page> Page *withSnacks(Page *page)
{
    QObject::connect(page, &Page::showSnack, page, [page](const QString &text, const QColor &colour, int durationMs) {
        showSnack(page, text, colour, durationMs);
    });
    return page;
}

CategoryPage *categoryPage(HomeSection section, AppState &state, const QovTheme &theme, QWidget *parent,
                           HomeActions *actions)
{
    // The openers exist before the page they report from.
    auto self = std::make_shared<QPointer<QWidget>>();
    CategoryOpeners openers;
    if (actions) {
        // Without actions, the openers stay empty. The video and document openers ignore their
        // second string argument.
        openers.pictures = [actions](const QList<FileItem> &pictures, int index) {
            actions->openPictures(pictures, index);
        };
        openers.video = [actions](const FileItem &file, const QString &) {
            actions->openVideo(file);
        };
        openers.document = [actions](const FileItem &file, const QString &) {
            actions->openDocument(file);
        };
    }
    openers.snack = [self](const QString &text) {
        if (*self)
            showSnack(*self, text, QColor(), kCategorySnackMs);
    };
    // The dereference relies on the section being one of the three category sections, as the
    // switch in createSectionPage guarantees.
    auto *page = new CategoryPage(state, *categoryKindOf(section), theme, std::move(openers), parent);
    *self = page;
    // The page shares the file list's thumbnails and their disk cache instead of loading its own.
    if (actions)
        page->setThumbnails(actions->thumbnails()); // the file list's, with its disk cache
    return page;
}

} // namespace

QWidget *createSectionPage(HomeSection section, AppState &state, const QovTheme &theme, QWidget *parent,
                           HomeActions *actions)
{
    switch (section) {
    case HomeSection::Transfer: {
        // Both the transfer and trash placeholders ask the user to sign in again. The settings
        // placeholder does not.
        if (!state.transferManager())
            return new SectionPlaceholder(QCoreApplication::translate("SectionPages", "传输模块尚未就绪"), true, theme,
                                          parent);
        return new TransferPage(state, state.transferManager(), SettingsStore::instance(), theme, parent);
    }
    case HomeSection::Trash: {
        if (!state.trashService())
            return new SectionPlaceholder(QCoreApplication::translate("SectionPages", "回收站尚未就绪"), true, theme,
                                          parent);
        // The page's refresh callback captures the state by reference and starts state.refresh()
        // without awaiting it.
        return withSnacks(new TrashPage(
            state, state.trashService(), theme, [&state] { fireAndForget(state.refresh()); }, parent));
    }
    case HomeSection::Settings: {
        SettingsStore *settings = SettingsStore::instance();
        if (!settings)
            return new SectionPlaceholder(QCoreApplication::translate("SectionPages", "设置尚未就绪"), false, theme,
                                          parent);
        return withSnacks(new SettingsPage(state, *settings, theme, parent));
    }
    case HomeSection::Pictures:
    case HomeSection::Videos:
    case HomeSection::Docs:
        return categoryPage(section, state, theme, parent, actions);
    // The Files section gets nullptr, since the file browser is not built here.
    case HomeSection::Files:
        break;
    }
    return nullptr;
}
