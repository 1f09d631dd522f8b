#pragma once

#include <QJsonObject>
#include <QString>

/// One storage (mount point) of the server.
struct StorageEntry
{
    QString mountPath; ///< "" when the reply had none

    static StorageEntry fromJson(const QJsonObject &object);
};
