#pragma once

#include "models/server_config.h"

#include <QHash>
#include <QString>

/// The folder passwords the user asked to keep, per server and account, in a file beside the
/// saved login and protected the same way (readable by the user alone, each password sealed
/// for the current user).
class FolderPasswordStore final
{
public:
    /// The account the passwords of `login` are kept under: server and user name, as the
    /// recycle bin's index names it.
    static QString accountOf(const ServerConfig &login);

    /// The file next to the saved login at `configPath`.
    explicit FolderPasswordStore(const QString &configPath);

    /// The kept passwords of one account by folder; none for any problem with the file.
    QHash<QString, QString> load(const QString &account) const;
    /// Keeps (or, with an empty password, forgets) the password of `folder`; throws QovError
    /// when the file cannot be written.
    void save(const QString &account, const QString &folder, const QString &password) const;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};
