#pragma once

#include <QObject>
#include <QPersistentModelIndex>

class AppState;
class FileListModel;
class QAbstractItemView;

/// The row the keys are on in one file view, and where a Shift selection starts. The view's own
/// keys move the row (arrows, Home, End, Page Up/Down, typing a name's first letters); with
/// Shift they select everything from the anchor to it. Shift+click and Ctrl+click come from the
/// pointer through clicked().
class FileCursor final : public QObject
{
    Q_OBJECT

public:
    FileCursor(QAbstractItemView *view, FileListModel *model, AppState &state, QObject *parent = nullptr);

    /// A click on `row`: the row becomes the current one; with Shift the items from the anchor
    /// to it become the selection, with Ctrl the item's mark flips. True when a modifier decided
    /// what the click meant (the pointer's own tap rule is then skipped).
    bool clicked(int row, Qt::KeyboardModifiers modifiers);
    int anchor() const { return m_anchor.isValid() ? m_anchor.row() : -1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveTo(int row, bool extend);
    void selectTo(int row);

    QAbstractItemView *m_view;
    FileListModel *m_model;
    AppState &m_state;
    QPersistentModelIndex m_anchor;
    bool m_extending = false;
};
