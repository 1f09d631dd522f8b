#pragma once

#include "models/file_item.h"
#include "ui/theme/qov_theme.h"
#include "ui/lists/item_drag.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>

class AppState;
class FileCursor;
class FileListModel;
class QAbstractItemView;

/// What the file views hand on when an item is opened, right-clicked, dragged onto a folder or
/// dragged out of the window.
struct FileTableActions
{
    std::function<void(const FileItem &)> onOpen;
    std::function<void(const FileItem &, QPoint globalPos)> onContextMenu;
    std::function<void(const FileItem &)> onDragOut;
    /// The folder under a point on the screen that dragged items may be let go over.
    std::function<std::optional<DropSpot>(QPoint global)> dropSpotAt;
    /// Items let go over a folder that takes them: moved there, or with Ctrl copied.
    std::function<void(const QList<FileItem> &items, const QString &folder, bool copy)> onDropOnto;
    /// Items let go over a folder that cannot take them: the reason.
    std::function<void(const QString &reason)> onDropRefused;
};

/// The pointer rules of rows and tiles. A single tap opens when nothing is selected and marks the
/// item otherwise, but only once the double-click interval has passed without a second tap; a
/// double tap opens; the right button asks for the context menu and leaves the selection alone.
/// Holding the button 500 ms on a row or tile and then moving drags the item (with the rest of the
/// selection when it is marked): over a folder it moves or copies there, out of the window it
/// goes to the desktop, Esc gives up. Shift+click selects a range and Ctrl+click flips one
/// item's mark at once (through the view's cursor).
class FilePointer final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHoldMs = 500;

    FilePointer(QAbstractItemView *view, FileListModel *model, AppState &state, const FileTableActions *actions,
                const QovTheme &theme, bool rows, FileCursor *cursor, QObject *parent = nullptr);
    ~FilePointer() override;

    bool dragging() const { return m_dragRow >= 0; }
    /// The drag under way, if any.
    ItemDrag *drag() const { return m_drag; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int rowAt(const QPoint &pos) const;
    bool onCheckBox(const QPoint &pos) const;
    void singleTap();
    void startDrag(const QPoint &globalPos);
    void endDrag();
    QList<FileItem> draggedItems(const FileItem &pressed) const;
    void land(const ItemDrag::Landing &landing, const QList<FileItem> &items);

    QAbstractItemView *m_view;
    FileListModel *m_model;
    AppState &m_state;
    const FileTableActions *m_actions;
    QovTheme m_theme;
    bool m_rows;
    FileCursor *m_cursor;

    int m_pressRow = -1;
    QPoint m_pressPos;
    QElapsedTimer m_held;
    bool m_swallowRelease = false;
    QTimer m_tapTimer;
    FileItem m_tapItem;
    int m_dragRow = -1;
    QPoint m_dragAt;
    QPointer<ItemDrag> m_drag;
};
