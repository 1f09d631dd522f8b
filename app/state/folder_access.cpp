// What the server tells of the folder shown: its readme and header, whether it is a virtual
// level, and the passwords that open protected folders.

#include "state/app_state.h"

#include "logging/crash_log.h"
#include "storage/folder_password_store.h"
#include "utils/virtual_level.h"

#include <QPointer>

void AppState::applyKeptPasswords(AlistApi &api) const
{
    const QString account = FolderPasswordStore::accountOf(api.config());
    const QHash<QString, QString> kept = FolderPasswordStore(m_configStore.path()).load(account);
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        api.passwords().set(it.key(), it.value());
}

bool AppState::isVirtualLevel(const QString &path) const
{
    if (!m_api)
        return false;
    VirtualLevel level{m_provider, m_api->facts().alist, std::nullopt};
    if (m_api->isAdmin() && !m_storages.isEmpty()) {
        QStringList mounts;
        for (const StorageEntry &storage : m_storages)
            mounts.append(storage.mountPath);
        level.mountPaths = mounts;
    } else if (path != m_factsPath) {
        return false; // only a folder's own listing says what its provider is
    }
    return level.isVirtual(m_api->abs(path));
}

std::optional<QString> AppState::whyNoNewItems() const
{
    if (isSearchMode() || !isVirtualLevel(m_currentPath))
        return std::nullopt;
    return VirtualLevel::reason();
}

QCoro::Task<> AppState::unlock(QString folder, QString password, bool remember)
{
    if (!m_api)
        co_return;
    const std::shared_ptr<AlistApi> api = m_api;
    api->passwords().set(folder, password);
    const QPointer<AppState> self(this);
    co_await refresh();
    if (!self || m_api != api)
        co_return;
    if (m_lockedFolder == folder) {
        api->passwords().forget(folder); // refused: nothing kept of it
        co_return;
    }
    if (m_error)
        co_return; // not known to be right: the folder could not be read at all
    // Opened with it: kept when the user asked, and a password kept before is let go when not.
    try {
        FolderPasswordStore(m_configStore.path())
            .save(FolderPasswordStore::accountOf(api->config()), folder, remember ? password : QString());
    } catch (const std::exception &error) {
        CrashLog::error(QStringLiteral("APP"), errorText(error));
    }
}
