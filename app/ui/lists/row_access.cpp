/*
 * Gives RowListView and RowTreeView an accessible list whose children are one accessible interface
 * per model row. The factory, installed once by install(), makes a ListInterface only for those
 * two view classes and returns null for every other object. ListInterface makes a RowInterface the
 * first time a row number is asked for, registers it with QAccessible and keeps only its id under
 * that row number. Each RowInterface reads its name, description, rectangle and state from the
 * view's model at its row when asked, and its actions from the RowKeys that is a direct child of
 * the view.
 */
#include "ui/lists/row_access.h"

#include "ui/lists/row_keys.h"
#include "ui/lists/row_views.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {

// Only a direct child of the view is found; a null view gives null.
RowKeys *rowKeysOf(const QAbstractItemView *view)
{
    return view ? view->findChild<RowKeys *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

/// One row of such a list.
class RowInterface final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowInterface(QAbstractItemView *view, int row)
        : m_view(view)
        , m_row(row)
    { }

    // m_view is a QPointer, so a deleted view reads as null here; a row at or past the model's row
    // count is invalid too, and the methods below check this first.
    bool isValid() const override { return m_view && m_view->model() && m_row < m_view->model()->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = m_view->model()->index(m_row, 0);
        if (kind == QAccessible::Name) {
            // The name prefers the model's accessible text and falls back to the display text when
            // that is empty.
            const QString text = index.data(Qt::AccessibleTextRole).toString();
            return text.isEmpty() ? index.data(Qt::DisplayRole).toString() : text;
        }
        if (kind == QAccessible::Description)
            return index.data(Qt::ToolTipRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect area = m_view->visualRect(m_view->model()->index(m_row, 0));
        // visualRect is in viewport coordinates; accessible rectangles are in screen coordinates,
        // hence the mapping.
        return QRect(m_view->viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // An invalid row or a hidden view reports invisible and nothing else.
        if (!isValid() || !m_view->isVisible()) {
            state.invisible = true;
            return state;
        }
        const QModelIndex index = m_view->model()->index(m_row, 0);
        state.focusable = true;
        state.selectable = true;
        // Focused only while the view itself has focus and this row is its current index.
        state.focused = m_view->hasFocus() && m_view->currentIndex() == index;
        state.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(index);
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // The actions are asked for afresh each time, so their names follow the row as it is at
        // that moment.
        if (RowKeys *keys = isValid() ? rowKeysOf(m_view) : nullptr) {
            for (const auto &action : keys->actionsAt(m_row))
                names << action.first;
        }
        return names;
    }
    void doAction(const QString &name) override
    {
        RowKeys *keys = isValid() ? rowKeysOf(m_view) : nullptr;
        if (!keys)
            return;
        // The first action with that name runs; an unknown name does nothing.
        for (const auto &[actionName, run] : keys->actionsAt(m_row)) {
            if (actionName == name) {
                run();
                return;
            }
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QAbstractItemView> m_view;
    int m_row;
};

/// The list, with its rows as children.
class ListInterface final : public QAccessibleWidget
{
public:
    explicit ListInterface(QAbstractItemView *view)
        : QAccessibleWidget(view, QAccessible::List)
    { }
    ~ListInterface() override
    {
        // The cache owns the rows; they are known by id, so whichever goes first at the end,
        // nothing is deleted twice.
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const QAbstractItemModel *model = view()->model();
        return model ? model->rowCount() : 0;
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Interfaces are cached by row number, not by model row, so after rows move the same
        // interface describes whatever row now sits at that number.
        auto found = m_rows.constFind(index);
        if (found == m_rows.cend())
            found = m_rows.insert(index, QAccessible::registerAccessibleInterface(new RowInterface(view(), index)));
        return QAccessible::accessibleInterface(*found);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < childCount() ? it.key() : -1;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Accessibility gives global coordinates; indexAt wants viewport ones.
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return current.isValid() && view()->hasFocus() ? child(current.row()) : nullptr;
    }

private:
    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }

    mutable QHash<int, QAccessible::Id> m_rows;
};

QAccessibleInterface *makeInterface(const QString &, QObject *object)
{
    // Returning null for any other object leaves it to Qt's own interfaces.
    if (qobject_cast<RowListView *>(object) || qobject_cast<RowTreeView *>(object))
        return new ListInterface(static_cast<QAbstractItemView *>(object));
    return nullptr;
}

} // namespace

namespace RowAccess {

void install()
{
    // The static's initializer runs once, so the many view constructors that call install()
    // register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace RowAccess
