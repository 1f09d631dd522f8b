// The context menu of an item and the questions its entries ask.

#include "ui/pages/home_actions.h"

#include "utils/fire_and_forget.h"
#include "state/app_state.h"
#include "storage/settings_store.h"
#include "storage/window_memory.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/dialogs/file_info_dialogs.h"
#include "ui/dialogs/folder_password_dialog.h"
#include "ui/dialogs/offline_download_dialog.h"
#include "ui/dialogs/target_dialog.h"
#include "ui/dialogs/text_prompt_dialog.h"
#include "ui/widgets/feedback_overlay.h"
#include "ui/widgets/item_context_menu.h"
#include "ui/widgets/share_link.h"
#include "utils/format.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Takes the item by value so the coroutine owns its own copy while the link is awaited; share()
// wraps it in the fetch function it hands to copyShareLink.
QCoro::Task<QString> linkOf(AppState *state, FileItem item)
{
    co_return co_await state->shareLink(item);
}

/// The tip counts what really reached the recycle bin once the move has ended; when nothing
/// did, the error bar alone tells.
QCoro::Task<> moveToTrashAndTell(QPointer<AppState> state, QPointer<QWidget> page, QovTheme theme)
{
    const AppState::TrashOutcome outcome = co_await state->deleteSelected();
    // The move may take a while: if the state or page was destroyed or the page hidden meanwhile,
    // nothing is asked or shown.
    if (!state || !page || !page->isVisible())
        co_return;
    // Refused names are the items the storage would not put in a recycle bin.
    if (!outcome.refusedNames.isEmpty()) {
        // A storage without a recycle bin: deleting for good is offered, and asked for again.
        if (confirmDeleteInstead(page, theme, AppState::trashRefusalText(outcome), outcome.serverWords,
                                 int(outcome.refusedNames.size()))
            && state) {
            // Only runs when the user agreed and the state still exists after that question.
            co_await state->deleteRefused(outcome);
        }
    }
    // Read from the first move's outcome, so items deleted for good after the second question
    // never add to this count.
    const int moved = outcome.moved;
    // Checked again because the question and the second delete can outlast the page or state.
    if (moved <= 0 || !state || !page || !page->isVisible())
        co_return;
    FeedbackOverlay::SnackOptions options;
    options.durationMs = 5000;
    //: button on the notice after items went to the recycle bin; opens the recycle bin
    options.actionLabel = QCoreApplication::translate("HomeActions", "去回收站");
    // The button holds a QPointer, so pressing it after the state is gone does nothing.
    options.action = [state] {
        if (state)
            state->goSection(HomeSection::Trash);
    };
    // %n picks the plural form; for moved = 3 the text counts 3 items.
    FeedbackOverlay::snackBar(
        page, QCoreApplication::translate("HomeActions", "已将 %n 个项目移到回收站", nullptr, moved), options);
}

} // namespace

