/*
 * Paints each server task row from the row pointer the model hands out under RowRole, and turns
 * clicks and tooltips on the row's one button into actions. ServerTaskRows::button picks that
 * button from the task's state. paint, editorEvent and helpEvent each ask it again with the same
 * inputs, so the drawn icon, the click handling and the tooltip agree. buttonRect alone fixes
 * where the button sits, and both painting and hit testing use it. A click emits buttonClicked
 * with the task's key and leaves the action to the receiver.
 */
#include "ui/lists/server_task_row_delegate.h"

#include "ui/lists/file_delegates.h"
#include "ui/lists/server_task_list_model.h"
#include "ui/theme/view_colors.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using FilePaint::pixelFont;

namespace {

// Null when the index carries no row; every caller returns early on null.
const ServerTasks::Row *rowOf(const QModelIndex &index)
{
    return index.data(ServerTaskListModel::RowRole).value<const ServerTasks::Row *>();
}

// Kinds match exactly, except offline downloads, where any kind starting with that prefix gets the
// download symbol; an unknown kind falls back to the generic server symbol.
QString kindIcon(const QString &kind)
{
    if (kind == u"copy")
        return QStringLiteral("content_copy");
    if (kind == u"move")
        return QStringLiteral("drive_file_move");
    if (kind.startsWith(u"offline_download"))
        return QStringLiteral("download");
    return QStringLiteral("dns");
}

// None shares the fallback with Remove, but paint never asks for None's icon because it skips the
// button altogether.
QString buttonIcon(ServerTaskRows::Button button)
{
    switch (button) {
    case ServerTaskRows::Button::Cancel:
        return QStringLiteral("close");
    case ServerTaskRows::Button::Retry:
        return QStringLiteral("refresh");
    case ServerTaskRows::Button::None:
    case ServerTaskRows::Button::Remove:
        break;
    }
    return QStringLiteral("delete");
}

} // namespace

// An unfinished task offers Cancel only when the task reports it can be cancelled. A finished task
// offers Retry only in the Failed state, and every other finished state gets Remove.
ServerTaskRows::Button ServerTaskRows::button(const ServerTask &task, bool finished)
{
    if (!finished)
        return task.canCancel() ? Button::Cancel : Button::None;
    if (task.state == ServerTask::Failed)
        return Button::Retry;
    return Button::Remove;
}

// None yields an empty string, which helpEvent takes as no tooltip.
QString ServerTaskRows::buttonText(Button button)
{
    switch (button) {
    case Button::Cancel:
        //: tooltip of a server task's button: stop the task on the server
        return QCoreApplication::translate("ServerTaskRows", "取消");
    case Button::Retry:
        //: tooltip of a failed server task's button
        return QCoreApplication::translate("ServerTaskRows", "重试");
    case Button::Remove:
        //: tooltip of an ended server task's button: take it off the list
        return QCoreApplication::translate("ServerTaskRows", "移除");
    case Button::None:
        break;
    }
    return QString();
}

QString ServerTaskRows::buttonText(const ServerTask &task, bool finished)
{
    return buttonText(button(task, finished));
}

ServerTaskRowDelegate::ServerTaskRowDelegate(const QovTheme &theme, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_theme(theme)
{ }

// For a row spanning x 0 to 599, the 32-pixel button starts at x 543, ending 24 pixels short of
// the right edge, and with kRowHeight 68 it sits 18 below the row's top, centred vertically.
QRect ServerTaskRowDelegate::buttonRect(const QRect &rowRect) const
{
    return QRect(rowRect.right() - 24 - 32, rowRect.top() + (kRowHeight - 32) / 2, 32, 32);
}

QSize ServerTaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // At least 400 wide, so a narrow view scrolls instead of squeezing the text column to nothing.
    return {qMax(400, option.rect.width()), kRowHeight};
}

void ServerTaskRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ServerTasks::Row *row = rowOf(index);
    if (!row)
        return;
    const ServerTask &task = row->task;
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont base = painter->font();

    // Errored and Failing draw in the danger colour like Failed, though only Failed gets the Retry
    // button.
    const bool failed =
        task.state == ServerTask::Failed || task.state == ServerTask::Errored || task.state == ServerTask::Failing;
    const QColor danger = QColor::fromRgba(QovTheme::kDanger);
    const QColor symbolColour = failed ? danger : m_theme.primary;
    const QRect tile(rect.left() + 24, rect.top() + 14, 40, 40);
    QColor tint = symbolColour;
    tint.setAlphaF(m_theme.dark ? 0.2 : 0.1);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(tile, 8, 8);
    painter->drawPixmap(tile.left() + 9, tile.top() + 9, m_icons.get(kindIcon(task.kind), symbolColour, 22));

    const QRect button = buttonRect(rect);
    const int left = tile.right() + 14;
    // The text column runs from 14 right of the tile to 16 left of the button; the tile ends 63
    // past the row's left edge, so text starts 77 in.
    const int width = button.left() - 16 - left;
    const QFont title = pixelFont(base, 14, QFont::Medium);
    painter->setFont(title);
    painter->setPen(m_theme.text);
    painter->drawText(QRect(left, rect.top() + 10, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, width));

    if (!row->isFinished()) {
        const QRectF track(left, rect.top() + 35, width, 4);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_theme.border);
        painter->drawRoundedRect(track, 2, 2);
        painter->setBrush(m_theme.primary);
        // Progress is a percentage: a 300-wide track at 45 fills 135 pixels.
        painter->drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * task.progress / 100.0, 4)), 2, 2);
    }
    const QFont small = pixelFont(base, 12);
    painter->setFont(small);
    painter->setPen(failed ? danger : m_theme.mutedText);
    painter->drawText(QRect(left, rect.top() + 42, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(ServerTaskListModel::summary(*row), Qt::ElideRight, width));

    const ServerTaskRows::Button action = ServerTaskRows::button(task, row->isFinished());
    if (action != ServerTaskRows::Button::None) {
        // State_MouseOver covers the whole row, so the cursor is mapped into the view to highlight
        // the button only while the pointer is actually over it.
        const bool hover = option.state.testFlag(QStyle::State_MouseOver)
                        && button.contains(option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint());
        RowButtons::paint(painter, button, m_icons.get(buttonIcon(action), m_theme.mutedText, 20),
                          hover ? m_theme.hoverFill : QColor());
    }

    painter->setPen(QPen(m_theme.border, 1));
    // The separator starts at the text column, leaving the icon tile's area clear.
    painter->drawLine(QPointF(left, rect.bottom() + 0.5), QPointF(rect.right() - 24, rect.bottom() + 0.5));
    FilePaint::keyboardFocus(painter, QRectF(rect).adjusted(12.5, 2.5, -12.5, -2.5), option, ViewColors::of(m_theme));
    painter->restore();
}

bool ServerTaskRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    const ServerTasks::Row *row = rowOf(index);
    if (event->type() != QEvent::MouseButtonRelease || !row)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Only left-button releases inside the button count; anything else returns false so the view
    // handles it as usual.
    if (mouse->button() != Qt::LeftButton || !buttonRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    if (ServerTaskRows::button(row->task, row->isFinished()) == ServerTaskRows::Button::None)
        return false;
    // Returning true consumes the release, so the view does not also treat it as a click on the
    // row.
    emit buttonClicked(row->task.key());
    return true;
}

bool ServerTaskRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const ServerTasks::Row *row = rowOf(index);
    if (event->type() == QEvent::ToolTip && row) {
        const QRect button = buttonRect(option.rect);
        const QString action = ServerTaskRows::buttonText(row->task, row->isFinished());
        if (button.contains(event->pos()) && !action.isEmpty()) {
            // Passing the button's rect makes the tooltip close once the pointer leaves the
            // button.
            QToolTip::showText(event->globalPos(), action, view, button);
            return true;
        }
    }
    // Outside the button, or on a row without one, the base delegate shows the model's own
    // tooltip.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
