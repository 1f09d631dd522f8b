/*
 * Builds and queries an in-memory table of every object's parent folder and name. rebuild walks
 * the storages depth first from the root, orders the nodes by the UTF-8 bytes of their names, and
 * swaps the result in under the mutex. search filters that list by scope, by parent folder and by
 * LIKE patterns made from the keywords, and cuts out one page. setKind rebuilds for any kind other
 * than "none".
 */
#include "search_index.h"

#include "virtual_fs.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <vector>

namespace qovtest::detail {

namespace {

// The setting max_index_depth: folders deeper than this are not listed.
constexpr int kMaxIndexDepth = 20;

// fs.WalkFS from the root: every object but the root itself, depth first, in listing order.
void walk(const StorageMap &storages, const QString &dir, int depth, QList<SearchNode> &nodes)
{
    // depth counts the folder levels still allowed. The root call with 20 lists 20 levels; a
    // folder reached with depth 0 is recorded as a node, but its contents are not listed.
    if (depth == 0)
        return;
    const auto listed = listObjs(storages, dir);
    // A folder that cannot be listed adds nothing and ends that branch quietly.
    if (!listed.value)
        return;
    for (const Obj &obj : *listed.value) {
        nodes.append({dir, obj.entry.name, obj.entry.isDir, obj.entry.size});
        if (obj.entry.isDir)
            walk(storages, obj.absPath, depth - 1, nodes);
    }
}

char32_t foldAscii(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// Matches pattern[p..] against text[t..] and succeeds only when both end together. A '%' tries
// every start from t up to the end of the text, the empty run included; a run of '%' counts as
// one, and a trailing '%' accepts the rest at once. For example, "Abc" against "a%c": 'a' matches
// 'A', then '%' fails from position 1 at 'b' and succeeds from position 2, ending at 3, which is
// the text's size.
bool likeAt(const QList<uint> &text, qsizetype t, const QList<uint> &pattern, qsizetype p)
{
    for (; p < pattern.size(); ++p, ++t) {
        const char32_t want = pattern.at(p);
        if (want == U'%') {
            while (p + 1 < pattern.size() && pattern.at(p + 1) == U'%')
                ++p;
            if (p + 1 == pattern.size())
                return true;
            for (qsizetype from = t; from <= text.size(); ++from) {
                if (likeAt(text, from, pattern, p + 1))
                    return true;
            }
            return false;
        }
        if (t >= text.size())
            return false;
        // Only ASCII letters fold, so 'É' and 'é' stay different. '_' takes one code point, since
        // both strings are UCS-4.
        if (want != U'_' && foldAscii(want) != foldAscii(text.at(t)))
            return false;
    }
    return t == text.size();
}

bool inParent(const SearchNode &node, const QString &parent)
{
    if (parent == QLatin1String("/"))
        return true;
    // The parent text is used as a LIKE pattern itself. A node matches when its parent equals the
    // query parent or lies anywhere below it.
    return sqlLike(node.parent, parent + QStringLiteral("/%")) || node.parent == parent;
}

} // namespace

bool sqlLike(const QString &text, const QString &pattern)
{
    return likeAt(text.toUcs4(), 0, pattern.toUcs4(), 0);
}

void SearchIndex::setKind(const QString &kind, const StorageMap &storages)
{
    {
        std::lock_guard lock(m_mutex);
        m_kind = kind;
    }
    if (kind != QLatin1String("none"))
        rebuild(storages);
}

QString SearchIndex::kind() const
{
    std::lock_guard lock(m_mutex);
    return m_kind;
}

bool SearchIndex::isOff() const
{
    return kind() == QLatin1String("none");
}

void SearchIndex::rebuild(const StorageMap &storages)
{
    QList<SearchNode> walked;
    walk(storages, QStringLiteral("/"), kMaxIndexDepth, walked);
    // ORDER BY name: SQLite compares the UTF-8 bytes.
    std::vector<std::pair<QByteArray, qsizetype>> order;
    order.reserve(size_t(walked.size()));
    for (qsizetype i = 0; i < walked.size(); ++i)
        order.emplace_back(walked.at(i).name.toUtf8(), i);
    // The sort is stable, so equal names keep their walk order. Byte order puts "B" before "a".
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<SearchNode> nodes;
    nodes.reserve(walked.size());
    for (const auto &[name, index] : order)
        nodes.append(walked.at(index));
    std::lock_guard lock(m_mutex);
    m_nodes = std::move(nodes);
}

SearchPage SearchIndex::search(const SearchQuery &query) const
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList patterns;
    // Each keyword becomes a "%keyword%" pattern and a node must match every pattern. With no
    // keywords, all_of over an empty list accepts every node.
    for (const QString &keyword : query.keywords.split(space, Qt::SkipEmptyParts))
        patterns.append(QLatin1Char('%') + keyword + QLatin1Char('%'));

    SearchPage page;
    const qint64 skipped = query.page - 1;
    // first is the number of matches to skip, (page - 1) * perPage, held at the largest qint64
    // when the product would overflow. perPage divides here, so it must not be zero. For example,
    // page 3 with 10 per page skips 20 and keeps matches 20 to 29.
    const qint64 first = skipped > std::numeric_limits<qint64>::max() / query.perPage
                           ? std::numeric_limits<qint64>::max()
                           : skipped * query.perPage;
    std::lock_guard lock(m_mutex);
    for (const SearchNode &node : m_nodes) {
        if (query.scope != 0 && node.isDir != (query.scope == 1))
            continue;
        if (!inParent(node, query.parent))
            continue;
        const bool matches = std::all_of(patterns.cbegin(), patterns.cend(),
                                         [&](const QString &pattern) { return sqlLike(node.name, pattern); });
        if (!matches)
            continue;
        // total counts every match, and only the matches inside the window go onto the page.
        if (page.total >= first && page.total - first < query.perPage)
            page.nodes.append(node);
        ++page.total;
    }
    return page;
}

} // namespace qovtest::detail
