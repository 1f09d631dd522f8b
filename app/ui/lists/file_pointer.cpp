/*
 * Filters a file view's viewport events to produce taps, double taps, checkbox toggles, context
 * menus and press-hold-drag, and hands each outcome to the `FileTableActions` callbacks. A press
 * records the row, the position and the start of the hold. A release on the same row toggles the
 * checkbox, or lets `FileCursor` take modifier clicks, or else arms a single-shot timer so that
 * `singleTap()` runs only if no double click follows. Moving past the drag distance after
 * `kHoldMs` starts an `ItemDrag` and puts this filter on the whole application so key events reach
 * it; `endDrag()` undoes both. Any change of the model's rows cancels a pending tap and an active
 * drag.
 */
#include "ui/lists/file_pointer.h"

#include "state/app_state.h"
#include "ui/lists/file_cursor.h"
#include "ui/lists/file_delegates.h"
#include "ui/lists/file_list_model.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

FilePointer::FilePointer(QAbstractItemView *view, FileListModel *model, AppState &state,
                         const FileTableActions *actions, const QovTheme &theme, bool rows, FileCursor *cursor,
                         QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_model(model)
    , m_state(state)
    , m_actions(actions)
    , m_theme(theme)
    , m_rows(rows)
    , m_cursor(cursor)
{
    m_tapTimer.setSingleShot(true);
    connect(&m_tapTimer, &QTimer::timeout, this, &FilePointer::singleTap);
    // Mouse events reach the viewport, not the view itself, so the filter is installed there.
    view->viewport()->installEventFilter(this);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    // A new listing makes a pending tap's row meaningless.
    const auto forgetRows = [this] {
        m_tapTimer.stop();
        m_pressRow = -1;
        if (m_dragRow >= 0)
            endDrag();
    };
    // Every stored row number indexes the model, so every signal that can renumber rows clears
    // them.
    connect(model, &QAbstractItemModel::modelReset, this, forgetRows);
    connect(model, &QAbstractItemModel::rowsInserted, this, forgetRows);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forgetRows);
    connect(model, &QAbstractItemModel::rowsMoved, this, forgetRows);
    connect(model, &QAbstractItemModel::layoutChanged, this, forgetRows);
}

FilePointer::~FilePointer()
{
    // `m_drag` is a `QPointer`, so after `endDrag()` it is already null and this delete does
    // nothing.
    delete m_drag;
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
    return index.isValid() && FileColumns::in(m_view->visualRect(index)).check.contains(pos);
}

