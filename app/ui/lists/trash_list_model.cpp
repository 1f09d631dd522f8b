/*
 * Turns each new reading of recycle-bin entries into keyed rows and gives views a row's name for
 * display and accessibility, or a pointer to its entry through EntryRole.
 */
#include "ui/lists/trash_list_model.h"

void TrashListModel::setEntries(QList<TrashEntry> entries)
{
    becomeRows(std::move(entries), Staying::Replace);
}

const TrashEntry *TrashListModel::entryAt(int row) const
{
    // A row outside the shown rows gives null, and data() turns that into an empty QVariant.
    return row >= 0 && row < shownRows().size() ? &shownRows().at(row) : nullptr;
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
