/*
 * Keeps the opened paths and an index into them; back and forward step the index, and push trims
 * and appends.
 */
#include "state/folder_history.h"

void FolderHistory::push(const QString &path)
{
    // With the index at 1 of four entries, the resize keeps two and drops those ahead.
    if (m_index >= 0 && m_index < m_paths.size() - 1)
        m_paths.resize(m_index + 1);
    if (m_paths.isEmpty() || m_paths.last() != path)
        m_paths.append(path);
    m_index = int(m_paths.size()) - 1;
}

std::optional<QString> FolderHistory::back()
{
    if (!canGoBack())
        return std::nullopt;
    return m_paths.at(--m_index);
}

std::optional<QString> FolderHistory::forward()
{
    if (!canGoForward())
        return std::nullopt;
    return m_paths.at(++m_index);
}

void FolderHistory::clear()
{
    m_paths.clear();
    m_index = -1;
}
