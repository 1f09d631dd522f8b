#pragma once

#include "models/file_item.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <optional>

/// One page of a folder listing: the entries exactly as received.
struct FileListResult
{
    QList<QJsonObject> content;
    /// What the administrator set for the folder: markdown (or HTML) shown below and above
    /// the listing; "" when nothing.
    QString readme;
    QString header;
    /// The storage's driver ("Local", …); "unknown" where no storage holds the folder (and on
    /// OpenList everywhere); "" when the server did not say.
    QString provider;

    /// Reads the listing's "data" object; an absent or null "content" gives no entries.
    static FileListResult fromJson(const QJsonObject &data);
    /// The entries by name: what a folder holds, for the question whether a name is taken.
    QHash<QString, FileItem> itemsByName() const;
};
