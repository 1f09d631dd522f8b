#pragma once

#include <QListView>
#include <QTreeView>

// The views of lists whose rows paint their own buttons. They are views like any other; their
// own class lets RowAccess give them the accessible interface that offers each row's actions
// (Qt's own interface for its view classes would be chosen first).

/// A list view with RowKeys (the recycle bin).
class RowListView final : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;
};

/// A tree view without branches used as a list with RowKeys (the transfer list: it measures rows
/// of differing height only as they are shown).
class RowTreeView final : public QTreeView
{
    Q_OBJECT

public:
    using QTreeView::QTreeView;
};
