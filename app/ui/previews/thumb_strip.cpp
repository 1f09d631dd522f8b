/*
 * Presents a horizontal filmstrip of pictures. ThumbStripModel holds one row per picture and a
 * cost-bounded cache of thumbnails. ThumbStripDelegate paints each row as a rounded 50-pixel
 * square with its image or a placeholder, plus a frame around the current row. ThumbStripView lays
 * the rows out in one line and emits the range on screen after every scroll and after each resize
 * and show. decodeThumb turns image bytes into the square images that setThumb takes, and each
 * setThumb repaints its row.
 */
#include "ui/previews/thumb_strip.h"

#include "ui/theme/icons.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

// The cell is larger than the 50-pixel square to leave space around it; its height matches the
// view's fixed height.
constexpr int kCellWidth = 58;
constexpr int kCellHeight = 61;
// The cache budget is in KiB, and each thumbnail costs its byte size in KiB. A 50 × 50 image at 4
// bytes per pixel costs 9, so about 1,820 fit.
constexpr int kThumbCacheKiB = 16 * 1024;

} // namespace

QImage decodeThumb(const QByteArray &bytes, int side)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && !natural.isEmpty()) {
        // Takes the larger ratio, so the decoded image still covers the square. Example: 3200 ×
        // 1600 at side 50 gives max(0.015625, 0.03125) = 0.03125 and decodes at 100 × 50.
        const qreal scale = qMax(qreal(side) / natural.width(), qreal(side) / natural.height());
        // Never enlarges at decode time; smaller images are read at their natural size and
        // enlarged by the scaled call below.
        if (scale < 1.0)
            reader.setScaledSize(
                QSize(qMax(1, qCeil(natural.width() * scale)), qMax(1, qCeil(natural.height() * scale))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Cover: fill the square, cut what overflows.
    image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Centre crop: a 100 × 50 image keeps columns 25 to 74.
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

ThumbStripModel::ThumbStripModel(int count, QObject *parent)
    : QAbstractListModel(parent)
    , m_count(count)
    , m_thumbs(kThumbCacheKiB)
{ }

int ThumbStripModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no rows.
    return parent.isValid() ? 0 : m_count;
}

QVariant ThumbStripModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DecorationRole) {
        // Null when the row was never set or the cache evicted it; the delegate then paints the
        // placeholder.
        if (const QPixmap *thumb = m_thumbs.object(index.row()))
            return *thumb;
        return {};
    }
    // The delegate draws the current-row frame from this role.
    if (role == Qt::UserRole)
        return index.row() == m_current;
    return {};
}

void ThumbStripModel::setCurrent(int row)
{
    const int previous = m_current;
    m_current = row;
    // The old row is repainted only when it is in range.
    if (previous >= 0 && previous < m_count)
        emit dataChanged(index(previous), index(previous));
    emit dataChanged(index(row), index(row));
}

void ThumbStripModel::setThumb(int row, const QImage &image)
{
    // Costs at least 1, so even tiny images count against the budget.
    const int cost = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
    // The cache owns the pixmap. Inserting may evict older rows, and a pixmap whose cost exceeds
    // the whole budget is deleted at once.
    m_thumbs.insert(row, new QPixmap(QPixmap::fromImage(image)), cost);
    emit dataChanged(index(row), index(row));
}

ThumbStripDelegate::ThumbStripDelegate(const QovTheme &theme, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_placeholder(theme.thumbPlaceholder)
    , m_placeholderIcon(theme.thumbPlaceholderIcon)
    , m_frame(theme.primary)
{ }

void ThumbStripDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const int side = ThumbStripModel::kThumbSize;
    // Centred in the cell: in a 58 × 61 cell the square starts 4 pixels in and 5.5 pixels down.
    const QRectF square(option.rect.x() + (option.rect.width() - side) / 2.0,
                        option.rect.y() + (option.rect.height() - side) / 2.0, side, side);
    QPainterPath clip;
    clip.addRoundedRect(square, 4, 4);
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.canConvert<QPixmap>() && !decoration.value<QPixmap>().isNull()) {
        painter->setClipPath(clip);
        // The source is the whole pixmap, so an image decoded at a higher device pixel size is
        // drawn into the 50-pixel square.
        painter->drawPixmap(square, decoration.value<QPixmap>(),
                            QRectF(QPointF(0, 0), decoration.value<QPixmap>().size()));
        painter->setClipping(false);
    } else {
        painter->fillPath(clip, m_placeholder);
        const QPixmap icon = Icons::pixmap(QStringLiteral("image"), m_placeholderIcon, 20);
        painter->drawPixmap(square.center() - QPointF(10, 10), icon);
    }
    if (index.data(Qt::UserRole).toBool()) {
        QPen pen(m_frame, 2);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The frame sits one pixel outside the square with a larger radius, so it follows the
        // clipped corners.
        painter->drawRoundedRect(square.adjusted(-1, -1, 1, 1), 6, 6);
    }
    painter->restore();
}

QSize ThumbStripDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(kCellWidth, kCellHeight);
}

ThumbStripView::ThumbStripView(QWidget *parent)
    : QListView(parent)
{
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Equals the cell height, so the single row fills the strip.
    setFixedHeight(61);
    setCursor(Qt::PointingHandCursor);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(4, 0, 4, 0);
}

std::pair<int, int> ThumbStripView::visibleRows() const
{
    // Returns (-1, -1) when there is no model or no rows, and announce then emits nothing.
    if (!model() || model()->rowCount() == 0)
        return {-1, -1};
    const int y = kCellHeight / 2;
    // Probes the middle of the row just inside both viewport edges. An edge over empty space falls
    // back to the first or last row.
    QModelIndex first = indexAt(QPoint(1, y));
    QModelIndex last = indexAt(QPoint(viewport()->width() - 2, y));
    const int count = model()->rowCount();
    const int firstRow = first.isValid() ? first.row() : 0;
    const int lastRow = last.isValid() ? last.row() : count - 1;
    return {firstRow, qMin(lastRow, count - 1)};
}

void ThumbStripView::announce()
{
    const auto [first, last] = visibleRows();
    if (first >= 0)
        emit visibleRowsChanged(first, last);
}

void ThumbStripView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // After the view has laid out its items for the new size.
    QTimer::singleShot(0, this, &ThumbStripView::announce);
}

void ThumbStripView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Emits on every scroll step, not only when scrolling ends.
    announce();
}

void ThumbStripView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    QTimer::singleShot(0, this, &ThumbStripView::announce);
}
