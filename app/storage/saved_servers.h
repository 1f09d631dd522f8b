#pragma once

#include "models/server_config.h"

#include <QList>
#include <QString>

/// The servers and accounts that signed in successfully, newest first, in a file beside the
/// saved login: address, user name, the trusted certificate, and the password (sealed for the
/// current user, as the saved login's) only for those the user asked to remember it.
class SavedServers final
{
public:
    /// More are not kept: the oldest goes.
    static constexpr int kLimit = 20;

    /// The file next to the saved login at `configPath`.
    explicit SavedServers(const QString &configPath);

    /// The list as kept; empty for a missing or damaged file. An entry whose password cannot be
    /// unsealed (another user's, another machine's) keeps its address without the password.
    QList<ServerConfig> load() const;
    /// Replaces the file atomically, readable by the user alone; throws QovError on failure.
    void save(const QList<ServerConfig> &servers) const;

    /// Whether both name the same account: the same address and user name.
    static bool sameAccount(const ServerConfig &a, const ServerConfig &b);
    /// `login` first, any earlier entry of its account taken out; its password kept only when
    /// `keepPassword` (an earlier one of the same account is let go otherwise).
    static QList<ServerConfig> remember(QList<ServerConfig> servers, ServerConfig login, bool keepPassword);
    /// `servers` without the entry of `account`'s account.
    static QList<ServerConfig> forget(QList<ServerConfig> servers, const ServerConfig &account);

    const QString &path() const { return m_path; }

private:
    QString m_path;
};
