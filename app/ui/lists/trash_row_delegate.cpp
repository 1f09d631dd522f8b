/*
 * Paints each recycle-bin row from the entry it reads through EntryRole: a tinted tile with the
 * kind's icon, the elided name and subtitle, then a restore button with text and an icon-only
 * purge button at the right. buttonRect is the one source of the buttons' geometry, and paint,
 * editorEvent and helpEvent all use it, so clicks and tooltips land where the buttons are drawn.
 * While m_busy is set, both buttons are painted in the disabled colour and clicks on them are
 * ignored. A click on a button leaves as clicked(row, button).
 */
#include "ui/lists/trash_row_delegate.h"

#include "ui/lists/file_delegates.h"
#include "ui/theme/icons.h"
#include "ui/theme/view_colors.h"
#include "ui/lists/trash_list_model.h"
#include "utils/format.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using FilePaint::pixelFont;

namespace {

// The text is looked up on every call, so it follows whichever translator is installed at that
// moment.
QString kRestoreText()
{
    //: painted button of a recycle-bin row: put the entry back where it was
    return QCoreApplication::translate("TrashRowDelegate", "还原");
}

QString kPurgeText()
{
    //: tooltip of a recycle-bin row's delete button: delete the entry for good
    return QCoreApplication::translate("TrashRowDelegate", "彻底删除");
}

// The row's entry through its role, so a proxy model may sit in between.
const TrashEntry *entryOf(const QModelIndex &index)
{
    // A row without this role gives an invalid QVariant, whose value() is a null pointer; each
    // caller treats null as a row with nothing to draw or click.
    return index.data(TrashListModel::EntryRole).value<const TrashEntry *>();
}

} // namespace

// Returns the icon name for a symbol; File, and any value the switch does not list, falls through
// to the generic file icon.
QString trashSymbolIcon(TrashSymbol symbol)
{
    switch (symbol) {
    case TrashSymbol::Folder:
        return QStringLiteral("folder");
    case TrashSymbol::Image:
        return QStringLiteral("image");
    case TrashSymbol::Movie:
        return QStringLiteral("movie");
    case TrashSymbol::Audio:
        return QStringLiteral("audio_file");
    case TrashSymbol::Archive:
        return QStringLiteral("folder_zip");
    case TrashSymbol::Document:
        return QStringLiteral("description");
    case TrashSymbol::File:
        break;
    }
    return QStringLiteral("insert_drive_file");
}

// For a folder, the size slot shows a folder word rather than entry.size. The age is measured
// against the now passed in, so the text depends only on the arguments.
QString trashSubtitle(const TrashEntry &entry, const QDateTime &now)
{
    //: in a recycle-bin row's subtitle, where a file shows its size
    const QString what =
        entry.isDir ? QCoreApplication::translate("TrashRowDelegate", "文件夹") : formatSize(entry.size);
    //: a recycle-bin row's subtitle: %1 size (or folder), %2 when it was deleted, %3 where it was
    return QCoreApplication::translate("TrashRowDelegate", "%1 · %2\u3000来自 %3")
        .arg(what, trashAgeText(entry.deletedTime(), now), entry.path);
}

TrashRowDelegate::TrashRowDelegate(const QovTheme &theme, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_theme(theme)
    // Wide enough for its word in the language shown (the icon takes the first 30 px); the
    // screen is built again when the language changes.
    , m_restoreWidth(
          qMax(72, 30 + QFontMetrics(pixelFont(QFont(), 13, QFont::Medium)).horizontalAdvance(kRestoreText()) + 10))
{ }

QRect TrashRowDelegate::buttonRect(Button button, const QRect &rowRect) const
{
    // Both buttons are 32 px tall and centred in the 64 px row, (64 - 32) / 2 = 16 px below its
    // top. Example: a row with left 0 and width 800 has right() 799, so purge starts at 743 and a
    // 72 px restore starts at 743 - 8 - 72 = 663.
    const int top = rowRect.top() + (kRowHeight - 32) / 2;
    const QRect purge(rowRect.right() - 24 - 32, top, 32, 32);
    if (button == Button::Purge)
        return purge;
    return QRect(purge.left() - 8 - m_restoreWidth, top, m_restoreWidth, 32);
}

QSize TrashRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Rows never ask to be narrower than 400 px, and their height is fixed.
    return {qMax(400, option.rect.width()), kRowHeight};
}

void TrashRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TrashEntry *entry = entryOf(index);
    if (!entry)
        return;
    const QRect rect = option.rect;
    // The painter is saved here and restored at the end, so the pen, brush and font changes below
    // do not leak to the view.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont base = painter->font();

    const TrashSymbol symbol = trashSymbolFor(entry->name, entry->isDir);
    // Folders use the primary colour and other kinds the muted text colour; the tile behind is
    // that colour at 20% opacity on a dark theme and 10% otherwise.
    const QColor symbolColour = symbol == TrashSymbol::Folder ? m_theme.primary : m_theme.mutedText;
    const QRect tile(rect.left() + 24, rect.top() + 12, 40, 40);
    QColor tint = symbolColour;
    tint.setAlphaF(m_theme.dark ? 0.2 : 0.1);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(tile, 8, 8);
    // 9 + 22 + 9 = 40, which centres the 22 px icon in the 40 px tile.
    painter->drawPixmap(tile.left() + 9, tile.top() + 9, m_icons.get(trashSymbolIcon(symbol), symbolColour, 22));

    const QRect restore = buttonRect(Button::Restore, rect);
    const QRect purge = buttonRect(Button::Purge, rect);
    const int left = tile.right() + 14;
    // Name and subtitle share one width, from 14 px past the tile to 16 px before restore.
    // Example: with the row at x 0, the tile ends at 63, so left is 77, and with restore at 663
    // the width is 663 - 16 - 77 = 570.
    const int width = restore.left() - 16 - left;
    const QFont title = pixelFont(base, 14, QFont::Medium);
    painter->setFont(title);
    painter->setPen(m_theme.text);
    painter->drawText(QRect(left, rect.top() + 12, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(title).elidedText(entry->name, Qt::ElideRight, width));
    const QFont small = pixelFont(base, 12);
    painter->setFont(small);
    painter->setPen(m_theme.mutedText);
    // The age is computed at paint time, so it only changes when the row is repainted.
    painter->drawText(
        QRect(left, rect.top() + 34, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(small).elidedText(trashSubtitle(*entry, QDateTime::currentDateTime()), Qt::ElideRight, width));

    const QColor disabled = m_theme.disabled;
    // Busy greys both buttons, matching editorEvent, which ignores clicks while busy.
    const QColor blue = m_busy ? disabled : m_theme.primary;
    painter->drawPixmap(restore.left() + 8, restore.top() + 7, m_icons.get(QStringLiteral("restore"), blue, 18));
    painter->setFont(pixelFont(base, 13, QFont::Medium));
    painter->setPen(blue);
    painter->drawText(restore.adjusted(30, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, kRestoreText());
    RowButtons::paint(painter, purge,
                      m_icons.get(QStringLiteral("delete_forever"), m_busy ? disabled : m_theme.mutedText, 20));

    painter->setPen(QPen(m_theme.border, 1));
    // The divider starts under the text rather than at the tile. It sits half a pixel down, so a
    // one-pixel antialiased pen covers exactly the row's bottom pixel line.
    painter->drawLine(QPointF(left, rect.bottom() + 0.5), QPointF(rect.right() - 24, rect.bottom() + 0.5));
    // The row the keys act on, framed as in the file list.
    FilePaint::keyboardFocus(painter, QRectF(rect).adjusted(12.5, 2.5, -12.5, -2.5), option, ViewColors::of(m_theme));
    painter->restore();
}

bool TrashRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    // Only left-button releases over a row with an entry are handled. Presses and every other case
    // return false, so the view handles them as usual.
    if (event->type() != QEvent::MouseButtonRelease || m_busy || !entryOf(index))
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint pos = mouse->position().toPoint();
    // Returning true after the signal consumes the release. A release outside both buttons returns
    // false and stays an ordinary click on the row.
    for (Button button : {Button::Restore, Button::Purge}) {
        if (buttonRect(button, option.rect).contains(pos)) {
            emit clicked(index.row(), button);
            return true;
        }
    }
    return false;
}

bool TrashRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    // Over purge, the tooltip is bound to the purge rect so it hides when the pointer leaves it.
    // Anywhere else in the row, any tooltip is hidden and the event is still taken, so nothing
    // else pops up. Other help events go to the base class.
    if (event->type() == QEvent::ToolTip) {
        const QRect purge = buttonRect(Button::Purge, option.rect);
        if (purge.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), kPurgeText(), view, purge);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