bool FilePointer::eventFilter(QObject *watched, QEvent *event)
{
    // While items are dragged every key is the drag's: Esc gives up, Ctrl turns a move into a copy.
    if (m_drag
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
            || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
            endDrag();
        } else if (key->key() == Qt::Key_Control && event->type() != QEvent::ShortcutOverride) {
            Qt::KeyboardModifiers modifiers = key->modifiers();
            // Ctrl is set on press and cleared on release explicitly, and the drag is then
            // re-evaluated at the last pointer position, which switches between move and copy.
            modifiers.setFlag(Qt::ControlModifier, event->type() == QEvent::KeyPress);
            m_drag->moveTo(m_dragAt, modifiers);
        }
        // Every key event is eaten during a drag, including `ShortcutOverride`, so no shortcut
        // fires mid-drag.
        return true;
    }
    if (watched != m_view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        const int row = rowAt(pos);
        if (mouse->button() == Qt::RightButton) {
            if (row >= 0 && m_actions->onContextMenu)
                m_actions->onContextMenu(m_model->itemAt(row), mouse->globalPosition().toPoint());
            // The right button is consumed even over empty space, so the view's own press handling
            // never runs and the selection stays as it is.
            return true;
        }
        if (mouse->button() != Qt::LeftButton)
            return true;
        if (m_drag)
            endDrag(); // its release went elsewhere (the window lost the pointer): given up
        // The press is eaten before the view sees it, so focus has to be given by hand.
        m_view->setFocus(Qt::MouseFocusReason);
        m_swallowRelease = false; // a double click's release, if any, came before this press
        m_pressRow = row;
        m_pressPos = pos;
        m_held.start();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragRow >= 0) {
            m_dragAt = mouse->globalPosition().toPoint();
            // `moveTo()` returning false means the pointer left the window; the item is copied
            // before `endDrag()` clears `m_dragRow`.
            if (!m_drag || m_drag->moveTo(m_dragAt, mouse->modifiers()))
                return true;
            // Out of the window: the desktop takes the item (downloaded first).
            const FileItem item = m_model->itemAt(m_dragRow);
            endDrag();
            if (m_actions->onDragOut)
                m_actions->onDragOut(item);
            return true;
        }
        // Returning false lets plain moves without a pending press reach the view's hover
        // tracking.
        if (m_pressRow < 0 || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint pos = mouse->position().toPoint();
        if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return true;
        // For example, a press held 600 ms and then moved starts a drag, but one moved after 200
        // ms clears `m_pressRow`, so its release does nothing.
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
            const ItemDrag::Landing landing =
                m_drag ? m_drag->release(mouse->globalPosition().toPoint(), mouse->modifiers()) : ItemDrag::Landing{};
            // The landing and the items are both read before `endDrag()` deletes the drag; with no
            // drag, the items are empty and the landing is default-constructed.
            const QList<FileItem> items = m_drag ? m_drag->items() : QList<FileItem>();
            endDrag();
            land(landing, items);
            return true;
        }
        const QPoint pos = mouse->position().toPoint();
        const int row = rowAt(pos);
        const int pressed = std::exchange(m_pressRow, -1);
        // A release counts only on the row it was pressed on, and not as the second release of a
        // double click.
        if (std::exchange(m_swallowRelease, false) || row < 0 || row != pressed)
            return true;
        if (onCheckBox(pos)) {
            m_state.toggleSelect(m_model->itemAt(row));
            return true;
        }
        // The cursor gets first say, for Shift and Ctrl clicks.
        if (m_cursor && m_cursor->clicked(row, mouse->modifiers()))
            return true;
        m_tapItem = m_model->itemAt(row);
        // The tap waits one double-click interval; a double click stops this timer before it
        // fires.
        m_tapTimer.start(QApplication::doubleClickInterval());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        m_tapTimer.stop();
        // Set because the double click's own release comes next and must not count as a tap.
        m_swallowRelease = true;
        m_pressRow = -1;
        const int row = rowAt(mouse->position().toPoint());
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
    // The item was copied at release time rather than kept as a row number, so a tap still applies
    // to the right item.
    const FileItem item = m_tapItem;
    if (m_state.selected().isEmpty()) {
        if (m_actions->onOpen)
            m_actions->onOpen(item);
    } else {
        m_state.toggleSelect(item);
    }
}

QList<FileItem> FilePointer::draggedItems(const FileItem &pressed) const
{
    // A marked item takes the rest of the selection with it; an unmarked one goes alone.
    return m_state.isSelected(pressed.name()) ? m_state.selectedShown() : QList<FileItem>{pressed};
}

void FilePointer::startDrag(const QPoint &globalPos)
{
    // The pressed row becomes the dragged row and the press is dropped, so the coming release goes
    // down the drag path.
    m_dragRow = m_pressRow;
    m_pressRow = -1;
    m_dragAt = globalPos;
    const QList<FileItem> items = draggedItems(m_model->itemAt(m_dragRow));
    QStringList paths;
    for (const FileItem &item : items)
        paths.append(m_state.fullPath(item));
    m_model->setDraggingRow(m_dragRow);
    m_drag = new ItemDrag(m_view->window(), items, paths, m_theme, m_actions->dropSpotAt, this);
    // An application-wide filter lets Esc and Ctrl reach `eventFilter()` wherever the keyboard
    // focus is.
    qApp->installEventFilter(this);
    // Places the drag at once, with the current modifiers, instead of waiting for the next move.
    m_drag->moveTo(globalPos, QApplication::keyboardModifiers());
}

void FilePointer::endDrag()
{
    m_dragRow = -1;
    m_model->setDraggingRow(-1);
    qApp->removeEventFilter(this);
    delete m_drag;
}

void FilePointer::land(const ItemDrag::Landing &landing, const QList<FileItem> &items)
{
    using Kind = TargetRule::DropVerdict::Kind;
    // Only `Go` and `Refused` verdicts reach a callback; any other kind lands silently.
    if (landing.verdict.kind == Kind::Go && m_actions->onDropOnto)
        m_actions->onDropOnto(items, landing.folder, landing.copy);
    else if (landing.verdict.kind == Kind::Refused && m_actions->onDropRefused)
        m_actions->onDropRefused(landing.verdict.reason);
}
