/*
 * Stores folder metas keyed by cleaned path under a mutex, and finds for any path the meta of that
 * path or of its nearest ancestor. The free functions use that meta to decide whether a password
 * is needed and whether the readme and header apply.
 */
#include "metas.h"

#include "storages.h"

namespace qovtest::detail {

void MetaStore::set(const MetaSpec &meta)
{
    MetaSpec stored = meta;
    stored.path = cleanPath(meta.path);
    std::lock_guard lock(m_mutex);
    m_metas.insert(stored.path, stored);
}

std::optional<MetaSpec> MetaStore::nearest(const QString &absPath) const
{
    std::lock_guard lock(m_mutex);
    // /a/b checks /a/b, then /a, then /; a meta on "/" is found before nullopt is returned.
    for (QString path = cleanPath(absPath);; path = parentPath(path)) {
        if (const auto found = m_metas.constFind(path); found != m_metas.cend())
            return *found;
        if (path == QLatin1String("/"))
            return std::nullopt;
    }
}

bool canAccess(const User &user, const std::optional<MetaSpec> &meta, const QString &absPath, const QString &password)
{
    if (user.can(perm::kAccessWithoutPassword))
        return true;
    if (!meta || meta->password.isEmpty())
        return true;
    if (meta->path != absPath && !meta->passwordSub)
        return true;
    return meta->password == password;
}

QString readmeOf(const std::optional<MetaSpec> &meta, const QString &absPath)
{
    return meta && (meta->path == absPath || meta->readmeSub) ? meta->readme : QString();
}

QString headerOf(const std::optional<MetaSpec> &meta, const QString &absPath)
{
    return meta && (meta->path == absPath || meta->headerSub) ? meta->header : QString();
}

} // namespace qovtest::detail
