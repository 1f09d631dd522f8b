#pragma once

#include "ui/theme/qov_theme.h"
#include "ui/lists/file_delegates.h"
#include "ui/lists/file_pointer.h"

#include <QTimer>

#include <optional>
#include <QWidget>

class AppState;
class FileListModel;
class FileTableHeader;
class QLabel;
class QListView;
class QStackedWidget;
class ThumbnailLoader;

/// The listing of the current folder or of the search results: the header with the sort heads
/// and the select-all box, then an empty state, the list of rows or the grid of tiles, all over
/// one model. Thumbnails are asked for only for what is on screen.
class FileTable final : public QWidget
{
    Q_OBJECT

public:
    FileTable(AppState &state, const QovTheme &theme, FileTableActions actions, ThumbnailLoader *thumbnails,
              QWidget *parent = nullptr);

    /// Shows the current state: rows, selection marks, mode, empty state, thumbnail switch.
    void sync();

    FileListModel *model() const { return m_model; }
    FileTableHeader *header() const { return m_header; }
    QListView *listView() const { return m_list; }
    QListView *gridView() const { return m_grid; }
    QListView *currentView() const;
    QWidget *emptyState() const { return m_empty; }
    bool showingEmptyState() const;
    /// The item the keys are on in the view shown; none before a row was made current.
    std::optional<FileItem> currentItem() const;
    /// The folder row or tile under a point on the screen.
    std::optional<DropSpot> folderSpotAt(QPoint global) const;
    /// The rows on screen in the current view (first and last, -1 when none).
    QPair<int, int> visibleRows() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListView *makeView(bool grid);
    void layoutGrid();
    void updateHeaderWidth();
    void keepVisibleThumbnails();

    AppState &m_state;
    QovTheme m_theme;
    FileTableActions m_actions;
    FileViewContext m_context;
    ThumbnailLoader *m_thumbnails;
    FileListModel *m_model = nullptr;
    FileTableHeader *m_header = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyHint = nullptr;
    QListView *m_list = nullptr;
    QListView *m_grid = nullptr;
    FileTileDelegate *m_tiles = nullptr;
    QTimer m_pruneTimer;
    QString m_emptyKey;
};
