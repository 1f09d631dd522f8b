/*
 * Builds a storage entry from the mount_path text of a server reply.
 */
#include "models/storage_entry.h"

#include "models/json_read.h"

StorageEntry StorageEntry::fromJson(const QJsonObject &object)
{
    return StorageEntry{JsonRead::text(object, QStringLiteral("mount_path"))};
}
