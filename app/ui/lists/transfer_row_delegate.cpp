/*
 * Paints transfer tasks as list rows in two sizes, a tall page row and a compact panel row, and
 * turns clicks on the painted buttons into actionTriggered signals. Free functions decide, for
 * each task, which actions a row offers and in what order, their colours, key bindings and tooltip
 * text. buttonRects lays those actions out right-aligned, and paint, editorEvent and helpEvent all
 * go through it, so the drawn, hovered, clicked and tooltipped buttons sit in the same places. The
 * hovered row and button index live in the delegate: mouse moves set them and painting reads them.
 * runTransferAction maps an action onto the manager's calls.
 */
#include "ui/lists/transfer_row_delegate.h"

#include "ui/lists/file_delegates.h"
#include "ui/theme/icons.h"
#include "ui/theme/view_colors.h"
#include "ui/lists/transfer_list_model.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

using FilePaint::pixelFont;

namespace {

// Row heights and square button sizes, in pixels; a page row that shows an error box grows by
// kErrorBoxHeight.
constexpr int kPageRowHeight = 92;
constexpr int kPanelRowHeight = 54;
constexpr int kErrorBoxHeight = 44;
constexpr int kPageButton = 30;
constexpr int kPanelButton = 24;

// The row's task through its role, so a proxy model may sit in between.
const TransferTask *taskOf(const QModelIndex &index)
{
    // An index that holds no task yields nullptr, and sizeHint, paint, editorEvent and helpEvent
    // each check for that before using it.
    return index.data(TransferListModel::TaskRole).value<const TransferTask *>();
}

// A finished empty file has nothing to count; its row reads full rather than 0 %.
double shownProgress(const TransferTask &task)
{
    return task.state == TransferState::Success ? 1.0 : task.progress();
}

QString percentText(const TransferTask &task)
{
    // Rounds to a whole percent: a progress of 0.456 gives qRound(45.6) = 46, shown as "46%".
    return QString::number(qRound(shownProgress(task) * 100)) + u'%';
}

// Names of the icons fetched from the IconCache for each button; the empty fallback is only
// reached for a value outside the enum.
QString iconName(TransferAction action)
{
    switch (action) {
    case TransferAction::Pause:
        return QStringLiteral("pause");
    case TransferAction::Resume:
        return QStringLiteral("play_arrow");
    case TransferAction::Retry:
        return QStringLiteral("refresh");
    case TransferAction::Reveal:
        return QStringLiteral("folder_open");
    case TransferAction::InCloud:
        return QStringLiteral("cloud_done");
    case TransferAction::Cancel:
        return QStringLiteral("close");
    case TransferAction::Remove:
        return QStringLiteral("delete");
    }
    return {};
}

bool hasErrorBox(const TransferTask &task)
{
    // Only a failed task with a non-empty message gets the box; sizeHint and paintPageRow both ask
    // here, so the row height and the drawn box agree.
    return task.state == TransferState::Failed && task.error && !task.error->isEmpty();
}

} // namespace

QColor transferStateColour(TransferState state)
{
    switch (state) {
    case TransferState::Success:
        return QColor::fromRgba(QovTheme::kSuccess);
    case TransferState::Failed:
        return QColor::fromRgba(QovTheme::kDanger);
    case TransferState::Paused:
        return QColor::fromRgba(QovTheme::kPaused);
    case TransferState::Canceled:
        return QColor::fromRgba(QovTheme::kCanceled);
    case TransferState::Waiting:
    case TransferState::Transferring:
        break;
    }
    // Waiting and Transferring fall out of the switch and share the brand blue.
    return QColor::fromRgba(QovTheme::kBrandBlue);
}

QList<TransferAction> transferActions(const TransferTask &task, bool panel)
{
    const TransferState state = task.state;
    // Waiting counts as running, so a queued task also offers Pause rather than Resume.
    const bool running = state == TransferState::Transferring || state == TransferState::Waiting;
    const bool download = task.kind == TransferKind::Download;
    QList<TransferAction> actions;
    // The panel's short set: Pause or Resume plus Cancel while isUnfinished holds, Reveal for a
    // successful download, and otherwise no buttons at all.
    if (panel) {
        if (task.isUnfinished())
            actions << (running ? TransferAction::Pause : TransferAction::Resume) << TransferAction::Cancel;
        else if (download && state == TransferState::Success)
            actions << TransferAction::Reveal;
        return actions;
    }
    // The page's full set is built in a fixed order: the state's own action (Pause, Resume, Retry,
    // Reveal or InCloud) first, then one closing action.
    if (running)
        actions << TransferAction::Pause;
    if (state == TransferState::Paused)
        actions << TransferAction::Resume;
    if (state == TransferState::Failed || state == TransferState::Canceled)
        actions << TransferAction::Retry;
    if (state == TransferState::Success)
        actions << (download ? TransferAction::Reveal : TransferAction::InCloud);
    // Every page set ends with Cancel or Remove, so a page row always has at least one button; for
    // example, a paused task whose isUnfinished holds gets [Resume, Cancel].
    actions << (task.isUnfinished() ? TransferAction::Cancel : TransferAction::Remove);
    return actions;
}

