/*
 * Exposes the app state's displayed files as a flat list model, with selection, cut and dragging
 * marks as roles. sync compares the state's list with the held copy: a new list resets the model
 * and rebuilds the set of selected rows, while the same list emits dataChanged only for rows whose
 * selection changed and, after a clipboard change, for the cut role of every row. Selection is
 * cached by row, while the cut mark is read from the clipboard on each data call.
 */
#include "ui/views/file_list_model.h"

#include "state/app_state.h"

FileListModel::FileListModel(AppState &state, QObject *parent)
    : QAbstractListModel(parent)
    , m_state(state)
{
    sync();
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

bool FileListModel::isSelected(int row) const
{
    return m_selectedRows.contains(row);
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const FileItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return item.displayName();
    case Qt::AccessibleTextRole:
        // Reads this row's CutRole, so the spoken name carries the same cut mark as the view.
        return data(index, CutRole).toBool() ? item.displayName() + QStringLiteral("（已剪切）") : item.displayName();
    case Qt::ToolTipRole: return item.displayName();
    case SelectedRole: return isSelected(index.row());
    case DraggingRole: return index.row() == m_draggingRow;
    // The pointer is into the model's own list, which the next reset in sync replaces.
    case ItemRole: return QVariant::fromValue(&item);
    case CutRole: return m_state.clipboard().cut() && m_state.clipboard().isCut(m_state.fullPath(item));
    case SortRole:
        // The value returned depends on the state's current sort field, read on every call.
        switch (m_state.sortField()) {
        case SortField::Name: return item.name();
        case SortField::Size: return item.size();
        case SortField::Modified: return item.modified();
        case SortField::Type: return item.type();
        }
        break;
    default: break;
    }
    return QVariant();
}

bool FileListModel::sync()
{
    const QList<FileItem> &shown = m_state.displayItems();
    // Compares storage pointers as well as sizes: a list sharing the held data counts as
    // unchanged, while any new list, even one with equal contents, forces a reset.
    const bool replaced = shown.constData() != m_items.constData() || shown.size() != m_items.size();
    if (replaced) {
        beginResetModel();
        m_items = shown;
        // A reset drops the drag mark and works out selection again by name for every row.
        m_draggingRow = -1;
        m_selectedRows.clear();
        for (int row = 0; row < m_items.size(); ++row) {
            if (m_state.isSelected(m_items.at(row).name()))
                m_selectedRows.insert(row);
        }
        ++m_generation;
        endResetModel();
        return true;
    }
    // Only the rows whose mark changed; one range from the first to the last of them.
    int first = -1;
    int last = -1;
    for (int row = 0; row < m_items.size(); ++row) {
        const bool selected = m_state.isSelected(m_items.at(row).name());
        if (selected == m_selectedRows.contains(row))
            continue;
        if (selected)
            m_selectedRows.insert(row);
        else
            m_selectedRows.remove(row);
        // Example: changes at rows 3 and 7 emit one signal for rows 3 to 7, the unchanged rows
        // between included.
        first = first < 0 ? row : first;
        last = row;
    }
    if (first >= 0)
        emit dataChanged(index(first), index(last), {SelectedRole});
    // Only the clipboard's generation is compared; when it moved, every row's cut mark is
    // refreshed, since any of them may have changed.
    if (const quint64 clip = m_state.clipboard().generation(); clip != m_clipGeneration) {
        m_clipGeneration = clip;
        if (!m_items.isEmpty())
            emit dataChanged(index(0), index(int(m_items.size()) - 1), {CutRole});
    }
    // false tells the caller the rows are the same objects and only their marks were updated.
    return false;
}

void FileListModel::setDraggingRow(int row)
{
    if (row == m_draggingRow)
        return;
    // The old and the new row are both refreshed; an index outside the list, such as -1, emits
    // nothing for that side.
    const int old = std::exchange(m_draggingRow, row);
    if (old >= 0 && old < m_items.size())
        emit dataChanged(index(old), index(old), {DraggingRole});
    if (row >= 0 && row < m_items.size())
        emit dataChanged(index(row), index(row), {DraggingRole});
}
