// Navigation, history, sorting, selection and view state of AppState.

#include "state/app_state.h"

#include "utils/fire_and_forget.h"
#include "storage/window_memory.h"
#include "state/quick_folders.h"

#include <algorithm>

void AppState::followCategory(const QString &path)
{
    m_categoryIndex = QuickFolders::tabFor(categories(), path);
}

QCoro::Task<> AppState::open(QString path, AlistApi::Freshness freshness)
{
    m_currentPath = path;
    m_selected.clear();
    m_query.clear();
    followCategory(path);
    m_history.push(path);
    fireAndForget(WindowMemoryStore::savePath(path));
    co_await refresh(freshness);
}

QCoro::Task<> AppState::jumpTo(QString path)
{
    m_currentPath = path;
    m_selected.clear();
    m_query.clear();
    followCategory(path);
    co_await refresh();
}

QCoro::Task<> AppState::goBack()
{
    if (const std::optional<QString> target = m_history.back())
        co_await jumpTo(*target);
}

QCoro::Task<> AppState::goForward()
{
    if (const std::optional<QString> target = m_history.forward())
        co_await jumpTo(*target);
}

QStringList AppState::pathSegments() const
{
    //: First entry of the path bar, the top of the server's folders
    return QStringList{tr("全部文件")} + m_currentPath.split(u'/', Qt::SkipEmptyParts);
}

QString AppState::pathAtSegment(int index) const
{
    if (index < 1)
        return QStringLiteral("/");
    return u'/' + m_currentPath.split(u'/', Qt::SkipEmptyParts).mid(0, index).join(u'/');
}

QString AppState::fullPath(const FileItem &item) const
{
    // Search and scan results carry their whole path as the name; joining it to the current
    // folder would point somewhere else (a listed name never starts with "/").
    if (item.name().startsWith(u'/'))
        return item.name();
    return m_currentPath == u"/" ? u'/' + item.name() : m_currentPath + u'/' + item.name();
}

void AppState::sortBy(SortField field)
{
    m_order.sortBy(field);
    notify();
}

const QList<FileItem> &AppState::visibleItems() const
{
    return m_order.visible(m_items, m_query);
}

const QList<FileItem> &AppState::displayItems() const
{
    return isSearchMode() ? m_searchResults : visibleItems();
}

void AppState::toggleSelect(const FileItem &item)
{
    if (!m_selected.removeOne(item.name()))
        m_selected.append(item.name());
    notify();
}

// Every shown item is selected. Counting alone would call a selection complete that still holds
// names of another list (search results kept after the box was cleared) in place of the shown ones.
bool AppState::allSelected() const
{
    const QList<FileItem> &shown = displayItems();
    if (shown.isEmpty() || m_selected.size() < shown.size())
        return false;
    return std::all_of(shown.cbegin(), shown.cend(),
                       [this](const FileItem &item) { return m_selected.contains(item.name()); });
}

void AppState::selectAll()
{
    const bool all = allSelected();
    m_selected.clear();
    if (!all) {
        for (const FileItem &item : displayItems())
            m_selected.append(item.name());
    }
    notify();
}

void AppState::setSelection(const QList<FileItem> &items)
{
    m_selected.clear();
    for (const FileItem &item : items)
        m_selected.append(item.name());
    notify();
}

void AppState::clearSelection()
{
    m_selected.clear();
    notify();
}

QList<FileItem> AppState::selectedItems() const
{
    QList<FileItem> chosen;
    for (const FileItem &item : m_items) {
        if (m_selected.contains(item.name()))
            chosen.append(item);
    }
    return chosen;
}

void AppState::setViewMode(ViewMode mode)
{
    m_viewMode = mode;
    const QString text = mode == ViewMode::Grid ? QStringLiteral("grid") : QStringLiteral("list");
    fireAndForget(WindowMemoryStore::saveViewMode(text));
    notify();
}

void AppState::goSection(HomeSection section)
{
    if (section == m_section)
        return;
    m_section = section;
    notify();
}

std::optional<QString> AppState::thumbUrl(const FileItem &item) const
{
    if (!m_api)
        return std::nullopt;
    return m_api->thumbUrl(item);
}