void HomeActions::showContextMenuAt(const FileItem &item, QPoint globalPos)
{
    if (!m_page)
        return;
    // The chosen entry acts once the menu has closed, so its dialogs do not open inside it.
    QPointer<QWidget> page = m_page;
    // The menu gets whether the item is a folder and how many items are selected; its callback
    // receives the chosen entry's value.
    auto *menu = new ItemContextMenu(
        item.isDir(), int(m_state.selected().size()), m_theme,
        [this, page, item](const QString &value) {
            // A zero-delay timer runs the entry after control returns to the event loop; with the
            // page as context it is dropped if the page is destroyed first.
            QTimer::singleShot(0, page, [this, value, item] { handleMenu(value, item); });
        },
        m_page);
    // The menu deletes itself once closed, so nothing else has to own it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// Maps each entry value to its action; any other value does nothing. "move" and "copy" share one
// picker, told apart by the copy flag.
void HomeActions::handleMenu(const QString &value, const FileItem &item)
{
    if (value == u"download")
        download(item);
    else if (value == u"share")
        share(item);
    else if (value == u"move" || value == u"copy")
        pickTarget(value == u"copy", item);
    else if (value == u"rename")
        rename(item);
    else if (value == u"props")
        showProps(item);
    else if (value == u"delete")
        confirmDeleteOf(item);
    else if (value == u"delete_forever")
        confirmDeleteForever(item);
}

void HomeActions::newFolder()
{
    if (!m_page || refuseNewItems())
        return;
    // No name means the question was cancelled, and no folder is made.
    if (const std::optional<QString> name = askNewFolderName(m_page, m_theme))
        fireAndForget(m_state.mkdir(*name));
}

namespace {

QCoro::Task<> askOfflineDownload(AppState *state, QPointer<QWidget> page, QovTheme theme)
{
    // The tool list is fetched before the dialog opens, so the dialog can offer the tools.
    const QStringList tools = co_await state->offlineDownloadTools();
    // The page may have closed while the tools were fetched.
    if (!page || !page->isVisible())
        co_return;
    // Read after the await, so the download goes to the folder open when the dialog appears.
    const QString folder = state->currentPath();
    const std::optional<OfflineDownloadDialog::Answer> answer =
        answerOf(new OfflineDownloadDialog(folder, tools, theme, page));
    // Nothing is added unless the dialog gave an answer and the page is still there.
    if (answer && page)
        co_await state->addOfflineDownload(answer->urls, answer->tool);
}

} // namespace

void HomeActions::offlineDownload()
{
    if (!m_page || refuseNewItems())
        return;
    fireAndForget(askOfflineDownload(&m_state, m_page, m_theme));
}

void HomeActions::askFolderPassword(const QString &folder, bool wrongBefore)
{
    if (!m_page)
        return;
    // The leading :: calls the free dialog function rather than this member of the same name; the
    // remember choice is passed on to unlock.
    if (const auto answer = ::askFolderPassword(m_page, m_theme, folder, wrongBefore))
        fireAndForget(m_state.unlock(folder, answer->password, answer->remember));
}

void HomeActions::share(const FileItem &item)
{
    AppState *state = &m_state;
    // Each call of fetch starts a new link request for the same item.
    std::function<QCoro::Task<QString>()> fetch = [state, item] {
        return linkOf(state, item);
    };
    // The notice captures the page as it is now and drops its text once that page is gone.
    NoticeFn notice = [page = m_page](const QString &text, int milliseconds) {
        if (!page)
            return;
        FeedbackOverlay::SnackOptions options;
        options.durationMs = milliseconds;
        FeedbackOverlay::snackBar(page, text, options);
    };
    fireAndForget(copyShareLink(fetch, m_page, notice));
}

void HomeActions::rename(const FileItem &item)
{
    if (!m_page)
        return;
    // A search result's name is its whole path; the user edits the file's own name.
    if (const std::optional<QString> name = askNewName(m_page, m_theme, item.displayName()))
        fireAndForget(m_state.rename(item, *name));
}

void HomeActions::showProps(const FileItem &item)
{
    if (!m_page)
        return;
    PropertiesDialog::Values values;
    values.typeName = item.typeName();
    // Folders show a dash in place of a size.
    values.size = item.isDir() ? QStringLiteral("—") : Format::formatSize(item.size());
    values.modified = Format::formatTime(item.modified());
    values.path = m_state.fullPath(item);
    showProperties(m_page, m_theme, item.displayName(), values);
}

QString HomeActions::account() const
{
    const std::optional<ServerConfig> &login = m_state.config();
    // Without a login the key is empty, and callers then skip the recent-target memory.
    return login ? WindowMemory::accountKey(login->baseUrl, login->username) : QString();
}

TargetDialog::Setup HomeActions::targetSetup(bool copy, const QStringList &sources) const
{
    AppState *state = &m_state;
    const QString who = account();
    TargetDialog::Setup setup;
    setup.copy = copy;
    setup.sources = sources;
    setup.quickFolders = m_state.categories();
    // Recent targets are remembered per account, so none are offered without one.
    setup.recent = who.isEmpty() ? QStringList() : WindowMemory::recentTargets(who);
    // In search mode the picker starts at the root instead of the current path.
    setup.start = m_state.isSearchMode() ? QStringLiteral("/") : m_state.currentPath();
    // The lister and maker let the dialog browse and create server folders through the state.
    setup.lister = [state](QString path) {
        return state->subfolders(std::move(path));
    };
    setup.maker = [state](QString parent, QString name) {
        return state->makeFolderIn(std::move(parent), std::move(name));
    };
    return setup;
}

void HomeActions::pickTarget(bool copy, const std::optional<FileItem> &clicked)
{
    if (!m_page)
        return;
    // The selection, else the item the menu was opened on (selected only once a target is chosen).
    const QStringList sources = !m_state.selected().isEmpty() ? m_state.selectedPaths()
                              : clicked                       ? QStringList{m_state.fullPath(*clicked)}
                                                              : QStringList();
    if (sources.isEmpty())
        return;
    const QString who = account();
    const std::optional<QString> target = pickTransferTarget(m_page, m_theme, targetSetup(copy, sources));
    if (!target)
        return;
    // The chosen target is stored as a recent one only when an account key exists.
    if (!who.isEmpty())
        WindowMemoryStore::saveTarget(who, *target);
    // copySelected and moveSelected act on the selection, so the clicked item is selected only
    // now, after a target was chosen; a cancelled picker leaves the selection as it was.
    if (m_state.selected().isEmpty() && clicked)
        m_state.toggleSelect(*clicked);
    if (copy)
        fireAndForget(m_state.copySelected(*target, conflictQuestion()));
    else
        fireAndForget(m_state.moveSelected(*target, conflictQuestion()));
}

void HomeActions::dropOnto(const QList<FileItem> &items, const QString &folder, bool copy)
{
    if (items.isEmpty())
        return;
    // Acts on the dragged items themselves, not on the selection.
    fireAndForget(m_state.moveOrCopyShown(items, folder, copy, conflictQuestion()));
}

void HomeActions::confirmDelete()
{
    // With no clicked item only the selection counts, and an empty selection does nothing.
    confirmDeleteOf(std::nullopt);
}

void HomeActions::confirmDeleteOf(const std::optional<FileItem> &clicked)
{
    const int selected = int(m_state.selected().size());
    // Three selected items give 3 and the clicked item is ignored; no selection with a clicked
    // item gives 1; neither gives 0 and returns.
    const int count = selected > 0 ? selected : (clicked ? 1 : 0);
    if (count == 0 || !m_page)
        return;
    // The setting "删除前确认" may skip the question: the move can be undone from the recycle bin.
    const SettingsStore *settings = SettingsStore::instance();
    // Without a settings store the question is always asked.
    const bool ask = !settings || settings->confirmDelete();
    if (ask && !confirmMoveToTrash(m_page, m_theme, count))
        return;
    // The clicked item is selected so that deleteSelected covers it.
    if (m_state.selected().isEmpty() && clicked)
        m_state.toggleSelect(*clicked);
    fireAndForget(moveToTrashAndTell(&m_state, m_page, m_theme));
}

void HomeActions::confirmDeleteForever(const std::optional<FileItem> &clicked)
{
    if (!m_page)
        return;
    // The selection's names, else the clicked item's name alone.
    const QStringList names = !m_state.selected().isEmpty() ? m_state.selected()
                            : clicked                       ? QStringList{clicked->name()}
                                                            : QStringList();
    if (names.isEmpty())
        return;
    // Asked whatever the settings say: nothing brings these items back.
    if (!::confirmDeleteForever(m_page, m_theme, int(names.size())))
        return;
    fireAndForget(m_state.deleteForever(names));
}
