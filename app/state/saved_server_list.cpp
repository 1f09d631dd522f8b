// The servers signed in to before: kept newest first beside the saved login, offered by the
// login screen, removable there.

#include "logging/crash_log.h"
#include "state/app_state.h"
#include "models/errors.h"

#include <QPointer>

void AppState::loadSavedServers(const std::optional<ServerConfig> &savedLogin)
{
    m_savedServers = m_serverFile.load();
    // The saved login of a version without the list is its first entry.
    if (savedLogin && !savedLogin->baseUrl.isEmpty()
        && std::none_of(m_savedServers.cbegin(), m_savedServers.cend(), [&savedLogin](const ServerConfig &known) {
               return SavedServers::sameAccount(known, *savedLogin);
           })) {
        rememberServer(*savedLogin, !savedLogin->password.isEmpty());
    }
}

void AppState::rememberServer(const ServerConfig &login, bool keepPassword)
{
    m_savedServers = SavedServers::remember(m_savedServers, login, keepPassword);
    try {
        m_serverFile.save(m_savedServers);
    } catch (const std::exception &error) {
        // The list is a convenience: the session goes on, the log says why it was not kept.
        CrashLog::error(QStringLiteral("APP"), errorText(error));
    }
}

QCoro::Task<> AppState::forgetServer(ServerConfig account)
{
    m_savedServers = SavedServers::forget(m_savedServers, account);
    try {
        m_serverFile.save(m_savedServers);
    } catch (const std::exception &error) {
        m_error = errorText(error);
    }
    const QPointer<AppState> self(this);
    // Removed from the list means not signed in to automatically either.
    const std::optional<ServerConfig> saved = co_await m_configStore.load();
    if (!self)
        co_return;
    if (saved && SavedServers::sameAccount(*saved, account))
        co_await m_configStore.clear();
    if (!self)
        co_return;
    if (m_expiredLogin && SavedServers::sameAccount(*m_expiredLogin, account))
        m_expiredLogin.reset();
    notify();
}

QCoro::Task<> AppState::switchServer()
{
    m_choosingServer = true;
    co_await logout();
}