std::optional<TransferAction> transferKeyAction(const TransferTask &task, int key)
{
    // Keys use the page set even when the row sits in the panel, so Enter and the menu act the
    // same on both.
    const QList<TransferAction> actions = transferActions(task, false);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // InCloud is a mark rather than a command, so Enter on a row that leads with it does
        // nothing and reports no action.
        if (!actions.isEmpty() && actions.first() != TransferAction::InCloud)
            return actions.first();
        return std::nullopt;
    case Qt::Key_Delete:
        // Delete picks the same closing action that ends the page set.
        return task.isUnfinished() ? TransferAction::Cancel : TransferAction::Remove;
    default:
        return std::nullopt;
    }
}

// The "TransferAction" context groups these strings for translators; tooltips and the keyboard
// menu both take their text from here.
QString transferActionText(TransferAction action)
{
    switch (action) {
    case TransferAction::Pause:
        //: button of a running transfer
        return QCoreApplication::translate("TransferAction", "暂停");
    case TransferAction::Resume:
        //: button of a paused transfer
        return QCoreApplication::translate("TransferAction", "继续");
    case TransferAction::Retry:
        //: button of a failed or canceled transfer
        return QCoreApplication::translate("TransferAction", "重试");
    case TransferAction::Reveal:
        //: button of a finished download: show the file in the system's file manager
        return QCoreApplication::translate("TransferAction", "打开位置");
    case TransferAction::InCloud:
        //: mark of a finished upload: the file is on the server now
        return QCoreApplication::translate("TransferAction", "已在云端");
    case TransferAction::Cancel:
        //: button of an unfinished transfer: stop it and drop it
        return QCoreApplication::translate("TransferAction", "取消");
    case TransferAction::Remove:
        //: button of a finished transfer: take it off the list
        return QCoreApplication::translate("TransferAction", "移除");
    }
    return {};
}

TransferRowDelegate::TransferRowDelegate(Style style, const QovTheme &theme, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_style(style)
    , m_theme(theme)
{ }

int TransferRowDelegate::baseHeight() const
{
    return m_style == Style::Page ? kPageRowHeight : kPanelRowHeight;
}

QSize TransferRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TransferTask *task = taskOf(index);
    int height = baseHeight();
    if (m_style == Style::Page && task && hasErrorBox(*task))
        height += kErrorBoxHeight;
    // Width falls back to 400 while the option carries no width yet; only page rows grow for the
    // error box, so a panel row is always kPanelRowHeight tall.
    return {option.rect.width() > 0 ? option.rect.width() : 400, height};
}

QList<QPair<TransferAction, QRect>> TransferRowDelegate::buttonRects(const TransferTask &task,
                                                                     const QRect &rowRect) const
{
    const bool panel = m_style == Style::Panel;
    const int size = panel ? kPanelButton : kPageButton;
    const int gap = panel ? 2 : 4;
    const QList<TransferAction> actions = transferActions(task, panel);
    // Page buttons are centred in the 92-pixel base height, not in the whole row, so they stay put
    // when an error box makes the row taller.
    const int top = rowRect.top() + (panel ? 6 : (kPageRowHeight - size) / 2);
    // The row of buttons is right-aligned: with three page buttons x starts at right − 16 − 90 − 8
    // = right − 114, and then steps by 34. With two panel buttons it starts at right − 10 − 48 − 2
    // = right − 60. With no actions the loop adds nothing and the list is empty.
    int x = rowRect.right() - (panel ? 10 : 16) - int(actions.size()) * size - (int(actions.size()) - 1) * gap;
    QList<QPair<TransferAction, QRect>> rects;
    for (TransferAction action : actions) {
        rects.append({action, QRect(x, top, size, size)});
        x += size + gap;
    }
    return rects;
}

void TransferRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TransferTask *task = taskOf(index);
    if (!task)
        return;
    // Save and restore keep the font, pen, brush and antialiasing set here from leaking into the
    // next row the view paints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_style == Style::Page)
        paintPageRow(painter, option.rect, *task);
    else
        paintPanelRow(painter, option.rect, *task);
    // Buttons are drawn after the row body so they sit on top of it.
    paintButtons(painter, option.rect, *task, index.row());
    // The row the keys act on, framed as in the file list.
    FilePaint::keyboardFocus(painter, QRectF(option.rect).adjusted(4.5, 2.5, -4.5, -2.5), option,
                             ViewColors::of(m_theme));
    painter->restore();
}

void TransferRowDelegate::paintBar(QPainter *painter, const QRectF &rect, double progress, const QColor &colour) const
{
    const qreal radius = rect.height() / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_theme.hoverFill);
    painter->drawRoundedRect(rect, radius, radius);
    // Nothing is filled at zero progress. Otherwise the filled part is at least as wide as the bar
    // is high, so a tiny share still shows as a round dot: on a bar 200 wide and 5 high, 1 % would
    // be 2 pixels and is widened to 5.
    if (progress > 0) {
        QRectF done = rect;
        done.setWidth(qMax(rect.height(), rect.width() * progress));
        painter->setBrush(colour);
        painter->drawRoundedRect(done, radius, radius);
    }
}

