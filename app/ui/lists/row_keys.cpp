/*
 * Routes key presses and context-menu requests on a view's rows to the callbacks given at
 * construction. The constructor filters the view's events and takes over its context menu; menu
 * keys are handled before any key reaches onKey.
 */
#include "ui/lists/row_keys.h"

#include "ui/widgets/item_context_menu.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMenu>

RowKeys::RowKeys(QAbstractItemView *view, const QovTheme &theme, std::function<bool(int, int)> onKey,
                 std::function<Actions(int)> actionsOf)
    : QObject(view)
    , m_view(view)
    , m_theme(theme)
    , m_onKey(std::move(onKey))
    , m_actionsOf(std::move(actionsOf))
{
    view->installEventFilter(this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on empty space opens no menu.
    connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_view->indexAt(at);
        if (index.isValid())
            showMenu(index.row(), at);
    });
}

QMenu *RowKeys::menu() const
{
    return m_menu;
}

bool RowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return false;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Opens at the current row's centre, in viewport coordinates like a right click.
    if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
        showMenu(current.row(), m_view->visualRect(current).center());
        return true;
    }
    // Any modifier but the keypad's passes the key on to the view untouched.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    return m_onKey(current.row(), key->key());
}

void RowKeys::showMenu(int row, const QPoint &at)
{
    const Actions actions = m_actionsOf(row);
    if (actions.isEmpty())
        return;
    // m_menu is a QPointer cleared when WA_DeleteOnClose deletes a closed menu, so only a menu
    // still open is deleted here.
    delete m_menu;
    m_menu = new QMenu(m_view);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu->setAccessibleName(m_view->model()->index(row, 0).data().toString());
    ItemContextMenu::dress(m_menu, m_theme);
    for (const auto &[name, run] : actions)
        m_menu->addAction(name, this, run);
    m_menu->popup(m_view->viewport()->mapToGlobal(at));
}
