#pragma once

#include "storages.h"

#include <QList>
#include <QString>

#include <mutex>

// The search index of the "database" kind: a table of every object's parent and name, read from
// the storages when built and stale after that, searched with SQLite's LIKE.
namespace qovtest::detail {

struct SearchNode
{
    QString parent; ///< server-absolute
    QString name;
    bool isDir = false;
    qint64 size = 0;
};

struct SearchQuery
{
    QString parent; ///< clean, server-absolute
    QString keywords;
    qint64 scope = 0; ///< 0 all, 1 folders, anything else files
    qint64 page = 1;
    qint64 perPage = 1;
};

struct SearchPage
{
    QList<SearchNode> nodes;
    qint64 total = 0; ///< matches on every page
};

class SearchIndex
{
public:
    /// "none" turns search off; any other kind turns it on and reads the storages.
    void setKind(const QString &kind, const StorageMap &storages);
    QString kind() const;
    bool isOff() const;
    /// Drops the table and walks every storage again, like the admin's "build index".
    void rebuild(const StorageMap &storages);
    /// One page of the matches in name order, as db.SearchNode pages them.
    SearchPage search(const SearchQuery &query) const;

private:
    mutable std::mutex m_mutex;
    QString m_kind = QStringLiteral("none");
    QList<SearchNode> m_nodes; ///< in name order, walk order among equal names
};

/// SQLite's LIKE: '%' any run, '_' any one character, ASCII letters in either case.
bool sqlLike(const QString &text, const QString &pattern);

} // namespace qovtest::detail
