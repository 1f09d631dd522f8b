#pragma once

#include "models/file_item.h"
#include "ui/theme/qov_theme.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QListView;
class ThumbnailLoader;

/// The pictures a scan found as a wall of thumbnails, newest first, with a heading row before
/// each month of modification ("2026 年 11 月"). Headings are not pictures: a click on one does
/// nothing, and the page moves the keys on past them.
class PhotoWallModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        FileRole = Qt::UserRole + 1,
        HeadingRole, ///< true for a month's heading
    };

    /// "2026 年 11 月" for the month the server's time names; "日期不详" when it names none.
    static QString monthOf(const QString &modified);

    using QAbstractListModel::QAbstractListModel;

    void setFiles(QList<FileItem> files);
    /// The pictures in wall order, for the viewer's strip.
    const QList<FileItem> &photos() const { return m_photos; }
    /// The position in photos() of the picture on `row`; -1 for a heading.
    int photoIndex(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row
    {
        QString heading; ///< empty for a picture
        int photo = -1;
    };
    QList<FileItem> m_photos;
    QList<Row> m_rows;
};

/// Headings across the whole width, pictures as square tiles cropped to fill them, the thumbnail
/// when it is there and the picture icon until then.
class PhotoWallDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kTile = 132;
    static constexpr int kHeadingHeight = 44;

    using ThumbUrl = std::function<std::optional<QString>(const FileItem &)>;
    PhotoWallDelegate(QListView *view, QovTheme theme, QObject *parent = nullptr);
    /// No loader: the icon alone.
    void setThumbnails(ThumbnailLoader *loader, ThumbUrl thumbUrl);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QListView *m_view;
    QovTheme m_theme;
    ThumbnailLoader *m_thumbnails = nullptr;
    ThumbUrl m_thumbUrl;
};