void TransferRowDelegate::paintPageRow(QPainter *painter, const QRect &rect, const TransferTask &task) const
{
    const QColor colour = transferStateColour(task.state);
    const bool download = task.kind == TransferKind::Download;
    const QFont base = painter->font();

    // Direction badge: a tinted square with the arrow in the state colour.
    const QRect badge(rect.left() + 16, rect.top() + 14, 36, 36);
    QColor tint = colour;
    tint.setAlphaF(m_theme.dark ? 0.22 : 0.12);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(badge, 8, 8);
    painter->drawPixmap(
        badge.left() + 8, badge.top() + 8,
        m_icons.get(download ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"), colour, 20));

    // This reserves room for the buttons on the right. It uses the same page set and 30 + 4 pixel
    // pitch as buttonRects, plus 12 pixels of spacing, so text never runs under a button.
    const int buttons = int(transferActions(task, false).size());
    const int left = badge.right() + 14;
    const int right = rect.right() - 16 - buttons * (kPageButton + 4) - 12;
    // The text column is kept at least 40 pixels wide even in a very narrow row.
    const int width = qMax(40, right - left);

    // First line: name, and on the right the size of a finished download or the percentage.
    const QString amount = task.state == TransferState::Success ? formatBytes(task.size) : percentText(task);
    const QFont amountFont = pixelFont(base, 13, QFont::DemiBold);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
    painter->setFont(amountFont);
    painter->setPen(colour);
    painter->drawText(QRect(right - amountWidth, rect.top() + 10, amountWidth, 20), Qt::AlignRight | Qt::AlignVCenter,
                      amount);
    QFont nameFont = pixelFont(base, 14, QFont::Medium);
    const bool canceled = task.state == TransferState::Canceled;
    nameFont.setStrikeOut(canceled);
    painter->setFont(nameFont);
    painter->setPen(canceled ? m_theme.mutedText : m_theme.text);
    // The name gets whatever is left of the column after the amount and a 12-pixel gap, and is
    // elided at its end.
    const int nameWidth = width - amountWidth - 12;
    painter->drawText(QRect(left, rect.top() + 10, nameWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(task.name, Qt::ElideRight, nameWidth));

    // Second line: where the file goes.
    const bool failed = task.state == TransferState::Failed;
    painter->drawPixmap(left, rect.top() + 34,
                        m_icons.get(QStringLiteral("folder"), failed ? colour : m_theme.mutedText, 14));
    //: second line of a download's row; %1 is the local folder it is saved in
    QString where = tr("保存到 %1").arg(task.targetDir);
    if (!download) {
        //: second line of an upload's row; %1 is the folder on the server
        where = tr("上传到 %1").arg(task.remotePath());
    }
    const QFont small = pixelFont(base, 12);
    painter->setFont(small);
    painter->setPen(m_theme.mutedText);
    painter->drawText(QRect(left + 18, rect.top() + 31, width - 18, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(where, Qt::ElideMiddle, width - 18));

    paintBar(painter, QRectF(left, rect.top() + 55, width, 5), shownProgress(task), colour);

    // Third line: bytes (and when a success ended), status on the right.
    QString bytes = formatBytes(task.transferred) + QStringLiteral(" / ") + formatBytes(task.size);
    // The finish time is appended only for a successful task.
    const QString when = task.state == TransferState::Success ? task.timeText() : QString();
    if (!when.isEmpty())
        bytes += QStringLiteral(" · ") + when;
    const QString status = task.statusText();
    const QFontMetrics smallMetrics(small);
    // The status is capped at half the column plus 40 pixels so the byte counts keep room: in a
    // 300-pixel column it gets at most 190, and the bytes get what remains after an 8-pixel gap.
    const int statusWidth = qMin(width / 2 + 40, smallMetrics.horizontalAdvance(status) + 2);
    painter->setPen(colour);
    painter->drawText(QRect(right - statusWidth, rect.top() + 64, statusWidth, 18), Qt::AlignRight | Qt::AlignVCenter,
                      smallMetrics.elidedText(status, Qt::ElideRight, statusWidth));
    painter->setPen(m_theme.mutedText);
    painter->drawText(QRect(left, rect.top() + 64, width - statusWidth - 8, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      smallMetrics.elidedText(bytes, Qt::ElideRight, width - statusWidth - 8));

    if (hasErrorBox(task)) {
        // The box starts 4 pixels above the base row height, at row top + 88, and is 38 pixels
        // tall, inside the extra height that sizeHint added.
        const QRect box(left, rect.top() + kPageRowHeight - 4, width, kErrorBoxHeight - 6);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_theme.dangerFill);
        painter->drawRoundedRect(box, 6, 6);
        painter->setPen(QColor::fromRgba(QovTheme::kDanger));
        // Two lines at most: the second one ends with an ellipsis when the text goes on.
        const QRect textRect = box.adjusted(10, 3, -10, -3);
        QTextLayout layout(*task.error, small);
        layout.beginLayout();
        QStringList lines;
        for (int i = 0; i < 2; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(textRect.width());
            // The first line takes exactly what the layout fits. The second takes the whole rest
            // of the message, so the eliding below puts an ellipsis on it whenever more text
            // follows.
            lines << task.error->mid(line.textStart(), i == 1 ? -1 : line.textLength());
        }
        layout.endLayout();
        if (lines.size() == 2)
            lines[1] = smallMetrics.elidedText(lines.at(1), Qt::ElideRight, textRect.width());
        int y = textRect.top();
        for (const QString &line : std::as_const(lines)) {
            painter->drawText(QRect(textRect.left(), y, textRect.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                              line.trimmed());
            y += 16;
        }
    }

    painter->setPen(QPen(m_theme.border, 1));
    // The separator runs from the text column to 16 pixels before the right edge; the half-pixel
    // offset keeps the one-pixel antialiased line sharp.
    painter->drawLine(QPointF(left, rect.bottom() + 0.5), QPointF(rect.right() - 16, rect.bottom() + 0.5));
}

void TransferRowDelegate::paintPanelRow(QPainter *painter, const QRect &rect, const TransferTask &task) const
{
    const QColor colour = transferStateColour(task.state);
    const QFont base = painter->font();
    const bool download = task.kind == TransferKind::Download;
    painter->drawPixmap(
        rect.left() + 12, rect.top() + 10,
        m_icons.get(download ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"), colour, 16));
    const int buttons = int(transferActions(task, true).size());
    const int left = rect.left() + 34;
    // This mirrors the panel's pitch in buttonRects (24 + 2, ten pixels in) and adds 6 pixels of
    // spacing before the text.
    const int right = rect.right() - 10 - buttons * (kPanelButton + 2) - 6;
    const int width = qMax(40, right - left);

    // Panel rows always show a percentage, and shownProgress makes a successful task read 100 %.
    const QString percent = percentText(task);
    const QFont percentFont = pixelFont(base, 12, QFont::DemiBold);
    const int percentWidth = QFontMetrics(percentFont).horizontalAdvance(percent);
    painter->setFont(percentFont);
    painter->setPen(colour);
    painter->drawText(QRect(right - percentWidth, rect.top() + 8, percentWidth, 20), Qt::AlignRight | Qt::AlignVCenter,
                      percent);
    const QFont nameFont = pixelFont(base, 13);
    painter->setFont(nameFont);
    painter->setPen(m_theme.text);
    const int nameWidth = width - percentWidth - 8;
    painter->drawText(QRect(left, rect.top() + 8, nameWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(task.name, Qt::ElideRight, nameWidth));

    paintBar(painter, QRectF(left, rect.top() + 31, width, 3), shownProgress(task), colour);

    const QFont small = pixelFont(base, 11);
    painter->setFont(small);
    painter->setPen(m_theme.mutedText);
    // Bytes and status share a single line in the panel and are elided together at its end.
    const QString line = formatBytes(task.transferred) + QStringLiteral(" / ") + formatBytes(task.size)
                       + QStringLiteral("  ") + task.statusText();
    painter->drawText(QRect(left, rect.top() + 36, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(line, Qt::ElideRight, width));
}

void TransferRowDelegate::paintButtons(QPainter *painter, const QRect &rect, const TransferTask &task, int row) const
{
    const bool panel = m_style == Style::Panel;
    const int iconSize = panel ? 16 : 18;
    const auto rects = buttonRects(task, rect);
    for (int i = 0; i < rects.size(); ++i) {
        const auto &[action, box] = rects.at(i);
        QColor colour = m_theme.mutedText;
        // InCloud is tinted in the success colour, and the actions that move a task forward use
        // the primary colour; Pause, Cancel and Remove stay muted.
        if (action == TransferAction::InCloud)
            colour = QColor::fromRgba(QovTheme::kSuccess);
        else if (action == TransferAction::Reveal || action == TransferAction::Resume
                 || action == TransferAction::Retry)
            colour = m_theme.primary;
        // A button is highlighted only when both the row and the button index match the stored
        // hover; InCloud never highlights, since clicks on it do nothing.
        const bool hovered = row == m_hoverRow && i == m_hoverButton && action != TransferAction::InCloud;
        RowButtons::paint(painter, box, m_icons.get(iconName(action), colour, iconSize),
                          hovered ? m_theme.hoverFill : QColor());
    }
}

bool TransferRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    Q_UNUSED(model)
    const TransferTask *task = taskOf(index);
    if (!task)
        return false;
    // The delegate's parent is expected to be the view; when it is not, hover still updates but
    // nothing asks for a repaint.
    auto *view = qobject_cast<QAbstractItemView *>(parent());
    if (event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        const auto rects = buttonRects(*task, option.rect);
        int hovered = -1;
        for (int i = 0; i < rects.size(); ++i) {
            if (rects.at(i).second.contains(pos))
                hovered = i;
        }
        // The viewport is repainted only when the hovered row or button changes, not on every
        // move.
        if (hovered != m_hoverButton || index.row() != m_hoverRow) {
            m_hoverRow = index.row();
            m_hoverButton = hovered;
            if (view)
                view->viewport()->update();
        }
        // Moves are never consumed, so the view still handles them for its own hover and
        // selection.
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // A left release on any button consumes the event, even on InCloud, which emits nothing; a
    // release elsewhere in the row is left to the view.
    for (const auto &[action, box] : buttonRects(*task, option.rect)) {
        if (box.contains(mouse->position().toPoint())) {
            if (action != TransferAction::InCloud)
                emit actionTriggered(task->id, action);
            return true;
        }
    }
    return false;
}

bool TransferRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    const TransferTask *task = taskOf(index);
    // Over a task row, this shows the tooltip of the button under the pointer and limits it to
    // that button's box, so it goes away when the pointer leaves the box. Anywhere else in the row
    // it hides the tooltip and still consumes the event, so no item tooltip is shown.
    if (event->type() == QEvent::ToolTip && task) {
        for (const auto &[action, box] : buttonRects(*task, option.rect)) {
            if (box.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), transferActionText(action), view, box);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    // Rows without a task and other help events fall back to the default handling.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void runTransferAction(TransferManager &manager, const QString &taskId, TransferAction action,
                       const std::function<void(const QString &)> &revealFile)
{
    switch (action) {
    case TransferAction::Pause:
        manager.pause(taskId);
        break;
    case TransferAction::Resume:
        manager.resume(taskId);
        break;
    case TransferAction::Retry:
        manager.retry(taskId);
        break;
    case TransferAction::Cancel:
        manager.cancel(taskId);
        break;
    case TransferAction::Remove:
        manager.remove(taskId);
        break;
    case TransferAction::Reveal:
        // Reveal looks the task up by id when it runs, so a task that has already left the queue,
        // or an empty revealFile, makes it do nothing.
        if (const auto task = manager.byId(taskId); task && revealFile)
            revealFile(task->savedPath());
        break;
    case TransferAction::InCloud:
        // InCloud is a mark and does nothing here.
        break;
    }
}
