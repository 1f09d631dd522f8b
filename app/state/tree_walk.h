#pragma once

#include "models/file_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AlistApi;

/// The client's own search below a folder: the server's index where it keeps one, else a
/// breadth-first walk of the listings. Neither finds the recycle bin's housekeeping.
namespace TreeWalk {

struct Limits
{
    int depth; ///< folder levels below the start that are listed
    int results; ///< the walk ends with this many
    int inFlight; ///< listings fetched ahead of the one read
};
/// What the walk keeps of an entry at `path` (its full path); none to pass it over.
using Match = std::function<std::optional<FileItem>(const FileItem &item, const QString &path)>;
/// Folders listed and files found so far, reported after each folder the walk lists.
using Progress = std::function<void(int foldersRead, int filesFound)>;
/// False once the walk's results are of no use any more (a newer search began).
using Wanted = std::function<bool()>;

/// Walks folder by folder in the order they were found; a folder that cannot be listed is
/// skipped. The results, their order and the limits are those of a walk that lists one folder at
/// a time, however many listings are fetched ahead.
QCoro::Task<QList<FileItem>> walk(std::shared_ptr<AlistApi> api, QString start, Limits limits, Match match,
                                  Progress progress, Wanted wanted);

/// The server's index search for `needle` below `start` (and below every folder inside it whose
/// password the user gave), at most `limit` results; none when the server keeps no index or the
/// search fails (logged; the caller walks instead).
QCoro::Task<std::optional<QList<FileItem>>> searchIndex(std::shared_ptr<AlistApi> api, QString start, QString needle,
                                                        int limit);

} // namespace TreeWalk
