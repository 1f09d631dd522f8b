#pragma once

#include "models/server_config.h"

#include <QCoroTask>
#include <QString>

#include <optional>

/// The file that holds the saved login; the password is stored protected for the current user.
class ConfigStore final
{
public:
    explicit ConfigStore(QString path = defaultPath());

    /// HOME (else USERPROFILE, else ".") joined with ".qov_client_config.json".
    static QString defaultPath();

    const QString &path() const { return m_path; }

    /// The saved login, or none for any problem (missing, unreadable, damaged, unprotectable).
    QCoro::Task<std::optional<ServerConfig>> load() const;
    /// Replaces the file atomically, readable by the user alone; throws QovError on failure.
    QCoro::Task<> save(ServerConfig config) const;
    /// Deletes the file; failures are ignored.
    QCoro::Task<> clear() const;

    /// The text stored in "password" for `password`, and back (none when it cannot be read).
    static QString protectPassword(const QString &password);
    static std::optional<QString> unprotectPassword(const QString &stored);

private:
    QString m_path;
};
