#pragma once

#include "models/file_item.h"
#include "ui/lists/keyed_rows_model.h"

#include <QSet>

class AppState;

/// The key a file row follows: its name (a search result's name is its full path).
struct FileRowKey
{
    QString operator()(const FileItem &item) const { return item.name(); }
};

/// The displayed items of the AppState as rows, for the list and the grid alike. Another folder
/// (or the step into or out of a search) resets the model; a new listing of the same folder, a
/// new sort order or new search results move, insert, remove and change rows, so the view keeps
/// its current row, selection and scroll position. A change of the selection only reports the
/// rows whose mark changed.
class FileListModel final : public KeyedRowsModel<FileItem, QString, FileRowKey>
{
    Q_OBJECT

public:
    enum Role {
        SelectedRole = Qt::UserRole + 1,
        DraggingRole,
        CutRole, ///< cut inside the program and not yet pasted: drawn faded
        SortRole, ///< the raw value of the current sort column (never the display text)
        ItemRole, ///< the row's item, a `const FileItem *` (for delegates, through any proxy)
    };

    explicit FileListModel(AppState &state, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    const FileItem &itemAt(int row) const { return shownRows().at(row); }
    const QList<FileItem> &items() const { return shownRows(); }
    bool isSelected(int row) const;
    /// Reads the state again; true when the rows changed.
    bool sync();
    /// The row shown faded while it is dragged out; -1 for none.
    void setDraggingRow(int row);
    int draggingRow() const { return m_draggingRow; }

private:
    /// Reports the rows whose selection mark differs from what they showed.
    void reportMarks();

    AppState &m_state;
    /// What the rows were read from: the state's list (shared data), the folder, search or not.
    QList<FileItem> m_source;
    QString m_folder;
    bool m_searching = false;
    QSet<QString> m_marked; ///< names of the rows shown selected
    int m_draggingRow = -1;
    quint64 m_clipGeneration = 0;
};

Q_DECLARE_METATYPE(const FileItem *)
