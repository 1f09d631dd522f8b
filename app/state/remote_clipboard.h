#pragma once

#include "models/file_item.h"
#include "utils/remote_paths.h"

#include <QList>
#include <QSet>
#include <QStringList>

/// Items copied or cut inside the program and waiting to be pasted: the folder each came from
/// and what it was when it was taken. Cut items are drawn faded until they are pasted.
class RemoteClipboard
{
public:
    struct Entry
    {
        QString folder;
        FileItem item; ///< named as in its folder
    };

    void set(QList<Entry> entries, bool cut)
    {
        m_entries = std::move(entries);
        m_cut = cut;
        m_cutPaths.clear();
        if (cut) {
            for (const QString &path : paths())
                m_cutPaths.insert(path);
        }
        ++m_generation;
    }
    void clear() { set({}, false); }

    bool isEmpty() const { return m_entries.isEmpty(); }
    bool cut() const { return m_cut; }
    const QList<Entry> &entries() const { return m_entries; }
    /// True for a cut item's full path.
    bool isCut(const QString &path) const { return m_cutPaths.contains(path); }
    /// Changes with every set() and clear().
    quint64 generation() const { return m_generation; }

    QStringList paths() const { return pathsOf(m_entries); }
    /// The entries' full server paths.
    static QStringList pathsOf(const QList<Entry> &entries)
    {
        QStringList all;
        for (const Entry &entry : entries)
            all.append(RemotePaths::child(entry.folder, entry.item.name()));
        return all;
    }

private:
    QList<Entry> m_entries;
    QSet<QString> m_cutPaths;
    bool m_cut = false;
    quint64 m_generation = 0;
};
