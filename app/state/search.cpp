// The client's own search: a breadth-first walk of listings below the current folder, used by
// the search box and the type pages; and the quick-folder tabs.

#include "state/app_state.h"

#include "utils/remote_paths.h"

#include "logging/crash_log.h"
#include "logging/fire_and_forget.h"
#include "storage/window_memory.h"

#include <QPointer>

#include <algorithm>
#include <deque>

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
    const WalkLimits limits{kSearchDepth, kSearchLimit, m_walkListingsInFlight};
    const WalkMatch match = [needle](const FileItem &item, const QString &path) -> std::optional<FileItem> {
        if (!item.name().toLower().contains(needle))
            return std::nullopt;
        return withPath(item, path, item.isDir());
    };
    const std::shared_ptr<AlistApi> api = m_api;
    const QString start = m_currentPath;
    const ScanProgress noProgress;
    // A newer search overtakes this one: it stops asking for listings.
    const quint64 generation = ++m_searchGeneration;
    const QPointer<AppState> self(this);
    const WalkWanted wanted = [self, generation] {
        return self && self->m_searchGeneration == generation;
    };
    m_runningSource = SearchSource::Index;
    std::optional<QList<FileItem>> indexed = co_await searchIndex(api, start, text.trimmed());
    if (indexed)
        co_return *indexed;
    if (!self)
        co_return QList<FileItem>();
    if (m_searchGeneration == generation)
        m_runningSource = SearchSource::Walk;
    co_return co_await walk(api, start, limits, match, noProgress, wanted);
}

QCoro::Task<std::optional<QList<FileItem>>> AppState::searchIndex(std::shared_ptr<AlistApi> api, QString start,
                                                                  QString needle)
{
    if (!api->facts().searchIndex)
        co_return std::nullopt;
    QList<FileItem> results;
    QSet<QString> seen;
    // The server takes one password a search, which guards what lies inside that folder: the
    // folders below whose passwords the user gave are searched on their own, with theirs.
    const QStringList parents = QStringList{start} + api->passwords().foldersInside(start);
    try {
        for (const QString &parent : parents) {
            for (int page = 1; results.size() < kSearchLimit; ++page) {
                const AlistApi::SearchPage found = co_await api->search(parent, needle, page);
                for (const FileItem &item : found.items) {
                    if (TrashService::isHousekeeping(item.name()) || seen.contains(item.name()))
                        continue; // what the user deleted is not found again by a search
                    seen.insert(item.name());
                    results.append(item);
                    if (results.size() >= kSearchLimit)
                        break;
                }
                const qint64 asked = qint64(page) * AlistApi::kSearchPageSize;
                if (found.received < AlistApi::kSearchPageSize || asked >= found.total)
                    break;
            }
        }
    } catch (const std::exception &error) {
        // Without an index (or with a broken one) the folders are walked as on any server.
        CrashLog::write(QStringLiteral("SEARCH"), QStringLiteral("服务器索引搜索失败，改为逐个文件夹查找：%1")
                                                      .arg(errorText(error)));
        if (const auto *refusal = dynamic_cast<const AlistApiException *>(&error);
            refusal && refusal->message().contains(QLatin1String("search not available")))
            api->noteNoSearchIndex();
        co_return std::nullopt;
    }
    co_return results;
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
    const bool there = std::any_of(m_items.cbegin(), m_items.cend(),
                                   [&name](const FileItem &item) { return item.name() == name; });
    if (there)
        m_selected.append(name);
    notify();
    co_return there;
}

QCoro::Task<QList<FileItem>> AppState::scanByType(std::function<bool(const FileItem &)> test,
                                                  ScanProgress progress)
{
    if (!m_api)
        co_return QList<FileItem>();
    const WalkLimits limits{kScanDepth, kScanLimit, m_walkListingsInFlight};
    const WalkMatch match = [test](const FileItem &item, const QString &path) -> std::optional<FileItem> {
        if (item.isDir() || !test(item))
            return std::nullopt;
        return withPath(item, path, false);
    };
    const std::shared_ptr<AlistApi> api = m_api;
    const QString start = m_currentPath;
    const WalkWanted always;
    QList<FileItem> found = co_await walk(api, start, limits, match, progress, always);
    std::reverse(found.begin(), found.end()); // the last file found comes first
    co_return found;
}

QCoro::Task<QList<FileItem>> AppState::walk(std::shared_ptr<AlistApi> api, QString start,
                                            WalkLimits limits, WalkMatch match,
                                            ScanProgress progress, WalkWanted wanted)
{
    // Breadth first, folder by folder in the order they were found. The listings of the folders
    // next in line are fetched ahead, but each folder's entries are taken in that same order, so
    // the results, their order and the limits are those of a walk that lists one at a time.
    int foldersRead = 0;
    QList<FileItem> results;
    QList<QPair<QString, int>> queue;
    qsizetype head = 0;
    qsizetype nextToFetch = 0;
    QSet<QString> visited;
    QSet<QString> fetched;
    std::deque<std::pair<QString, QCoro::Task<FileListResult>>> inFlight;
    const auto stillWanted = [&] {
        return results.size() < limits.results && (!wanted || wanted());
    };
    queue.append({start, 0});
    while (head < queue.size() && stillWanted()) {
        // A folder met again is fetched once: it is walked at its first place in the queue.
        while (nextToFetch < queue.size() && int(inFlight.size()) < limits.inFlight) {
            const QString &folder = queue.at(nextToFetch++).first;
            if (fetched.contains(folder))
                continue;
            fetched.insert(folder);
            inFlight.emplace_back(folder, api->list(folder));
        }
        const QPair<QString, int> next = queue.at(head++);
        const QString folder = next.first;
        const int depth = next.second;
        if (visited.contains(folder))
            continue;
        visited.insert(folder);
        QList<FileItem> entries;
        try {
            // At least one listing is in flight and they are taken in queue order, so a folder's
            // own is the first of them when its turn comes.
            Q_ASSERT(!inFlight.empty() && inFlight.front().first == folder);
            auto task = std::move(inFlight.front().second);
            inFlight.pop_front();
            const FileListResult listing = co_await task;
            for (const QJsonObject &entry : listing.content)
                entries.append(FileItem::fromJson(entry));
        } catch (const std::exception &) {
            continue; // a folder that cannot be listed is skipped
        }
        for (const FileItem &item : entries) {
            const QString path = RemotePaths::child(folder, item.name());
            if (TrashService::isHousekeeping(path))
                continue; // what the user deleted is not found again by a search
            if (auto hit = match(item, path)) {
                results.append(*hit);
                if (results.size() >= limits.results)
                    break;
            }
            if (item.isDir() && depth < limits.depth && !visited.contains(path))
                queue.append({path, depth + 1});
        }
        if (progress)
            progress(++foldersRead, int(results.size()));
    }
    // Listings fetched ahead for nothing are still awaited: none runs on after the walk.
    for (auto &pending : inFlight) {
        try {
            co_await pending.second;
        } catch (const std::exception &) {
        }
    }
    co_return results;
}

QStringList AppState::categories() const
{
    QStringList mounts;
    for (const StorageEntry &storage : m_storages)
        mounts.append(storage.mountPath);
    QStringList tabs;
    for (const QString &quick : kQuickFolders()) {
        if (mounts.contains(quick))
            tabs.append(quick);
    }
    for (const QString &mount : mounts) {
        if (!tabs.contains(mount))
            tabs.append(mount);
    }
    return QStringList{QStringLiteral("/")} + tabs;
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
    pushHistory(m_currentPath);
    fireAndForget(WindowMemoryStore::savePath(m_currentPath));
    co_await refresh();
}
