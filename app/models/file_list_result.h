#pragma once

#include "models/file_item.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

/// One page of a folder listing: the entries exactly as received.
struct FileListResult
{
    QList<QJsonObject> content;

    /// Reads the listing's "data" object; an absent or null "content" gives no entries.
    static FileListResult fromJson(const QJsonObject &data);
    /// The entries by name: what a folder holds, for the question whether a name is taken.
    QHash<QString, FileItem> itemsByName() const;
};
