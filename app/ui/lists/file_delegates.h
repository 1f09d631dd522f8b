#pragma once

#include "ui/theme/view_colors.h"

#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class FileItem;
class ThumbnailLoader;

/// Where the columns of the list lie in a row (or in the header above it): a check area, then
/// name, size, type and time in the proportions 5 : 2 : 2 : 3.
struct FileColumns
{
    static constexpr int kCheckArea = 32;
    static constexpr int kPadding = 12;

    QRect check;
    QRect name;
    QRect size;
    QRect type;
    QRect time;

    static FileColumns in(const QRect &row);
};

/// Painting shared by rows, tiles and the header.
namespace FilePaint {

/// `base` at a size in pixels (the rows are laid out in pixels) and a weight.
QFont pixelFont(const QFont &base, int pixels, int weight = QFont::Normal);

/// A 15 × 15 box with corners 3 centred in `area`: checked filled blue with a white tick.
void checkBox(QPainter *painter, const QRect &area, bool checked, bool enabled, const ViewColors &colors);
/// The icon tile or the thumbnail of an item; `big` for tiles.
void leading(QPainter *painter, const QRect &rect, const FileItem &item, bool big, const QPixmap &thumbnail);
/// The outline of the row or tile the keys act on, while its view has the focus.
void keyboardFocus(QPainter *painter, const QRectF &rect, const QStyleOptionViewItem &option, const ViewColors &colors);

} // namespace FilePaint

/// What the delegates need besides the item: colours, thumbnails and the thumbnail URL.
struct FileViewContext
{
    ViewColors colors;
    ThumbnailLoader *thumbnails = nullptr; ///< null: icon tiles only
    std::function<std::optional<QString>(const FileItem &)> thumbUrl;

    QPixmap thumbnailFor(const FileItem &item, QSize logical, qreal ratio) const;
};

/// A row of the list: 56 high, check box, leading and name, size, type, time.
class FileRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 56;

    FileRowDelegate(const FileViewContext *context, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const FileViewContext *m_context;
};

/// A tile of the grid: a card with the big leading, the name and the size.
class FileTileDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kInset = 5; ///< half the spacing between two tiles

    FileTileDelegate(const FileViewContext *context, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setTileSize(QSize size) { m_tileSize = size; }

private:
    const FileViewContext *m_context;
    QSize m_tileSize{150, 176};
};
