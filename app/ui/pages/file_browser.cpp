/*
 * Builds the file section as one column: top, tool, path and error bars, the folder header, the
 * table, the readme and the status bar. The table's callbacks are forwarded to HomeActions, except
 * drop-target lookup, which comes back to dropSpotAt. sync pushes the shared AppState into each
 * child.
 */
#include "ui/pages/file_browser.h"

#include "ui/pages/home_actions.h"
#include "ui/pages/folder_note.h"
#include "ui/pages/home_bars.h"
#include "state/app_state.h"
#include "ui/views/category_tabs.h"
#include "ui/lists/file_table.h"

#include <QPushButton>

#include <QVBoxLayout>

FileBrowser::FileBrowser(AppState &state, HomeActions &actions, const QovTheme &theme, ThumbnailLoader *thumbnails,
                         QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    m_top = new TopBar(state, theme, this);
    m_tools = new ToolBar(state, actions, theme, this);
    m_path = new PathBar(state, theme, this);
    m_error = new ErrorBar(state, theme, this);
    FileTableActions tableActions;
    // These lambdas hold actions by reference, so the HomeActions object must outlive the table.
    tableActions.onOpen = [&actions](const FileItem &item) {
        actions.onItemTap(item);
    };
    tableActions.onContextMenu = [&actions](const FileItem &item, QPoint at) {
        actions.showContextMenuAt(item, at);
    };
    tableActions.onDragOut = [&actions](const FileItem &item) {
        actions.dragOutToExplorer(item);
    };
    // Captures this, so the table can also find drop targets among the path bar and tool-bar tabs.
    tableActions.dropSpotAt = [this](QPoint global) {
        return dropSpotAt(global);
    };
    tableActions.onDropOnto = [&actions](const QList<FileItem> &items, const QString &folder, bool copy) {
        actions.dropOnto(items, folder, copy);
    };
    tableActions.onDropRefused = [&actions](const QString &reason) {
        actions.toast(reason);
    };
    m_table = new FileTable(state, theme, tableActions, thumbnails, this);
    m_status = new StatusBar(state, theme, this);
    m_header = new FolderNote(FolderNote::Place::Header, theme, this);
    m_readme = new FolderNote(FolderNote::Place::Readme, theme, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_top);
    layout->addWidget(m_tools);
    layout->addWidget(m_path);
    layout->addWidget(m_error);
    layout->addWidget(m_header);
    // Stretch factor 1 gives the table all height the other rows leave.
    layout->addWidget(m_table, 1);
    layout->addWidget(m_readme);
    layout->addWidget(m_status);
}

std::optional<DropSpot> FileBrowser::dropSpotAt(QPoint global) const
{
    // The order sets priority: a folder row in the table wins, then a path entry, then a
    // quick-folder tab. The first hit returns.
    if (std::optional<DropSpot> row = m_table->folderSpotAt(global))
        return row;
    for (QPushButton *entry : m_path->entries()) {
        if (std::optional<DropSpot> spot = dropSpotOn(entry, global))
            return spot;
    }
    for (QPushButton *tab : m_tools->tabs()->tabs()) {
        if (std::optional<DropSpot> spot = dropSpotOn(tab, global))
            return spot;
    }
    return std::nullopt;
}

void FileBrowser::sync()
{
    m_top->sync();
    m_tools->sync();
    m_path->sync();
    m_error->sync();
    m_table->sync();
    m_status->sync();
    // In search mode both notes get empty text, which hides them.
    const bool listing = !m_state.isSearchMode();
    m_header->setNote(listing ? m_state.header() : QString());
    m_readme->setNote(listing ? m_state.readme() : QString());
}
