/*
 * Gives the painted FileTableHeader to Qt's accessibility framework through a factory that Qt asks
 * whenever it needs an interface for an object. For a FileTableHeader the factory returns a
 * HeaderInterface, a grouping whose children are one HeadInterface per part, kept in Qt's
 * interface cache and known by id. Each HeadInterface holds a guarded pointer to the header and
 * its part number, and forwards its name, description, area, state and actions to the header's
 * part methods, so what a screen reader hears and does always matches the painted widget and a
 * click.
 */
#include "ui/lists/file_table_header_access.h"

#include "ui/lists/file_table_header.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace {

/// One part of the header: the select-all box (part 0) or a sort head.
class HeadInterface final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    HeadInterface(FileTableHeader *header, int part)
        : m_header(header)
        , m_part(part)
    { }

    // QPointer turns null when the header widget is destroyed, so a part stays valid only as long
    // as its header, and each method below checks it first.
    bool isValid() const override { return m_header; }
    // The part is only painted and has no QObject of its own; the part number alone tells the
    // parts apart.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_header ? m_header->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_header.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!m_header)
            return {};
        if (kind == QAccessible::Name)
            return m_header->partName(m_part);
        if (kind == QAccessible::Description)
            return m_header->partDescription(m_part);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!m_header)
            return {};
        // partRect is in the header's coordinates, but accessibility wants screen coordinates, so
        // the top-left is mapped to global and the size kept as it is.
        const QRect area = m_header->partRect(m_part);
        return QRect(m_header->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return m_part == 0 ? QAccessible::CheckBox : QAccessible::ColumnHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // A destroyed or hidden header makes all of its parts report invisible.
        if (!m_header || !m_header->isVisible())
            state.invisible = true;
        // Only the select-all box is checkable: its checked flag follows the selection and it is
        // disabled while select-all cannot act. The sort heads carry no check state.
        if (m_part == 0) {
            state.checkable = true;
            state.checked = m_header && m_header->allSelected();
            state.disabled = !m_header || !m_header->selectAllEnabled();
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; any other interface type gets null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // One action per part: toggle for the box, press for a head. doAction accepts either name for
    // any part and goes through pressPart, the same path a click takes.
    QStringList actionNames() const override { return {m_part == 0 ? toggleAction() : pressAction()}; }
    void doAction(const QString &name) override
    {
        if (m_header && (name == pressAction() || name == toggleAction()))
            m_header->pressPart(m_part);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<FileTableHeader> m_header;
    int m_part;
};

/// The header itself, with its parts as children.
class HeaderInterface final : public QAccessibleWidget
{
public:
    explicit HeaderInterface(FileTableHeader *header)
        : QAccessibleWidget(header, QAccessible::Grouping)
    {
        // The cache owns the parts; they are known by id, so that whichever goes first at the
        // end, nothing is deleted twice.
        for (int part = 0; part < FileTableHeader::kParts; ++part)
            m_parts.push_back(QAccessible::registerAccessibleInterface(new HeadInterface(header, part)));
    }
    ~HeaderInterface() override
    {
        for (const QAccessible::Id id : m_parts)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(m_parts.size()); }
    QAccessibleInterface *child(int index) const override
    {
        // Parts are looked up in the cache by id on every call; an out-of-range index gives null.
        return index >= 0 && index < int(m_parts.size()) ? QAccessible::accessibleInterface(m_parts.at(index))
                                                         : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < int(m_parts.size()); ++i) {
            if (QAccessible::accessibleInterface(m_parts.at(i)) == child)
                return i;
        }
        return -1;
    }
    // x and y are screen coordinates, which match the part rects because HeadInterface::rect maps
    // them to global.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < int(m_parts.size()); ++i) {
            if (QAccessibleInterface *part = child(i); part && part->rect().contains(x, y))
                return part;
        }
        return nullptr;
    }

private:
    std::vector<QAccessible::Id> m_parts;
};

// The class name is ignored and qobject_cast decides; any object other than a FileTableHeader gets
// null, so Qt falls back to its other factories and defaults.
QAccessibleInterface *makeInterface(const QString &, QObject *object)
{
    if (auto *header = qobject_cast<FileTableHeader *>(object))
        return new HeaderInterface(header);
    return nullptr;
}

} // namespace

namespace FileTableHeaderAccess {

void install()
{
    // The function-local static runs the lambda once per process, so building several headers
    // never installs the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace FileTableHeaderAccess
