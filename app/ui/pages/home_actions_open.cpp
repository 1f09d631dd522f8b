// Opening an item: folders and search results navigate, files open in their preview.

#include "ui/pages/home_actions.h"

#include "utils/fire_and_forget.h"
#include "platform/window_fullscreen.h"
#include "net/certificate_pin.h"
#include "state/app_state.h"
#include "state/signed_in_pin.h"
#include "ui/dialogs/file_info_dialogs.h"
#include "ui/dialogs/full_preview_dialog.h"
#include "ui/previews/image_viewer.h"
#include "ui/widgets/feedback_overlay.h"
#include "ui/previews/text_preview.h"
#include "ui/video/video_screen.h"
#include "utils/format.h"
#include "utils/open_rule.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace {

/// The address a preview loads `path` from; empty when nobody is logged in.
QCoro::Task<QString> previewAddress(QPointer<AppState> state, QString path)
{
    // No state or no API means nobody is logged in, and the address stays empty.
    if (!state || !state->api())
        co_return QString();
    co_return co_await state->api()->previewLink(path);
}

} // namespace

namespace {

// Opens the folder that holds a search result; a result the folder no longer holds (an index
// is often older than the folders) is said so instead of showing the folder as if it were there.
QCoro::Task<> openResult(QPointer<AppState> state, QPointer<QWidget> page, FileItem result)
{
    if (!state)
        co_return;
    // Read before the await, so the message matches the search that produced this result.
    const bool fromIndex = state->searchSource() == AppState::SearchSource::Index;
    // The answer tells whether the folder still holds the result.
    const bool there = co_await state->openResult(result);
    // Silent when the result was found, when the page or state is gone, or when an error is
    // already shown.
    if (!state || !page || there || state->error())
        co_return;
    const QString text =
        fromIndex ? QCoreApplication::translate("HomeActions",
                                                "“%1” 已不在这个文件夹中：服务器的搜索索引还没有更新，结果可能已过期")
                  : QCoreApplication::translate("HomeActions", "“%1” 已不在这个文件夹中，可能刚被移动或删除");
    FeedbackOverlay::toast(page, text.arg(result.displayName()));
}

} // namespace

void HomeActions::onItemTap(const FileItem &item)
{
    // In search mode any tap, on a file or a folder, opens the folder that holds the result.
    if (m_state.isSearchMode()) {
        fireAndForget(openResult(&m_state, m_page, item));
        return;
    }
    if (item.isDir()) {
        // For a folder only the decision's folder is used, so no sibling list is passed.
        const OpenDecision decision = decideOpen(item, m_state.isSearchMode(), m_state.fullPath(item), {});
        fireAndForget(m_state.open(decision.folder));
        return;
    }
    openFile(item);
}

void HomeActions::openFile(const FileItem &item)
{
    // The shown items are passed so the decision can gather the neighbouring pictures and the
    // tapped one's index.
    const OpenDecision decision = decideOpen(item, false, m_state.fullPath(item), m_state.displayItems());
    switch (decision.action) {
    case OpenDecision::Action::OpenFolder:
        fireAndForget(m_state.open(decision.folder));
        return;
    case OpenDecision::Action::ShowImages:
        openPictures(decision.images, decision.imageIndex);
        return;
    case OpenDecision::Action::PlayMedia:
        openVideo(item);
        return;
    case OpenDecision::Action::PreviewText:
        openDocument(item);
        return;
    case OpenDecision::Action::ShowUnsupported:
        showUnsupported(item);
        return;
    }
}

void HomeActions::openPictures(const QList<FileItem> &items, int index)
{
    if (items.isEmpty())
        return;
    const QPointer<AppState> state(&m_state);
    // One network manager is made on first use, kept in m_network for later viewers and pinned to
    // the signed-in certificate.
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        CertificatePin::guard(m_network.get(), signedInPin(&m_state));
    }
    // Each picture's address is resolved only when the viewer asks for it; a gone state yields an
    // empty path.
    ImageViewer::ResolveUrl resolve = [state](FileItem picture) {
        return previewAddress(state, state ? state->fullPath(picture) : QString());
    };
    ImageViewer::ThumbUrl thumb = [state](const FileItem &picture) -> std::optional<QString> {
        return state ? state->thumbUrl(picture) : std::nullopt;
    };
    // Keeps the start in range: index 7 with 5 pictures gives 4, and -1 gives 0; items is not
    // empty here, so the upper bound is at least 0.
    const int start = std::clamp(index, 0, int(items.size()) - 1);
    showPreview(new ImageViewer(items, start, resolve, thumb, m_network.get(), m_theme));
}

void HomeActions::openVideo(const FileItem &item)
{
    QString error;
    VideoScreen *player =
        VideoScreen::open(m_state.fullPath(item), item.displayName(), item.size(), m_state.api(), m_theme, &error);
    // A null player comes with the reason in error, shown in the notice.
    if (!player) {
        toast(QCoreApplication::translate("HomeActions", "无法加载视频播放组件：%1").arg(error));
        return;
    }
    showPreview(player);
}

void HomeActions::openDocument(const FileItem &item)
{
    const QPointer<AppState> state(&m_state);
    // The path is taken now and captured, so the resolver does not need the item later.
    const QString path = m_state.fullPath(item);
    TextPreview::Resolver resolve = [state, path] {
        return previewAddress(state, path);
    };
    showPreview(new TextPreview(item.displayName(), resolve, m_theme));
}

void HomeActions::showUnsupported(const FileItem &item)
{
    if (!m_page)
        return;
    // The item is downloaded only if the user accepts the offer.
    if (offerDownloadOfUnsupported(m_page, m_theme, item.displayName(), item.typeName(),
                                   Format::formatSize(item.size())))
        download(item);
}

void HomeActions::showPreview(QWidget *content)
{
    // Not waited for: the page goes on (transfers, notices) while a preview is open.
    auto *dialog = new FullPreviewDialog(content, m_theme, window(), WindowFullscreen::instance());
    // The dialog deletes itself, and with it the content, once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The player's own close ends the dialog too.
    if (auto *player = qobject_cast<VideoScreen *>(content))
        QObject::connect(player, &VideoScreen::closed, dialog, &QDialog::accept);
    // open() shows the dialog and returns at once.
    dialog->open();
}
