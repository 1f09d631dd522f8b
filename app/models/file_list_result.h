#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

/// One page of a folder listing: the entries exactly as received.
struct FileListResult
{
    QList<QJsonObject> content;

    /// Reads the listing's "data" object; an absent or null "content" gives no entries.
    static FileListResult fromJson(const QJsonObject &data);
};
