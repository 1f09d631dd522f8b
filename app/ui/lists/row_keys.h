#pragma once

#include "ui/theme/qov_theme.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractItemView;
class QMenu;

/// The keyboard's way to the buttons painted in a list's rows: a key on the current row goes to
/// `onKey`, and the context-menu key, Shift+F10 or a right click open a menu of the row's
/// actions by name.
class RowKeys final : public QObject
{
    Q_OBJECT

public:
    /// A row's actions for its menu: each one's name and what it does.
    using Actions = QList<QPair<QString, std::function<void()>>>;

    /// `onKey` (row, key) returns whether it took the key; `actionsOf` may return none (then no
    /// menu opens). Both are asked at the moment of the key or the click.
    RowKeys(QAbstractItemView *view, const QovTheme &theme, std::function<bool(int, int)> onKey,
            std::function<Actions(int)> actionsOf);

    /// The actions of `row`, as its menu offers them (and screen readers, see RowAccess).
    Actions actionsAt(int row) const { return m_actionsOf(row); }
    /// The menu open now (or last opened and not yet closed); for tests.
    QMenu *menu() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMenu(int row, const QPoint &at);

    QAbstractItemView *m_view;
    QovTheme m_theme;
    std::function<bool(int, int)> m_onKey;
    std::function<Actions(int)> m_actionsOf;
    QPointer<QMenu> m_menu;
};
