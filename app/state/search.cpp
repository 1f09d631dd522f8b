// The search box and the type pages (the server's index or a walk below the current folder, see
// state/tree_walk.h), and the quick-folder tabs.

#include "state/app_state.h"

#include "state/quick_folders.h"
#include "state/tree_walk.h"

#include "utils/fire_and_forget.h"
#include "storage/window_memory.h"

#include <QPointer>

#include <algorithm>

namespace {

FileItem withPath(const FileItem &item, const QString &path, bool isDir)
{
    return FileItem(path, item.size(), isDir, item.modified(), item.sign(), item.thumb(), item.type());
}

} // namespace

void AppState::setQuery(const QString &text)
{
    m_query = text;
    ++m_searchGeneration; // the search for the previous text is of no use any more
    m_searchTimer.stop();
    m_searchTimer.disconnect(this);
    if (!text.trimmed().isEmpty()) {
        notify();
        connect(&m_searchTimer, &QTimer::timeout, this, [this, text] { fireAndForget(runSearch(text)); });
        m_searchTimer.start();
    } else {
        m_searchResults.clear();
        m_searchRuns = 0;
        notify();
    }
}

void AppState::clearSearch()
{
    m_searchTimer.stop();
    ++m_searchGeneration;
    m_query.clear();
    m_searchResults.clear();
    m_searchRuns = 0;
    notify();
}

bool AppState::isSearchMode() const
{
    return !m_query.trimmed().isEmpty();
}

QCoro::Task<> AppState::runSearch(QString text)
{
    if (text != m_query)
        co_return; // navigation cleared the box before the debounce ended
    ++m_searchRuns;
    notify();
    const QPointer<AppState> self(this);
    QList<FileItem> found;
    quint64 generation = 0;
    try {
        QCoro::Task<QList<FileItem>> search = searchTree(text);
        generation = m_searchGeneration; // counted up by the search as it began
        found = co_await search;
    } catch (const std::exception &) {
        found.clear();
    }
    if (!self)
        co_return;
    if (m_searchRuns > 0)
        --m_searchRuns;
    // Results for a text that is no longer in the box, or of a walk that a newer search cut
    // short, are of no use to anyone.
    if (text == m_query && generation == m_searchGeneration) {
        m_searchResults = found;
        m_searchSource = m_runningSource;
    }
    notify();
}

QCoro::Task<QList<FileItem>> AppState::searchTree(QString text)
{
    const QString needle = text.trimmed().toLower();
    if (!m_api || needle.isEmpty())
        co_return QList<FileItem>();
    const TreeWalk::Limits limits{kSearchDepth, kSearchLimit, m_walkListingsInFlight};
    const TreeWalk::Match match = [needle](const FileItem &item, const QString &path) -> std::optional<FileItem> {
        if (!item.name().toLower().contains(needle))
            return std::nullopt;
        return withPath(item, path, item.isDir());
    };
    const std::shared_ptr<AlistApi> api = m_api;
    const QString start = m_currentPath;
    const TreeWalk::Progress noProgress;
    // A newer search overtakes this one: it stops asking for listings.
    const quint64 generation = ++m_searchGeneration;
    const QPointer<AppState> self(this);
    const TreeWalk::Wanted wanted = [self, generation] {
        return self && self->m_searchGeneration == generation;
    };
    m_runningSource = SearchSource::Index;
    std::optional<QList<FileItem>> indexed = co_await TreeWalk::searchIndex(api, start, text.trimmed(), kSearchLimit);
    if (indexed)
        co_return *indexed;
    if (!self)
        co_return QList<FileItem>();
    if (m_searchGeneration == generation)
        m_runningSource = SearchSource::Walk;
    co_return co_await TreeWalk::walk(api, start, limits, match, noProgress, wanted);
}

QCoro::Task<bool> AppState::openResult(FileItem result)
{
    const QString folder = result.parentPath();
    const QString name = result.displayName();
    const bool fromIndex = m_searchSource == SearchSource::Index;
    const QPointer<AppState> self(this);
    co_await open(folder, fromIndex ? AlistApi::Freshness::Fresh : AlistApi::Freshness::Cached);
    // The user may have gone elsewhere while the folder was read: nothing to say about it then.
    if (!self || m_currentPath != folder || m_listingInFlight || m_error)
        co_return true;
    const bool there =
        std::any_of(m_items.cbegin(), m_items.cend(), [&name](const FileItem &item) { return item.name() == name; });
    if (there)
        m_selected.append(name);
    notify();
    co_return there;
}

QCoro::Task<QList<FileItem>> AppState::scanByType(std::function<bool(const FileItem &)> test, ScanProgress progress)
{
    if (!m_api)
        co_return QList<FileItem>();
    const TreeWalk::Limits limits{kScanDepth, kScanLimit, m_walkListingsInFlight};
    const TreeWalk::Match match = [test](const FileItem &item, const QString &path) -> std::optional<FileItem> {
        if (item.isDir() || !test(item))
            return std::nullopt;
        return withPath(item, path, false);
    };
    const std::shared_ptr<AlistApi> api = m_api;
    const QString start = m_currentPath;
    const TreeWalk::Wanted always;
    QList<FileItem> found = co_await TreeWalk::walk(api, start, limits, match, progress, always);
    std::reverse(found.begin(), found.end()); // the last file found comes first
    co_return found;
}

QStringList AppState::categories() const
{
    return QuickFolders::tabs(m_storages);
}

QCoro::Task<> AppState::switchCategory(int index)
{
    const QStringList tabs = categories();
    if (index < 0 || index >= tabs.size())
        co_return;
    m_categoryIndex = index;
    m_selected.clear();
    m_query.clear();
    m_currentPath = tabs.at(index);
    m_history.push(m_currentPath);
    fireAndForget(WindowMemoryStore::savePath(m_currentPath));
    co_await refresh();
}
