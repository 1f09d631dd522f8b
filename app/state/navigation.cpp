// Navigation, history, sorting, selection and view state of AppState.

#include "state/app_state.h"

#include "logging/fire_and_forget.h"
#include "storage/window_memory.h"
#include "utils/remote_paths.h"

#include <algorithm>
#include <vector>

namespace {

int compareText(const QString &a, const QString &b)
{
    // By code value, no locale collation.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

void AppState::followCategory(const QString &path)
{
    // The tab of the storage the folder lies in ("全部" outside every tab's folder).
    const QStringList tabs = categories();
    int best = 0;
    for (int i = 1; i < tabs.size(); ++i) {
        const QString &tab = tabs.at(i);
        if ((tab == path || RemotePaths::isInside(path, tab)) && tab.size() > tabs.at(best).size())
            best = i;
    }
    m_categoryIndex = best;
}

QCoro::Task<> AppState::open(QString path, AlistApi::Freshness freshness)
{
    m_currentPath = path;
    m_selected.clear();
    m_query.clear();
    followCategory(path);
    pushHistory(path);
    fireAndForget(WindowMemoryStore::savePath(path));
    co_await refresh(freshness);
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
    // Search and scan results carry their whole path as the name; joining it to the current
    // folder would point somewhere else (a listed name never starts with "/").
    if (item.name().startsWith(u'/'))
        return item.name();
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

const QList<FileItem> &AppState::visibleItems() const
{
    const QString needle = m_query.trimmed().toLower();
    ViewCache &cache = m_viewCache;
    // The held copy shares the listing's data: any change to m_items detaches it from the copy.
    if (cache.valid && cache.items.constData() == m_items.constData()
        && cache.items.size() == m_items.size() && cache.needle == needle
        && cache.field == m_sortField && cache.dir == m_sortDir)
        return cache.visible;

    // Sort keys are made once per item, not once per comparison.
    struct Entry
    {
        const FileItem *item;
        QString key;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(m_items.size()));
    for (const FileItem &item : m_items) {
        QString lower = item.name().toLower();
        if (needle.isEmpty() || lower.contains(needle))
            entries.push_back({&item, m_sortField == SortField::Name ? std::move(lower) : QString()});
    }
    const SortField field = m_sortField;
    const bool descending = m_sortDir == SortDir::Desc;
    std::stable_sort(entries.begin(), entries.end(), [field, descending](const Entry &x, const Entry &y) {
        const FileItem &a = *x.item;
        const FileItem &b = *y.item;
        if (field != SortField::Type && a.isDir() != b.isDir())
            return a.isDir(); // folders first, in either direction
        int order = 0;
        switch (field) {
        case SortField::Name: order = compareText(x.key, y.key); break;
        case SortField::Size: order = a.size() < b.size() ? -1 : (b.size() < a.size() ? 1 : 0); break;
        case SortField::Modified: order = compareText(a.modified(), b.modified()); break;
        case SortField::Type: order = compareText(a.type(), b.type()); break;
        }
        return descending ? order > 0 : order < 0;
    });
    QList<FileItem> visible;
    visible.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries)
        visible.append(*entry.item);

    cache.items = m_items;
    cache.needle = needle;
    cache.field = m_sortField;
    cache.dir = m_sortDir;
    cache.visible = std::move(visible);
    cache.valid = true;
    return cache.visible;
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
