#pragma once

#include "ui/lists/row_access.h"

#include <QListView>
#include <QTreeView>

// The views of lists whose rows paint their own buttons. They are views like any other; their
// own class lets RowAccess give them the accessible interface that offers each row's actions
// (Qt's own interface for its view classes would be chosen first). The factory is installed as
// they are made, before anything announces them: the first announcement makes (and keeps) a
// widget's accessible interface.

/// A list view with RowKeys (the recycle bin).
class RowListView final : public QListView
{
    Q_OBJECT

public:
    explicit RowListView(QWidget *parent = nullptr)
        : QListView(parent)
    {
        RowAccess::install();
    }
};

/// A tree view without branches used as a list with RowKeys (the transfer list: it measures rows
/// of differing height only as they are shown).
class RowTreeView final : public QTreeView
{
    Q_OBJECT

public:
    explicit RowTreeView(QWidget *parent = nullptr)
        : QTreeView(parent)
    {
        RowAccess::install();
    }
};
