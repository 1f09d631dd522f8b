/*
 * Turns the state's displayed items into keyed rows and keeps three per-row flags in step with the
 * state: the selection mark, the dragged row and the cut state. `sync()` first checks whether the
 * state handed over a new list. If so, a change of folder or of search mode resets the rows and
 * rebuilds the marks, while any other change lets the keyed base class move, insert and remove
 * rows. Marks are kept by name in `m_marked`, so `reportMarks()` can tell exactly which rows
 * changed. A clipboard generation counter decides when every row's cut flag is reported again.
 */
#include "ui/lists/file_list_model.h"

#include "state/app_state.h"

FileListModel::FileListModel(AppState &state, QObject *parent)
    : KeyedRowsModel(parent)
    , m_state(state)
{
    // Reads the state once so the model starts out holding the current listing.
    sync();
}

bool FileListModel::isSelected(int row) const
{
    // An out-of-range row reads as unselected instead of indexing past the rows.
    return row >= 0 && row < shownRows().size() && m_marked.contains(shownRows().at(row).name());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= shownRows().size())
        return QVariant();
    const FileItem &item = shownRows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.displayName();
    // Goes through the `CutRole` branch of `data()`, so screen readers report the same cut state
    // the delegates draw.
    case Qt::AccessibleTextRole:
        //: read out by screen readers for a file that was cut and not pasted yet; %1 is its name
        return data(index, CutRole).toBool() ? tr("%1（已剪切）").arg(item.displayName()) : item.displayName();
    case Qt::ToolTipRole:
        return item.displayName();
    case SelectedRole:
        return isSelected(index.row());
    case DraggingRole:
        return index.row() == m_draggingRow;
    case ItemRole:
        return QVariant::fromValue(&item);
    case CutRole:
        // A row counts as cut only while the clipboard holds a cut, and it is matched by the
        // item's full path.
        return m_state.clipboard().cut() && m_state.clipboard().isCut(m_state.fullPath(item));
    case SortRole:
        switch (m_state.sortField()) {
        case SortField::Name:
            return item.name();
        case SortField::Size:
            return item.size();
        case SortField::Modified:
            return item.modified();
        case SortField::Type:
            return item.type();
        }
        // A sort field with no case here falls through to the empty `QVariant` at the end.
        break;
    default:
        break;
    }
    return QVariant();
}

bool FileListModel::sync()
{
    const QList<FileItem> &shown = m_state.displayItems();
    // Compares the lists' shared data pointer and size rather than their items: if the state still
    // hands out the list last assigned to `m_source`, nothing changed, and no item-by-item
    // comparison is needed.
    const bool changed = shown.constData() != m_source.constData() || shown.size() != m_source.size();
    if (changed) {
        const bool searching = m_state.isSearchMode();
        const bool elsewhere = m_state.currentPath() != m_folder || searching != m_searching;
        m_source = shown;
        m_folder = m_state.currentPath();
        m_searching = searching;
        // The dragged row is cleared on any change, since its row number may now point at another
        // item.
        setDraggingRow(-1);
        if (elsewhere) {
            // The marks are rebuilt from the state before the reset, so views repainting after
            // `resetRows()` read the right `SelectedRole`.
            m_marked.clear();
            for (const FileItem &item : shown) {
                if (m_state.isSelected(item.name()))
                    m_marked.insert(item.name());
            }
            resetRows(shown);
        } else {
            becomeRows(shown, Staying::Replace);
        }
    }
    // Runs even when the rows are unchanged, because the selection can change on its own.
    reportMarks();
    // Comparing generations means the cut flag of every row is reported again only when the
    // clipboard has actually changed.
    if (const quint64 clip = m_state.clipboard().generation(); clip != m_clipGeneration) {
        m_clipGeneration = clip;
        if (!shownRows().isEmpty())
            emit dataChanged(index(0), index(int(shownRows().size()) - 1), {CutRole});
    }
    return changed;
}

void FileListModel::reportMarks()
{
    // Only the rows whose mark changed; one range from the first to the last of them.
    int first = -1;
    int last = -1;
    for (int row = 0; row < shownRows().size(); ++row) {
        const QString &name = shownRows().at(row).name();
        const bool selected = m_state.isSelected(name);
        if (selected == m_marked.contains(name))
            continue;
        if (selected)
            m_marked.insert(name);
        else
            m_marked.remove(name);
        // For example, if only rows 3 and 7 flip, a single signal covers rows 3 to 7, including
        // the unchanged rows 4 to 6.
        first = first < 0 ? row : first;
        last = row;
    }
    if (first >= 0)
        emit dataChanged(index(first), index(last), {SelectedRole});
}

void FileListModel::setDraggingRow(int row)
{
    if (row == m_draggingRow)
        return;
    // Both the old and the new row are repainted; each is bounds-checked because the rows may have
    // shrunk since the old row was set.
    const int old = std::exchange(m_draggingRow, row);
    if (old >= 0 && old < shownRows().size())
        emit dataChanged(index(old), index(old), {DraggingRole});
    if (row >= 0 && row < shownRows().size())
        emit dataChanged(index(row), index(row), {DraggingRole});
}
