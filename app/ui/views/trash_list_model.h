#pragma once

#include "trash/trash_service.h"

#include <QAbstractListModel>

/// The recycle-bin entries the trash page lists, newest first, as the page last read them.
class TrashListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        EntryRole = Qt::UserRole + 1, ///< the row's entry, a `const TrashEntry *` (for delegates)
    };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<TrashEntry> entries);
    const QList<TrashEntry> &entries() const { return m_entries; }
    const TrashEntry *entryAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<TrashEntry> m_entries;
};

Q_DECLARE_METATYPE(const TrashEntry *)
