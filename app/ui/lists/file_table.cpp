/*
 * Builds the listing widget: a header above a stacked widget with an empty-state page, a row list
 * and a tile grid. Both views are `QListView`s over one `FileListModel`, each with its own
 * `FileCursor` and `FilePointer`. `sync()` pulls the state into the model and picks the page: the
 * empty state when there are no rows, otherwise the view of the current view mode. A 60 ms
 * single-shot timer, restarted by scrolling, resizes, model resets and page switches, runs
 * `keepVisibleThumbnails()`, which tells the loader to keep only the thumbnail URLs of files on
 * screen. The grid's tile size is recomputed from its viewport width whenever that viewport is
 * resized or shown.
 */
#include "ui/lists/file_table.h"

#include "state/app_state.h"
#include "storage/settings_store.h"
#include "ui/theme/icons.h"
#include "ui/lists/file_cursor.h"
#include "ui/lists/file_list_model.h"
#include "ui/lists/file_table_header.h"
#include "ui/lists/thumbnail_loader.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kGridSpacing = 10;
constexpr int kMaxTileWidth = 150;
constexpr double kTileAspect = 0.85; // width : height

bool thumbnailsWanted()
{
    const SettingsStore *settings = SettingsStore::instance();
    // Without a settings store, thumbnails are shown.
    return !settings || settings->showThumbs();
}

} // namespace

FileTable::FileTable(AppState &state, const QovTheme &theme, FileTableActions actions, ThumbnailLoader *thumbnails,
                     QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_theme(theme)
    , m_actions(std::move(actions))
    , m_thumbnails(thumbnails ? thumbnails : new ThumbnailLoader(QString(), this))
{
    m_context.colors = ViewColors::of(theme);
    m_context.thumbUrl = [this](const FileItem &item) {
        return m_state.thumbUrl(item);
    };
    m_model = new FileListModel(state, this);
    m_header = new FileTableHeader(state, m_context.colors, this);

    m_empty = new QWidget(this);
    m_emptyIcon = new QLabel(m_empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(theme.text.name()));
    m_emptyHint = new QLabel(m_empty);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(m_context.colors.muted.name()));
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_emptyIcon);
    emptyLayout->addSpacing(10);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addSpacing(4);
    emptyLayout->addWidget(m_emptyHint);
    emptyLayout->addStretch(2);

    // `makeView()` uses `m_model` and `m_context`, so both views are made only after those are set
    // up.
    m_list = makeView(false);
    m_grid = makeView(true);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_stack, 1);

    // The timer coalesces bursts of scroll and resize events into one pass over the visible rows.
    m_pruneTimer.setSingleShot(true);
    m_pruneTimer.setInterval(60);
    connect(&m_pruneTimer, &QTimer::timeout, this, &FileTable::keepVisibleThumbnails);
    // A thumbnail that arrives only needs a repaint; the delegates read it through `m_context`.
    connect(m_thumbnails, &ThumbnailLoader::ready, this, [this] { currentView()->viewport()->update(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_pruneTimer.start(); });
    sync();
}

QListView *FileTable::makeView(bool grid)
{
    auto *view = new QListView(this);
    view->setModel(m_model);
    view->setFrameShape(QFrame::NoFrame);
    // The view keeps no selection of its own; marks come from the model's `SelectedRole`.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true);
    view->setMouseTracking(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalScrollBar()->setSingleStep(24);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, m_context.colors.page);
    view->setPalette(palette);
    view->viewport()->setAutoFillBackground(true);
    view->viewport()->setPalette(palette);
    if (grid) {
        view->setViewMode(QListView::IconMode);
        view->setMovement(QListView::Static);
        view->setResizeMode(QListView::Adjust);
        view->setFlow(QListView::LeftToRight);
        view->setWrapping(true);
        // Batched layout lays out 400 items at a time, so large folders do not hold up the event
        // loop.
        view->setLayoutMode(QListView::Batched);
        view->setBatchSize(400);
        view->setDragEnabled(false);
        // Kept so `layoutGrid()` can hand the delegate its tile size.
        m_tiles = new FileTileDelegate(&m_context, view);
        view->setItemDelegate(m_tiles);
        //: accessible name of the file list shown as a grid of tiles
        view->setAccessibleName(tr("文件网格"));
    } else {
        view->setItemDelegate(new FileRowDelegate(&m_context, view));
        //: accessible name of the file list shown as rows
        view->setAccessibleName(tr("文件列表"));
    }
    // Viewport resizes arrive in `eventFilter()`, which re-lays the grid and moves the header.
    view->viewport()->installEventFilter(this);
    auto *cursor = new FileCursor(view, m_model, m_state, view);
    new FilePointer(view, m_model, m_state, &m_actions, m_theme, !grid, cursor, view);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_pruneTimer.start(); });
    return view;
}

QListView *FileTable::currentView() const
{
    return m_state.viewMode() == ViewMode::Grid ? m_grid : m_list;
}

bool FileTable::showingEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

