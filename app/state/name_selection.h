#pragma once

#include <QSet>
#include <QStringList>

/// The selected item names in the order they were chosen, with constant-time membership: the
/// views ask "is this row selected?" for every painted row.
class NameSelection
{
public:
    bool contains(const QString &name) const { return m_set.contains(name); }
    bool isEmpty() const { return m_names.isEmpty(); }
    qsizetype size() const { return m_names.size(); }
    const QStringList &names() const { return m_names; }
    operator const QStringList &() const { return m_names; }
    QStringList::const_iterator begin() const { return m_names.cbegin(); }
    QStringList::const_iterator end() const { return m_names.cend(); }

    /// Adds a name not yet selected; a name already there keeps its place.
    void append(const QString &name)
    {
        if (!m_set.contains(name)) {
            m_set.insert(name);
            m_names.append(name);
        }
    }
    bool removeOne(const QString &name)
    {
        if (!m_set.remove(name))
            return false;
        m_names.removeOne(name);
        return true;
    }
    void clear()
    {
        m_names.clear();
        m_set.clear();
    }

private:
    QStringList m_names;
    QSet<QString> m_set;
};
