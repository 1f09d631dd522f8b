#include "state/tree_walk.h"

#include "logging/crash_log.h"
#include "net/alist_api.h"
#include "trash/trash_service.h"
#include "utils/remote_paths.h"

#include <QSet>

#include <deque>

namespace TreeWalk {

QCoro::Task<QList<FileItem>> walk(std::shared_ptr<AlistApi> api, QString start, Limits limits, Match match,
                                  Progress progress, Wanted wanted)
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
        } catch (const std::exception &) { }
    }
    co_return results;
}

QCoro::Task<std::optional<QList<FileItem>>> searchIndex(std::shared_ptr<AlistApi> api, QString start, QString needle,
                                                        int limit)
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
            for (int page = 1; results.size() < limit; ++page) {
                const AlistApi::SearchPage found = co_await api->search(parent, needle, page);
                for (const FileItem &item : found.items) {
                    if (TrashService::isHousekeeping(item.name()) || seen.contains(item.name()))
                        continue; // what the user deleted is not found again by a search
                    seen.insert(item.name());
                    results.append(item);
                    if (results.size() >= limit)
                        break;
                }
                const qint64 asked = qint64(page) * AlistApi::kSearchPageSize;
                if (found.received < AlistApi::kSearchPageSize || asked >= found.total)
                    break;
            }
        }
    } catch (const std::exception &error) {
        // Without an index (or with a broken one) the folders are walked as on any server.
        CrashLog::write(QStringLiteral("SEARCH"),
                        QStringLiteral("服务器索引搜索失败，改为逐个文件夹查找：%1").arg(errorText(error)));
        if (const auto *refusal = dynamic_cast<const AlistApiException *>(&error);
            refusal && refusal->message().contains(QLatin1String("search not available")))
            api->noteNoSearchIndex();
        co_return std::nullopt;
    }
    co_return results;
}

} // namespace TreeWalk
