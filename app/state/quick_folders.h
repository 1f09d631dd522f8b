#pragma once

#include "models/storage_entry.h"

#include <QList>
#include <QStringList>

/// The tabs above the file list: "全部" ("/") and one per storage, the well-known folders first.
namespace QuickFolders {

/// The folders given a tab before the others when the server mounts them.
QStringList preferred();
/// "/" first, then the mounted preferred folders in their order, then the other mounts.
QStringList tabs(const QList<StorageEntry> &storages);
/// The tab of the storage `path` lies in: the deepest tab holding it, 0 ("全部") outside all.
int tabFor(const QStringList &tabs, const QString &path);

} // namespace QuickFolders
