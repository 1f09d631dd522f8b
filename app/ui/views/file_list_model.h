#pragma once

#include "models/file_item.h"

#include <QAbstractListModel>
#include <QSet>

class AppState;

/// The displayed items of the AppState as rows, for the list and the grid alike. A new listing
/// (another folder, sort order, query or search result) resets the model; a change of the
/// selection only reports the rows whose mark changed.
class FileListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        SelectedRole = Qt::UserRole + 1,
        DraggingRole,
        CutRole,  ///< cut inside the program and not yet pasted: drawn faded
        SortRole, ///< the raw value of the current sort column (never the display text)
        ItemRole, ///< the row's item, a `const FileItem *` (for delegates, through any proxy)
    };

    explicit FileListModel(AppState &state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const FileItem &itemAt(int row) const { return m_items.at(row); }
    const QList<FileItem> &items() const { return m_items; }
    bool isSelected(int row) const;
    /// Reads the state again; true when the rows were replaced.
    bool sync();
    /// The row shown faded while it is dragged out; -1 for none.
    void setDraggingRow(int row);
    int draggingRow() const { return m_draggingRow; }
    /// Bumped on every reset: requests for an older listing are of no use.
    quint64 generation() const { return m_generation; }

private:
    AppState &m_state;
    QList<FileItem> m_items;
    QSet<int> m_selectedRows;
    int m_draggingRow = -1;
    quint64 m_generation = 0;
    quint64 m_clipGeneration = 0;
};

Q_DECLARE_METATYPE(const FileItem *)
