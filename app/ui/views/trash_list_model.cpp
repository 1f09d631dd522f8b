/*
 * Holds a copy of the recycle-bin entries and shows them as a flat list, giving each row's name as
 * text and a pointer to its entry for delegates.
 */
#include "ui/views/trash_list_model.h"

void TrashListModel::setEntries(QList<TrashEntry> entries)
{
    // A reset makes views drop every row, along with entry pointers handed out earlier.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

const TrashEntry *TrashListModel::entryAt(int row) const
{
    // Rows outside the list give null rather than failing.
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}

int TrashListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the root has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TrashListModel::data(const QModelIndex &index, int role) const
{
    const TrashEntry *entry = entryAt(index.row());
    if (!entry || index.parent().isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return entry->name;
    if (role == EntryRole)
        return QVariant::fromValue(entry);
    return {};
}
