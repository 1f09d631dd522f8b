// Navigation, history, sorting, selection and view state of AppState.

#include "state/app_state.h"

#include "logging/fire_and_forget.h"
#include "storage/window_memory.h"

#include <algorithm>

namespace {

int compareText(const QString &a, const QString &b)
{
    // By code value, no locale collation.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

void AppState::followCategory(const QString &path)
{
    const QStringList tabs = categories();
    const qsizetype index = tabs.indexOf(path);
    if (index >= 0)
        m_categoryIndex = int(index);
}

QCoro::Task<> AppState::open(QString path)
{
    m_currentPath = path;
    m_selected.clear();
    m_query.clear();
    followCategory(path);
    pushHistory(path);
    fireAndForget(WindowMemoryStore::savePath(path));
    co_await refresh();
}

void AppState::pushHistory(const QString &path)
{
    if (m_historyIndex >= 0 && m_historyIndex < m_history.size() - 1)
        m_history.resize(m_historyIndex + 1);
    if (m_history.isEmpty() || m_history.last() != path)
        m_history.append(path);
    m_historyIndex = int(m_history.size()) - 1;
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
    if (!canGoBack())
        co_return;
    --m_historyIndex;
    const QString target = m_history.at(m_historyIndex);
    co_await jumpTo(target);
}

QCoro::Task<> AppState::goForward()
{
    if (!canGoForward())
        co_return;
    ++m_historyIndex;
    const QString target = m_history.at(m_historyIndex);
    co_await jumpTo(target);
}

bool AppState::canGoBack() const
{
    return m_historyIndex > 0;
}

bool AppState::canGoForward() const
{
    return m_historyIndex >= 0 && m_historyIndex < m_history.size() - 1;
}

QStringList AppState::pathSegments() const
{
    return QStringList{QStringLiteral("全部文件")} + m_currentPath.split(u'/', Qt::SkipEmptyParts);
}

QString AppState::pathAtSegment(int index) const
{
    if (index < 1)
        return QStringLiteral("/");
    return u'/' + m_currentPath.split(u'/', Qt::SkipEmptyParts).mid(0, index).join(u'/');
}

QString AppState::fullPath(const FileItem &item) const
{
    return m_currentPath == u"/" ? u'/' + item.name() : m_currentPath + u'/' + item.name();
}

void AppState::sortBy(SortField field)
{
    if (field == m_sortField) {
        m_sortDir = m_sortDir == SortDir::Asc ? SortDir::Desc : SortDir::Asc;
    } else {
        m_sortField = field;
        m_sortDir = SortDir::Asc;
    }
    notify();
}

QList<FileItem> AppState::visibleItems() const
{
    QList<FileItem> visible;
    const QString needle = m_query.trimmed().toLower();
    for (const FileItem &item : m_items) {
        if (needle.isEmpty() || item.name().toLower().contains(needle))
            visible.append(item);
    }
    const SortField field = m_sortField;
    const bool descending = m_sortDir == SortDir::Desc;
    std::stable_sort(visible.begin(), visible.end(), [field, descending](const FileItem &a, const FileItem &b) {
        if (field != SortField::Type && a.isDir() != b.isDir())
            return a.isDir(); // folders first, in either direction
        int order = 0;
        switch (field) {
        case SortField::Name: order = compareText(a.name().toLower(), b.name().toLower()); break;
        case SortField::Size: order = a.size() < b.size() ? -1 : (b.size() < a.size() ? 1 : 0); break;
        case SortField::Modified: order = compareText(a.modified(), b.modified()); break;
        case SortField::Type: order = compareText(a.type(), b.type()); break;
        }
        return descending ? order > 0 : order < 0;
    });
    return visible;
}

QList<FileItem> AppState::displayItems() const
{
    return isSearchMode() ? m_searchResults : visibleItems();
}

void AppState::toggleSelect(const FileItem &item)
{
    if (!m_selected.removeOne(item.name()))
        m_selected.append(item.name());
    notify();
}

bool AppState::allSelected() const
{
    const QList<FileItem> shown = displayItems();
    return !shown.isEmpty() && m_selected.size() >= shown.size();
}

void AppState::selectAll()
{
    if (allSelected()) {
        m_selected.clear();
    } else {
        m_selected.clear();
        for (const FileItem &item : displayItems()) {
            if (!m_selected.contains(item.name()))
                m_selected.append(item.name());
        }
    }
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
