#pragma once

#include "ui/theme/qov_theme.h"

#include <QMenu>

#include <functional>

/// One entry of an item's context menu; an empty `value` is a divider.
struct ItemMenuEntry
{
    QString value; ///< "download", "share", "move", "copy", "rename", "props", "delete", "delete_forever"
    QString label;
    QString icon;
    bool danger = false;
};

/// The entries, top to bottom, for an item (a folder has no "下载"); the same whatever the number
/// of selected items (one item moves and copies as a selection does).
QList<ItemMenuEntry> itemMenuEntries(bool itemIsDir, int selectedCount);

/// The names an action works on: the selection when there is one, else the clicked item alone
/// (download, delete and delete forever from the context menu).
QStringList actionTargets(const QStringList &selected, const QString &clickedName);

/// The context menu of a file or folder: icons, the two red entries, and `onChoose` called with
/// the chosen entry's value. Dismissing it calls nothing; building it changes no selection.
class ItemContextMenu final : public QMenu
{
    Q_OBJECT

public:
    ItemContextMenu(bool itemIsDir, int selectedCount, const QovTheme &theme,
                    std::function<void(const QString &value)> onChoose, QWidget *parent = nullptr);

    /// The action of an entry, for tests; null when the entry is not shown.
    QAction *actionFor(const QString &value) const;

    static QString styleSheetFor(const QovTheme &theme);
    /// Gives any menu of the page the look of this one (the theme's surface, text and rule).
    static void dress(QMenu *menu, const QovTheme &theme);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};
