#pragma once

#include "trash/trash_service.h"
#include "ui/lists/keyed_rows_model.h"

/// The key a recycle-bin row follows: the entry's batch and its place before the move.
struct TrashRowKey
{
    QString operator()(const TrashEntry &entry) const
    {
        return entry.trashFolder + u'\n' + QString::number(entry.deletedAt) + u'\n' + entry.path;
    }
};

/// The recycle-bin entries the trash page lists, newest first, as the page last read them. A
/// new reading moves, inserts and removes rows, so the current row stays with its entry.
class TrashListModel final : public KeyedRowsModel<TrashEntry, QString, TrashRowKey>
{
    Q_OBJECT

public:
    enum Role {
        EntryRole = Qt::UserRole + 1, ///< the row's entry, a `const TrashEntry *` (for delegates)
    };

    explicit TrashListModel(QObject *parent = nullptr)
        : KeyedRowsModel(parent)
    { }

    void setEntries(QList<TrashEntry> entries);
    const QList<TrashEntry> &entries() const { return shownRows(); }
    const TrashEntry *entryAt(int row) const;

    QVariant data(const QModelIndex &index, int role) const override;
};

Q_DECLARE_METATYPE(const TrashEntry *)
