#pragma once

#include "alist_test_server.h"
#include "users.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// Folder metas: the password that guards a folder, and the readme and header its listings carry.
namespace qovtest::detail {

class MetaStore
{
public:
    void set(const MetaSpec &meta);
    /// GetNearestMeta: the meta of the path itself or of its closest ancestor.
    std::optional<MetaSpec> nearest(const QString &absPath) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, MetaSpec> m_metas; ///< by clean path
};

/// CanAccess: a user with bit 1, a path without a password, or a meta that stops above the path
/// pass; otherwise the given password must be the meta's.
bool canAccess(const User &user, const std::optional<MetaSpec> &meta, const QString &absPath, const QString &password);
/// The readme and header of the nearest meta when it applies to absPath, else "".
QString readmeOf(const std::optional<MetaSpec> &meta, const QString &absPath);
QString headerOf(const std::optional<MetaSpec> &meta, const QString &absPath);

} // namespace qovtest::detail
