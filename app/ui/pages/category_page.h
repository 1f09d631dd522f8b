#pragma once

#include "models/file_item.h"
#include "ui/views/category_profile.h"
#include "ui/theme/qov_theme.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class CategoryListModel;
class CategoryRowDelegate;
class PhotoWallDelegate;
class PhotoWallModel;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class Spinner;
class ThumbnailLoader;

/// Where a type page hands a chosen file; the screen that owns the page supplies the previews.
struct CategoryOpeners
{
    /// Every picture found and the position of the chosen one, for paging through them.
    std::function<void(const QList<FileItem> &pictures, int index)> pictures;
    std::function<void(const FileItem &file, const QString &displayName)> video;
    std::function<void(const FileItem &file, const QString &displayName)> document;
    /// A message at the bottom of the window for a few seconds.
    std::function<void(const QString &text)> snack;
};

/// Every file of one kind (pictures, videos, documents) below the current folder, found by
/// walking the folders, with its folder, size and time; a tap opens it in its preview. Pictures
/// show as a wall of thumbnails by month, or as the list.
class CategoryPage final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kProgressInterval = 100; ///< ms between two updates of the counts

    CategoryPage(AppState &state, CategoryKind kind, const QovTheme &theme, CategoryOpeners openers,
                 QWidget *parent = nullptr);
    ~CategoryPage() override;

    const CategoryProfile &profile() const { return m_profile; }
    /// Another kind in the same place: the running scan is dropped and a new one starts.
    void setKind(CategoryKind kind);
    /// Starts a scan without waiting for it.
    void rescan();
    QCoro::Task<> scan();

    bool scanning() const { return m_scanning; }
    const std::optional<QList<FileItem>> &results() const { return m_results; }
    const std::optional<QList<FileItem>> &imageList() const { return m_imageList; }
    quint64 generation() const { return m_generation; }
    /// Opens a found file in the preview of its kind.
    void open(const FileItem &file);

    /// The loader the wall's thumbnails come from (none: icons only).
    void setThumbnails(ThumbnailLoader *loader);
    /// Pictures as the wall (the default) or as the list.
    void showWall(bool wall);
    bool wallShown() const { return m_wallWanted; }
    QListView *listView() const { return m_list; }
    QListView *wallView() const { return m_wall; }
    PhotoWallModel *wallModel() const { return m_wallModel; }
    QToolButton *wallButton() const { return m_wallButton; }
    QToolButton *listButton() const { return m_listButton; }

private:
    void buildHeader(QWidget *header);
    QWidget *buildScanningView();
    QWidget *buildEmptyView();
    QWidget *buildStatusBar();
    void sync();
    void takeProgress(int foldersRead, int filesFound);
    void showProgress();
    QListView *buildWall();
    void keepVisibleThumbnails();

    AppState &m_state;
    CategoryProfile m_profile;
    QovTheme m_theme;
    CategoryOpeners m_openers;

    std::optional<QList<FileItem>> m_results;
    std::optional<QList<FileItem>> m_imageList;
    bool m_scanning = true;
    quint64 m_generation = 0;
    int m_foldersRead = 0;
    int m_filesFound = 0;
    QElapsedTimer m_progressClock;
    QTimer m_progressTimer;

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_scanningView = nullptr;
    QWidget *m_emptyView = nullptr;
    QLabel *m_progress = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QListView *m_list = nullptr;
    CategoryListModel *m_model = nullptr;
    CategoryRowDelegate *m_delegate = nullptr;
    QListView *m_wall = nullptr;
    PhotoWallModel *m_wallModel = nullptr;
    PhotoWallDelegate *m_wallDelegate = nullptr;
    QToolButton *m_wallButton = nullptr;
    QToolButton *m_listButton = nullptr;
    bool m_wallWanted = true;
    QPointer<ThumbnailLoader> m_thumbnails;
    QTimer m_pruneTimer;
    QWidget *m_statusBar = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_limit = nullptr;
    Spinner *m_spinner = nullptr;
};
