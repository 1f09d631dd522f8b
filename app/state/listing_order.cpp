/*
 * Sorts and filters a folder listing for display, and keeps the last result so that a repeat call
 * with the same listing data, filter text and order returns it without work. sortBy switches the
 * column or its direction. visible collects matching entries with keys made ahead, stable-sorts
 * them, copies the items out, and records what the result came from.
 */
#include "state/listing_order.h"

#include <algorithm>
#include <vector>

namespace {

int compareText(const QString &a, const QString &b)
{
    // By code value, no locale collation.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

void ListingOrder::sortBy(SortField field)
{
    if (field == m_field) {
        m_dir = m_dir == SortDir::Asc ? SortDir::Desc : SortDir::Asc;
    } else {
        m_field = field;
        m_dir = SortDir::Asc;
    }
}

const QList<FileItem> &ListingOrder::visible(const QList<FileItem> &items, const QString &query) const
{
    // Trimmed and lower-cased once, so " Doc " matches "mydocs.txt" through the lower-cased name.
    const QString needle = query.trimmed().toLower();
    Cache &cache = m_cache;
    // The held copy shares the listing's data: any change to the listing detaches it from the copy.
    if (cache.valid && cache.items.constData() == items.constData() && cache.items.size() == items.size()
        && cache.needle == needle && cache.field == m_field && cache.dir == m_dir)
        return cache.visible;

    // Sort keys are made once per item, not once per comparison.
    struct Entry
    {
        const FileItem *item;
        QString key;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(items.size()));
    for (const FileItem &item : items) {
        QString lower = item.name().toLower();
        if (needle.isEmpty() || lower.contains(needle))
            entries.push_back({&item, m_field == SortField::Name ? std::move(lower) : QString()});
    }
    const SortField field = m_field;
    const bool descending = m_dir == SortDir::Desc;
    // A stable sort keeps the listing's own order among equal items, such as two files of the same
    // size.
    std::stable_sort(entries.begin(), entries.end(), [field, descending](const Entry &x, const Entry &y) {
        const FileItem &a = *x.item;
        const FileItem &b = *y.item;
        // Type sorting mixes folders and files, ordering them only by their type text.
        if (field != SortField::Type && a.isDir() != b.isDir())
            return a.isDir(); // folders first, in either direction
        int order = 0;
        switch (field) {
        case SortField::Name:
            // Keys are lowered names, so "apple" sorts before "Banana" even though "B" has a lower
            // code than "a".
            order = compareText(x.key, y.key);
            break;
        case SortField::Size:
            order = a.size() < b.size() ? -1 : (b.size() < a.size() ? 1 : 0);
            break;
        case SortField::Modified:
            order = compareText(a.modified(), b.modified());
            break;
        case SortField::Type:
            order = compareText(a.type(), b.type());
            break;
        }
        return descending ? order > 0 : order < 0;
    });
    QList<FileItem> shown;
    shown.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries)
        shown.append(*entry.item);

    cache.items = items;
    cache.needle = needle;
    cache.field = m_field;
    cache.dir = m_dir;
    cache.visible = std::move(shown);
    cache.valid = true;
    return cache.visible;
}
