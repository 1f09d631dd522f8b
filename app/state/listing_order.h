#pragma once

#include "models/file_item.h"
#include "state/enums.h"

#include <QList>
#include <QString>

/// The order and filter of the folder shown: folders first, then by the chosen column (names by
/// code value, no locale collation), filtered by a text in the name. The result is computed once
/// per change of the listing, the text or the order, then kept.
class ListingOrder
{
public:
    SortField field() const { return m_field; }
    SortDir dir() const { return m_dir; }
    /// The column again turns the direction; another column sorts by it, ascending.
    void sortBy(SortField field);
    /// `items` ordered, those whose name does not contain `query` (trimmed, any case) left out.
    const QList<FileItem> &visible(const QList<FileItem> &items, const QString &query) const;

private:
    SortField m_field = SortField::Name;
    SortDir m_dir = SortDir::Asc;
    /// What the kept result was computed from. The lists are held (implicitly shared), so a
    /// changed list always has other data than the one kept here.
    struct Cache
    {
        QList<FileItem> items;
        QString needle;
        SortField field = SortField::Name;
        SortDir dir = SortDir::Asc;
        bool valid = false;
        QList<FileItem> visible;
    };
    mutable Cache m_cache;
};
