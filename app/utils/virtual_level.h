#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// Whether a folder is one of the server's virtual levels (its root above the storages, or a
/// folder made only of mount points), where nothing new can be put.
struct VirtualLevel
{
    /// What the server said of the folder's storage in its listing ("unknown": none).
    QString provider;
    /// Whether "unknown" means no storage: on AList. OpenList says it of every folder, and a
    /// server whose version could not be read may be OpenList.
    bool providerTells = false;
    /// The storages' mount paths, server-absolute, when the account may read them (else none).
    std::optional<QStringList> mountPaths = {};

    /// True when no storage holds the folder at the server-absolute `absPath`; false when that
    /// cannot be told.
    bool isVirtual(const QString &absPath) const;

    /// The reason shown on the controls that make new items there.
    static QString reason();
};
