/*
 * Parses a listing's data object into its three text fields and the raw entry objects. Only the
 * shape is checked here: content must be an array of objects. itemsByName() later turns each entry
 * into a FileItem, and that step checks each key's kind.
 */
#include "models/file_list_result.h"

#include "models/errors.h"
#include "models/json_read.h"

FileListResult FileListResult::fromJson(const QJsonObject &data)
{
    FileListResult result;
    result.readme = JsonRead::text(data, QStringLiteral("readme"));
    result.header = JsonRead::text(data, QStringLiteral("header"));
    result.provider = JsonRead::text(data, QStringLiteral("provider"));
    const QJsonValue content = data.value(QStringLiteral("content"));
    if (content.isUndefined() || content.isNull())
        return result;
    if (!content.isArray())
        throw FormatError(QStringLiteral("\"content\" should be an array"));
    const QJsonArray entries = content.toArray();
    result.content.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            throw FormatError(QStringLiteral("a listing entry should be an object"));
        result.content.append(entry.toObject());
    }
    return result;
}

QHash<QString, FileItem> FileListResult::itemsByName() const
{
    QHash<QString, FileItem> items;
    items.reserve(content.size());
    for (const QJsonObject &entry : content) {
        FileItem item = FileItem::fromJson(entry);
        const QString name = item.name();
        // Entries sharing a name overwrite each other, so the last one wins. An entry with a key
        // of the wrong kind throws FormatError here, not in fromJson().
        items.insert(name, std::move(item));
    }
    return items;
}
