#pragma once

#include "ui/theme/qov_theme.h"
#include "ui/lists/item_drag.h"

#include <QWidget>

class AppState;
class ErrorBar;
class FileTable;
class FolderNote;
class HomeActions;
class PathBar;
class StatusBar;
class ThumbnailLoader;
class ToolBar;
class TopBar;

/// The section "文件": top bar, tool bar, path bar, error bar, the folder's header, the file
/// table, the folder's readme and the status bar.
class FileBrowser final : public QWidget
{
    Q_OBJECT

public:
    FileBrowser(AppState &state, HomeActions &actions, const QovTheme &theme, ThumbnailLoader *thumbnails,
                QWidget *parent = nullptr);
    void sync();

    TopBar *topBar() const { return m_top; }
    ToolBar *toolBar() const { return m_tools; }
    PathBar *pathBar() const { return m_path; }
    ErrorBar *errorBar() const { return m_error; }
    FileTable *table() const { return m_table; }
    StatusBar *statusBar() const { return m_status; }
    FolderNote *folderHeader() const { return m_header; }
    FolderNote *folderReadme() const { return m_readme; }
    /// The folder under a point on the screen that dragged items may go to: a folder row or tile,
    /// a path entry, a quick-folder tab.
    std::optional<DropSpot> dropSpotAt(QPoint global) const;

private:
    TopBar *m_top = nullptr;
    ToolBar *m_tools = nullptr;
    PathBar *m_path = nullptr;
    ErrorBar *m_error = nullptr;
    FileTable *m_table = nullptr;
    StatusBar *m_status = nullptr;
    FolderNote *m_header = nullptr;
    FolderNote *m_readme = nullptr;
    AppState &m_state;
};
