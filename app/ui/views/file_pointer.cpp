/*
 * Turns mouse events on an item view's viewport into file actions: an event filter reads presses,
 * moves, releases and double clicks and hands the results to the AppState, the FileCursor or the
 * FileTableActions callbacks. A left release on the pressed row starts a timer instead of acting
 * at once, so that a double click can cancel it; the release that comes after a double click is
 * dropped through m_swallowRelease. On rows, a press held kHoldMs before the pointer passes the
 * drag distance starts a drag: the model fades the row and a card made by dragFeedback follows the
 * pointer until the button comes up. A model reset drops any pending tap, press or drag.
 */
#include "ui/views/file_pointer.h"

#include "state/app_state.h"
#include "ui/theme/icons.h"
#include "ui/views/file_cursor.h"
#include "ui/views/file_delegates.h"
#include "ui/views/file_list_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

FilePointer::FilePointer(QAbstractItemView *view, FileListModel *model, AppState &state,
                         const FileTableActions *actions, const QovTheme &theme, bool rows,
                         FileCursor *cursor, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_model(model)
    , m_state(state)
    , m_actions(actions)
    , m_theme(theme)
    , m_rows(rows)
    , m_cursor(cursor)
{
    // Single shot, so one release gives at most one tap.
    m_tapTimer.setSingleShot(true);
    connect(&m_tapTimer, &QTimer::timeout, this, &FilePointer::singleTap);
    // The view delivers mouse events to its viewport, so the filter sits there to see them before
    // the view does.
    view->viewport()->installEventFilter(this);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    // A new listing makes a pending tap's row meaningless.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_tapTimer.stop();
        m_pressRow = -1;
        // A drag in progress ends too, which clears the model's faded row and removes the card.
        if (m_dragRow >= 0)
            endDrag();
    });
}

FilePointer::~FilePointer()
{
    // The card is a top-level window with no parent, so nothing else deletes it.
    delete m_feedback;
}

int FilePointer::rowAt(const QPoint &pos) const
{
    const QModelIndex index = m_view->indexAt(pos);
    return index.isValid() ? index.row() : -1;
}

bool FilePointer::onCheckBox(const QPoint &pos) const
{
    if (!m_rows)
        return false;
    const QModelIndex index = m_view->indexAt(pos);
    // Only row views have a check box, and only the area FileColumns gives for the row's rectangle
    // counts as one.
    return index.isValid() && FileColumns::in(m_view->visualRect(index)).check.contains(pos);
}

bool FilePointer::eventFilter(QObject *watched, QEvent *event)
{
    // Only the viewport's events are handled; anything else passes on untouched.
    if (watched != m_view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        const int row = rowAt(pos);
        // The right button asks for the menu only over a row, but the event is consumed either
        // way, so the view never changes its selection on it.
        if (mouse->button() == Qt::RightButton) {
            if (row >= 0 && m_actions->onContextMenu)
                m_actions->onContextMenu(m_model->itemAt(row), mouse->globalPosition().toPoint());
            return true;
        }
        // Other buttons are consumed and do nothing.
        if (mouse->button() != Qt::LeftButton)
            return true;
        m_view->setFocus(Qt::MouseFocusReason);
        m_swallowRelease = false; // a double click's release, if any, came before this press
        m_pressRow = row;
        m_pressPos = pos;
        m_held.start();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // While dragging, the card keeps the same 12, 12 offset from the pointer that startDrag
        // gave it.
        if (m_dragRow >= 0) {
            if (m_feedback)
                m_feedback->move(mouse->globalPosition().toPoint() + QPoint(12, 12));
            return true;
        }
        // Returning false lets the view handle moves that belong to no press on a row.
        if (!m_rows || m_pressRow < 0 || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint pos = mouse->position().toPoint();
        // Small jitter is ignored: a move of 3 right and 2 down has a Manhattan length of 5, which
        // leaves the press pending while that is below the drag distance.
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return true;
        // Moving past the distance after at least kHoldMs starts a drag; moving sooner cancels the
        // press.
        if (m_held.elapsed() >= kHoldMs)
            startDrag(mouse->globalPosition().toPoint());
        else
            m_pressRow = -1; // moved before the hold: neither a drag nor a tap
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        if (m_dragRow >= 0) {
            endDrag();
            return true;
        }
        const QPoint pos = mouse->position().toPoint();
        const int row = rowAt(pos);
        // Taking the row here clears the press on every path below.
        const int pressed = std::exchange(m_pressRow, -1);
        // The release is dropped after a double click, off any row, or on a row other than the one
        // pressed.
        if (std::exchange(m_swallowRelease, false) || row < 0 || row != pressed)
            return true;
        // A check box toggles the mark at once, with no wait for a double click.
        if (onCheckBox(pos)) {
            m_state.toggleSelect(m_model->itemAt(row));
            return true;
        }
        // When the cursor reports that it took the click, no tap is scheduled.
        if (m_cursor && m_cursor->clicked(row, mouse->modifiers()))
            return true;
        // A copy of the item is kept, because the timer fires later.
        m_tapItem = m_model->itemAt(row);
        // The tap waits one double-click interval; a double click in that time stops the timer.
        m_tapTimer.start(QApplication::doubleClickInterval());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        // The pending tap, the following release and the press are all cancelled, so a double
        // click never also counts as a tap.
        m_tapTimer.stop();
        m_swallowRelease = true;
        m_pressRow = -1;
        const int row = rowAt(mouse->position().toPoint());
        // A double click on a check box does not open the item.
        if (row >= 0 && !onCheckBox(mouse->position().toPoint()) && m_actions->onOpen)
            m_actions->onOpen(m_model->itemAt(row));
        return true;
    }
    default:
        return false;
    }
}

