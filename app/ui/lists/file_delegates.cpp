/*
 * Paints the file list's rows and the grid's tiles. FileColumns splits a row into a check area and
 * four proportional columns. FilePaint holds the parts both delegates draw: the check box, the
 * leading icon or thumbnail, and the focus outline. FileViewContext supplies the colours and
 * thumbnails. Both delegates read the item through ItemRole and its selected, cut and dragging
 * marks through their own roles, so what they show follows the model.
 */
#include "ui/lists/file_delegates.h"

#include "models/file_item.h"
#include "ui/theme/icons.h"
#include "ui/lists/file_list_model.h"
#include "ui/lists/thumbnail_loader.h"
#include "ui/theme/file_icon.h"
#include "utils/format.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

using FilePaint::pixelFont;

namespace {

// Tinted icons are drawn once per name, colour and size, not once per painted row.
QPixmap cachedIcon(const QString &name, const QColor &color, int size, qreal ratio)
{
    // One static cache serves every delegate; nothing here removes entries, so it holds one pixmap
    // for each distinct key.
    static QHash<QString, QPixmap> cache;
    // The key has the form "name|#AARRGGBB|size|ratio", so the same icon at another display scale
    // is drawn and stored apart.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(ratio);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QPixmap pixmap = Icons::pixmap(name, color, size, ratio);
    cache.insert(key, pixmap);
    return pixmap;
}

// The row's item through its role, so a proxy model may sit in between.
const FileItem &itemOf(const QModelIndex &index)
{
    // The static empty item keeps the returned reference valid for an index that has no item.
    static const FileItem none;
    const auto *item = index.data(FileListModel::ItemRole).value<const FileItem *>();
    return item ? *item : none;
}

} // namespace

FileColumns FileColumns::in(const QRect &row)
{
    FileColumns columns;
    columns.check = QRect(row.left() + 4, row.top(), kCheckArea, row.height());
    const int left = columns.check.right() + 1 + 4;
    // For rows narrower than the check area and padding, the width clamps to 0, which makes every
    // column empty.
    const int width = std::max(0, row.right() - kPadding - left);
    const auto span = [&](int from, int units) {
        // Integer twelfths: a width of 600 puts the name at 0–250, size at 250–350, type at
        // 350–450 and time at 450–600. Each column's end is the next one's start, so rounding
        // leaves no gaps.
        const int x0 = left + width * from / 12;
        const int x1 = left + width * (from + units) / 12;
        return QRect(x0, row.top(), x1 - x0, row.height());
    };
    columns.name = span(0, 5);
    columns.size = span(5, 2).adjusted(0, 0, -16, 0); // right-aligned numbers keep off the type
    columns.type = span(7, 2);
    columns.time = span(9, 3);
    return columns;
}

namespace FilePaint {

QFont pixelFont(const QFont &base, int pixels, int weight)
{
    QFont font(base);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

void keyboardFocus(QPainter *painter, const QRectF &rect, const QStyleOptionViewItem &option, const ViewColors &colors)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    painter->save();
    // A cut or dragged row is painted at 0.4 opacity, and this resets it so the focus outline
    // stays fully visible.
    painter->setOpacity(1.0);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colors.primary, 1.5, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect, 8, 8);
    painter->restore();
}

void checkBox(QPainter *painter, const QRect &area, bool checked, bool enabled, const ViewColors &colors)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The 15-square box is centred on the area and shifted half a pixel; an area centred at x 20
    // puts the box at 13.
    const QRectF box(area.center().x() - 7.5 + 0.5, area.center().y() - 7.5 + 0.5, 15, 15);
    if (checked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? colors.primary : colors.faint);
        painter->drawRoundedRect(box, 3, 3);
        QPen tick(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(tick);
        painter->setBrush(Qt::NoBrush);
        const QPointF o = box.topLeft();
        // The tick's points are offsets from the box's top-left, so it moves with the box.
        painter->drawPolyline(QList<QPointF>{o + QPointF(3.5, 7.8), o + QPointF(6.3, 10.6), o + QPointF(11.6, 4.8)});
    } else {
        painter->setPen(QPen(enabled ? colors.muted : colors.faint, 1.2));
        painter->setBrush(Qt::NoBrush);
        // The inset of 0.6, half the 1.2 pen, keeps the outline's stroke inside the 15-square box.
        painter->drawRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), 3, 3);
    }
    painter->restore();
}

void leading(QPainter *painter, const QRect &rect, const FileItem &item, bool big, const QPixmap &thumbnail)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal radius = big ? 6 : 8;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect), radius, radius);
    // The thumbnail is scaled to the whole rect and clipped to its rounded corners; without one, a
    // tinted tile with the kind's icon is drawn instead.
    if (!thumbnail.isNull()) {
        painter->setClipPath(clip);
        painter->drawPixmap(rect, thumbnail);
    } else {
        QColor accent = colorFor(item);
        QColor fill = accent;
        fill.setAlphaF(big ? 0.10 : 0.12);
        painter->fillPath(clip, fill);
        const int size = big ? 44 : 24;
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QPixmap icon = cachedIcon(iconFor(item), accent, size, ratio);
        // The icon is centred in the rect, one pixel down and to the right.
        painter->drawPixmap(QRect(rect.center().x() - size / 2 + 1, rect.center().y() - size / 2 + 1, size, size),
                            icon);
    }
    painter->restore();
}

} // namespace FilePaint

