#pragma once

#include "models/file_item.h"
#include "ui/theme/qov_theme.h"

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
class QLabel;

/// What the file views hand on when an item is opened, right-clicked or dragged out.
struct FileTableActions
{
    std::function<void(const FileItem &)> onOpen;
    std::function<void(const FileItem &, QPoint globalPos)> onContextMenu;
    std::function<void(const FileItem &)> onDragOut;
};

/// The pointer rules of rows and tiles. A single tap opens when nothing is selected and marks the
/// item otherwise, but only once the double-click interval has passed without a second tap; a
/// double tap opens; the right button asks for the context menu and leaves the selection alone.
/// On rows, holding the button 500 ms and then moving drags the item out. Shift+click selects a
/// range and Ctrl+click flips one item's mark at once (through the view's cursor).
class FilePointer final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHoldMs = 500;

    FilePointer(QAbstractItemView *view, FileListModel *model, AppState &state,
                const FileTableActions *actions, const QovTheme &theme, bool rows,
                FileCursor *cursor, QObject *parent = nullptr);
    ~FilePointer() override;

    /// The card that follows the pointer while an item is dragged out.
    static QPixmap dragFeedback(const FileItem &item, const QovTheme &theme);
    bool dragging() const { return m_dragRow >= 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int rowAt(const QPoint &pos) const;
    bool onCheckBox(const QPoint &pos) const;
    void singleTap();
    void startDrag(const QPoint &globalPos);
    void endDrag();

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
    QPointer<QLabel> m_feedback;
};
