#pragma once

#include <QStringList>

#include <optional>

/// The folders opened one after another, as a browser's back and forward buttons walk them.
/// Going back and then opening another folder drops the entries after the current one.
class FolderHistory
{
public:
    /// A folder opened by the user; the same folder twice in a row is one entry.
    void push(const QString &path);
    /// The folder before (after) the current one, which becomes the current entry; none at
    /// the start (the end).
    std::optional<QString> back();
    std::optional<QString> forward();
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index >= 0 && m_index < m_paths.size() - 1; }
    const QStringList &paths() const { return m_paths; }
    /// The current entry's place in paths(); -1 while it is empty.
    int index() const { return m_index; }
    void clear();

private:
    QStringList m_paths;
    int m_index = -1;
};
