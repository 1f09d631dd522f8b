/*
 * Tracks the current row and the Shift anchor of one file view and turns Shift moves into
 * selections in AppState. The view's currentChanged either moves the anchor or, while m_extending
 * is set, selects from the anchor to the new current row. The flag is raised only around moveTo
 * and around a Shift key passed on to the view, and it is cleared right after each.
 */
#include "ui/lists/file_cursor.h"

#include "state/app_state.h"
#include "ui/lists/file_list_model.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

// These are the keys that change the view's current row; only with Shift are they taken over.
bool movesTheRow(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

FileCursor::FileCursor(QAbstractItemView *view, FileListModel *model, AppState &state, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_model(model)
    , m_state(state)
{
    view->installEventFilter(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!current.isValid())
            return;
        // While extending, the anchor stays where it is and the range grows or shrinks towards the
        // new row.
        if (m_extending)
            selectTo(current.row());
        else
            m_anchor = current;
    });
}

bool FileCursor::clicked(int row, Qt::KeyboardModifiers modifiers)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    if (modifiers & Qt::ShiftModifier) {
        moveTo(row, true);
        return true;
    }
    moveTo(row, false);
    if (modifiers & Qt::ControlModifier) {
        m_state.toggleSelect(m_model->itemAt(row));
        return true;
    }
    return false;
}

void FileCursor::moveTo(int row, bool extend)
{
    m_extending = extend;
    const QModelIndex index = m_model->index(row);
    // Clicking the current row emits no currentChanged, so a Shift-click on it selects the range
    // directly.
    if (m_view->currentIndex() == index) {
        if (extend)
            selectTo(row);
    } else {
        m_view->setCurrentIndex(index);
    }
    m_extending = false;
}

void FileCursor::selectTo(int row)
{
    // The anchor follows its item through a new listing of the folder; another folder drops it.
    if (!m_anchor.isValid())
        m_anchor = m_model->index(row);
    const int from = m_anchor.row();
    QList<FileItem> range;
    // Example: anchor 7 and row 3 select rows 3 to 7, in model order whichever way the move went.
    for (int at = qMin(from, row); at <= qMax(from, row); ++at)
        range.append(m_model->itemAt(at));
    m_state.setSelection(range);
}

bool FileCursor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Shift with any other key, a typed letter for instance, goes to the view as usual.
    if (!(key->modifiers() & Qt::ShiftModifier) || !movesTheRow(key->key()))
        return false;
    // The view moves the row as it always does; the move selects while it runs.
    m_extending = true;
    // Sending the event to the view directly skips this filter, so it does not recurse; returning
    // true stops the normal delivery, which would otherwise move the row twice.
    static_cast<QObject *>(m_view)->event(event);
    m_extending = false;
    return true;
}
