#include "ui/pages/home_actions.h"

#include "logging/fire_and_forget.h"
#include "state/app_state.h"

HomeActions::HomeActions(AppState &state)
    : m_state(state)
{}

HomeActions::~HomeActions() = default;

void HomeActions::onItemTap(const FileItem &item)
{
    if (m_state.isSearchMode()) {
        fireAndForget(m_state.open(item.parentPath()));
        return;
    }
    if (item.isDir()) {
        fireAndForget(m_state.open(m_state.fullPath(item)));
        return;
    }
    openFile(item);
}

void HomeActions::openFile(const FileItem &) {}

void HomeActions::showContextMenuAt(const FileItem &, QPoint) {}

void HomeActions::dragOutToExplorer(const FileItem &) {}

void HomeActions::pickAndUpload() {}

void HomeActions::pickFolderAndUpload() {}

void HomeActions::newFolder() {}

void HomeActions::confirmDelete() {}

void HomeActions::openPictures(const QList<FileItem> &, int) {}

void HomeActions::openVideo(const FileItem &) {}

void HomeActions::openDocument(const FileItem &) {}

void HomeActions::onDropUpload(const QStringList &paths)
{
    if (!paths.isEmpty())
        fireAndForget(m_state.uploadFiles(paths));
}