QPixmap FileViewContext::thumbnailFor(const FileItem &item, QSize logical, qreal ratio) const
{
    // No loader, a folder, or no URL callback gives a null pixmap, and leading() then draws the
    // icon tile.
    if (!thumbnails || item.isDir() || !thumbUrl)
        return QPixmap();
    const std::optional<QString> url = thumbUrl(item);
    if (!url || url->isEmpty())
        return QPixmap();
    // The size is requested in device pixels: 40 × 40 at ratio 2 asks for 80 × 80.
    return thumbnails->thumbnail(*url, logical * ratio);
}

FileRowDelegate::FileRowDelegate(const FileViewContext *context, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_context(context)
{ }

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), kRowHeight);
}

void FileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FileItem &item = itemOf(index);
    const ViewColors &colors = m_context->colors;
    const bool selected = index.data(FileListModel::SelectedRole).toBool();
    painter->save();
    // The 0.4 opacity covers everything painted after it in this row and is undone by restore().
    if (index.data(FileListModel::DraggingRole).toBool() || index.data(FileListModel::CutRole).toBool())
        painter->setOpacity(0.4);
    const QRect row = option.rect;
    if (selected)
        painter->fillRect(row, colors.tint);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, colors.bar);
    painter->setPen(colors.rule);
    // The rule starts after the check area plus 8, so the check column stays open.
    painter->drawLine(row.left() + FileColumns::kCheckArea + 8, row.bottom(), row.right(), row.bottom());

    const FileColumns columns = FileColumns::in(row);
    FilePaint::checkBox(painter, columns.check, selected, true, colors);

    // The 40-square leading is centred vertically: in a 56-high row it starts 8 below the top.
    const QRect leading(columns.name.left(), row.top() + (row.height() - 40) / 2, 40, 40);
    const qreal ratio = painter->device()->devicePixelRatioF();
    FilePaint::leading(painter, leading, item, false, m_context->thumbnailFor(item, leading.size(), ratio));

    const QFont base = option.font;
    // The name starts after the 40-wide leading and a 14 gap, and stops 8 short of the column's
    // end.
    const QRect nameRect = columns.name.adjusted(40 + 14, 0, -8, 0);
    painter->setFont(pixelFont(base, 14));
    painter->setPen(colors.text);
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(item.displayName(), Qt::ElideRight, nameRect.width()));

    painter->setFont(pixelFont(base, 13));
    painter->setPen(colors.muted);
    const QString size = item.isDir() ? QStringLiteral("—") : formatSize(item.size());
    painter->drawText(columns.size, Qt::AlignVCenter | Qt::AlignRight, size);
    //: type column of a folder's row in the file list
    QString type = item.isDir() ? tr("文件夹") : item.typeName();
    if (type.isEmpty()) {
        //: type column of a file whose kind is not known
        type = tr("文件");
    }
    painter->drawText(columns.type, Qt::AlignVCenter | Qt::AlignLeft, type);
    painter->drawText(columns.time, Qt::AlignVCenter | Qt::AlignLeft, formatTime(item.modified()));
    // The 1.5 inset keeps the dashed 1.5 pen inside the row rather than on the next row's edge.
    FilePaint::keyboardFocus(painter, QRectF(row).adjusted(1.5, 1.5, -1.5, -1.5), option, colors);
    painter->restore();
}

FileTileDelegate::FileTileDelegate(const FileViewContext *context, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_context(context)
{ }

QSize FileTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The cell is the tile plus kInset on each side: the default 150 × 176 gives 160 × 186.
    return m_tileSize + QSize(2 * kInset, 2 * kInset);
}

void FileTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FileItem &item = itemOf(index);
    const ViewColors &colors = m_context->colors;
    const bool selected = index.data(FileListModel::SelectedRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Tiles are dimmed only when cut; the dragging role is not read here.
    if (index.data(FileListModel::CutRole).toBool())
        painter->setOpacity(0.4);
    // The item is the grid cell; the card leaves half the spacing on each side.
    const QRect tile = option.rect.adjusted(kInset, kInset, -kInset, -kInset);
    // The half-pixel inset puts the 1-wide border on whole pixels.
    const QRectF card = QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(selected ? colors.primary : colors.rule, selected ? 1.5 : 1));
    painter->setBrush(selected ? colors.tint : colors.page);
    painter->drawRoundedRect(card, 10, 10);
    // The focus outline lies 2 outside the card, which stays within the cell's 5 inset.
    FilePaint::keyboardFocus(painter, card.adjusted(-2, -2, 2, 2), option, colors);

    const QRect inner = tile.adjusted(10, 10, -10, -10);
    const int textBlock = 38;
    // The leading takes the inner height minus the 38-high text block: a 176-high tile gives an
    // inner 156 and a leading of 118.
    const QRect leading(inner.left(), inner.top(), inner.width(), inner.height() - textBlock);
    const qreal ratio = painter->device()->devicePixelRatioF();
    FilePaint::leading(painter, leading, item, true, m_context->thumbnailFor(item, leading.size(), ratio));

    const QFont base = option.font;
    painter->setFont(pixelFont(base, 12));
    painter->setPen(colors.text);
    // The name starts 6 below the leading and the size line directly beneath it; both still fit
    // inside the inner area for the default tile.
    const QRect nameRect(inner.left(), leading.bottom() + 6, inner.width(), 17);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(item.displayName(), Qt::ElideRight, nameRect.width()));
    painter->setFont(pixelFont(base, 11));
    painter->setPen(colors.muted);
    const QRect sizeRect(inner.left(), nameRect.bottom() + 1, inner.width(), 15);
    //: under a folder's name in the grid, where a file shows its size
    const QString sizeText = item.isDir() ? tr("文件夹") : formatSize(item.size());
    painter->drawText(sizeRect, Qt::AlignLeft | Qt::AlignVCenter, sizeText);
    painter->restore();
}