void FileTable::sync()
{
    const bool wantThumbs = thumbnailsWanted();
    // Switching thumbnails off also empties the loader via `keepOnly({})`.
    ThumbnailLoader *loader = wantThumbs ? m_thumbnails : nullptr;
    if (loader != m_context.thumbnails) {
        m_context.thumbnails = loader;
        if (!loader)
            m_thumbnails->keepOnly({});
        currentView()->viewport()->update();
    }
    m_model->sync();

    const bool empty = m_model->rowCount() == 0;
    if (empty) {
        const QString query = m_state.query();
        const bool searching = !query.isEmpty();
        // Outside a search the key is a one-character string, which differs from the initially
        // empty `m_emptyKey`, so the first empty folder still fills the labels.
        const QString key = searching ? query : QString(u'\0');
        if (key != m_emptyKey) {
            m_emptyKey = key;
            const QString icon = searching ? QStringLiteral("search_off") : QStringLiteral("folder_open");
            m_emptyIcon->setPixmap(Icons::pixmap(icon, ViewColors::of(m_theme).faint, 56));
            m_emptyTitle->setText(searching ? tr("没有匹配「%1」的文件").arg(query) : tr("此目录为空"));
            m_emptyHint->setText(searching ? tr("试试其他关键词") : tr("把文件拖到窗口即可上传"));
        }
        m_stack->setCurrentWidget(m_empty);
    } else {
        QListView *view = currentView();
        if (m_stack->currentWidget() != view) {
            m_stack->setCurrentWidget(view);
            // The tile size depends on the grid's current width, which may have changed while it
            // was hidden.
            if (view == m_grid)
                layoutGrid();
            m_pruneTimer.start();
        }
    }
    updateHeaderWidth();
    m_header->update();
}

// The header's columns follow the rows of the view on screen, whose scroll bar takes its width.
void FileTable::updateHeaderWidth()
{
    const auto *view = qobject_cast<const QListView *>(m_stack->currentWidget());
    // The empty page is no `QListView`, so the cast yields null and the table's own width is used.
    m_header->setRowWidth(view ? view->viewport()->width() : width());
}

void FileTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateHeaderWidth();
}

bool FileTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_grid->viewport())
            layoutGrid();
        updateHeaderWidth();
        m_pruneTimer.start();
    }
    return QWidget::eventFilter(watched, event);
}

// Columns of at most 150, 10 apart, tiles 0.85 as wide as high.
void FileTable::layoutGrid()
{
    // For example, a viewport 701 wide gives a width of 700 and cells of 160, so ceil(700/160) = 5
    // columns; tiles are then 700/5 − 10 = 130 wide and int(130/0.85) = 152 high.
    const int width = m_grid->viewport()->width() - 1;
    const int cell = kMaxTileWidth + kGridSpacing;
    const int columns = std::max(1, (width + cell - 1) / cell);
    // Tiles never shrink below 60 wide, however narrow the grid is.
    const int tileWidth = std::max(60, width / columns - kGridSpacing);
    const QSize tile(tileWidth, int(tileWidth / kTileAspect));
    m_tiles->setTileSize(tile);
    m_grid->setGridSize(tile + QSize(2 * FileTileDelegate::kInset, 2 * FileTileDelegate::kInset));
    m_grid->doItemsLayout();
}

QPair<int, int> FileTable::visibleRows() const
{
    const QListView *view = currentView();
    const int rows = m_model->rowCount();
    if (rows == 0 || showingEmptyState())
        return {-1, -1};
    const QRect area = view->viewport()->rect();
    // Rows lie top to bottom in both modes: search for the first one reaching into the view.
    int low = 0;
    int high = rows - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (view->visualRect(m_model->index(middle)).bottom() < area.top())
            low = middle + 1;
        else
            high = middle;
    }
    int last = low;
    // From that row on, rows are counted while their tops are still above the viewport's bottom.
    while (last + 1 < rows && view->visualRect(m_model->index(last + 1)).top() <= area.bottom())
        ++last;
    return {low, last};
}

void FileTable::keepVisibleThumbnails()
{
    QSet<QString> wanted;
    if (m_context.thumbnails) {
        const auto [first, last] = visibleRows();
        // The `first >= 0` check skips the loop when `visibleRows()` returned `{-1, -1}`.
        for (int row = first; row >= 0 && row <= last; ++row) {
            const FileItem &item = m_model->itemAt(row);
            if (item.isDir())
                continue;
            // Folders and items with no thumbnail URL, or an empty one, are not requested.
            if (const auto url = m_state.thumbUrl(item); url && !url->isEmpty())
                wanted.insert(*url);
        }
    }
    m_thumbnails->keepOnly(wanted);
}

std::optional<FileItem> FileTable::currentItem() const
{
    const QModelIndex index = currentView()->currentIndex();
    if (showingEmptyState() || !index.isValid() || index.row() >= m_model->rowCount())
        return std::nullopt;
    return m_model->itemAt(index.row());
}

std::optional<DropSpot> FileTable::folderSpotAt(QPoint global) const
{
    const QListView *view = currentView();
    QWidget *viewport = view->viewport();
    // The empty page and a hidden viewport take no drops.
    if (showingEmptyState() || !viewport->isVisible())
        return std::nullopt;
    const QPoint at = viewport->mapFromGlobal(global);
    if (!viewport->rect().contains(at))
        return std::nullopt;
    const QModelIndex index = view->indexAt(at);
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return std::nullopt;
    const FileItem &item = m_model->itemAt(index.row());
    if (!item.isDir())
        return std::nullopt;
    // Carries the folder's full path and display name, and the viewport rectangle the drag draws
    // its highlight over.
    return DropSpot{m_state.fullPath(item), item.displayName(), viewport, view->visualRect(index)};
}
