#pragma once

#include <QDateTime>
#include <QString>

/// The symbol of a recycle-bin row, by the entry's kind and extension.
enum class TrashSymbol { Folder, Image, Movie, Audio, Archive, Document, File };

/// "刚刚删除", "5 分钟前删除", "3 小时前删除", "12 天前删除", from 30 days on the local date
/// "2024-03-02 删除".
QString trashAgeText(const QDateTime &deletedAt, const QDateTime &now);
/// A folder's symbol for folders; for files by the text after the last "." (the whole name
/// when there is none), in lower case.
TrashSymbol trashSymbolFor(const QString &name, bool isDir);