void FilePointer::singleTap()
{
    const FileItem item = m_tapItem;
    // With nothing selected a tap opens the item; once any item is selected, taps add or remove
    // marks.
    if (m_state.selected().isEmpty()) {
        if (m_actions->onOpen)
            m_actions->onOpen(item);
    } else {
        m_state.toggleSelect(item);
    }
}

void FilePointer::startDrag(const QPoint &globalPos)
{
    // The pressed row becomes the dragged row, and clearing the press keeps the release from being
    // read as a tap.
    m_dragRow = m_pressRow;
    m_pressRow = -1;
    const FileItem item = m_model->itemAt(m_dragRow);
    m_model->setDraggingRow(m_dragRow);
    // A frameless tool-tip window with no parent that lets mouse events through and takes no
    // focus, so the viewport still gets the moves and the release.
    auto *card = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    card->setAttribute(Qt::WA_TranslucentBackground);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->setAttribute(Qt::WA_ShowWithoutActivating);
    card->setPixmap(dragFeedback(item, m_theme));
    card->adjustSize();
    card->move(globalPos + QPoint(12, 12));
    card->show();
    m_feedback = card;
    // Guards against this object being destroyed while onDragOut runs.
    const QPointer<FilePointer> self(this);
    if (m_actions->onDragOut)
        m_actions->onDragOut(item);
    // A drag-out with its own modal loop has ended when it returns, with the button up.
    if (self && m_dragRow >= 0 && !(QApplication::mouseButtons() & Qt::LeftButton))
        endDrag();
}

void FilePointer::endDrag()
{
    m_dragRow = -1;
    m_model->setDraggingRow(-1);
    delete m_feedback;
}

// Card size, traced: a name 100 px wide gives a body of 12 + 16 + 8 + 100 + 14 = 150 by 36; adding
// kShadow on each side gives 178 by 64, which at a ratio of 2 is a pixmap of 356 by 128 pixels.
QPixmap FilePointer::dragFeedback(const FileItem &item, const QovTheme &theme)
{
    constexpr int kMaxName = 260;
    constexpr int kShadow = 14; // room for the blur around the card
    QFont font = QApplication::font();
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    // Names wider than kMaxName are cut with an ellipsis, which caps the card's width.
    const QString name = metrics.elidedText(item.displayName(), Qt::ElideRight, kMaxName);
    const QSize card(12 + 16 + 8 + metrics.horizontalAdvance(name) + 14, 36);
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap((QSizeF(card + QSize(2 * kShadow, 2 * kShadow)) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The body sits 4 above the margin so that the shadow, moved 4 down, is centred in it: its
    // widest layer runs from 8 to 56 of the 64 rows.
    const QRectF body(kShadow, kShadow - 4, card.width(), card.height());
    // A soft shadow: black at 20 %, 4 down, fading out over about 12 pixels.
    for (int i = 12; i > 0; i -= 2) {
        // Layers run from widest to narrowest, each adding alpha: i = 12 gives int(51 × (1/13) /
        // 3) = 1, i = 2 gives int(51 × (11/13) / 3) = 14, so the stack is darkest near the card.
        QColor shade(0, 0, 0, int(0.2 * 255 * (1.0 - i / 13.0) / 3));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(body.translated(0, 4).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0),
                                8 + i / 2.0, 8 + i / 2.0);
    }
    painter.setPen(QPen(theme.primary, 1));
    painter.setBrush(theme.dark ? theme.surface : QColor(Qt::white));
    // The half-pixel inset keeps the 1 px border on whole pixels.
    painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QString icon = item.isDir() ? QStringLiteral("folder") : QStringLiteral("insert_drive_file");
    // The 16 px icon sits 10 from the top, which centres it in the 36 px body.
    painter.drawPixmap(QPointF(body.left() + 12, body.top() + 10), Icons::pixmap(icon, theme.primary, 16, ratio));
    painter.setFont(font);
    painter.setPen(theme.text);
    // The text starts at 36, that is 12 padding + 16 icon + 8 gap.
    painter.drawText(QRectF(body.left() + 36, body.top(), kMaxName + 2, body.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, name);
    return pixmap;
}
