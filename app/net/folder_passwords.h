#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

/// The folder passwords of one session, by folder (client paths). A path is sent the password
/// of its nearest folder that has one, since the server lets a password guard every folder
/// below the one it is set on.
class FolderPasswords
{
public:
    /// The server's refusal of a folder password, missing or wrong.
    static bool isRefusal(const QString &serverMessage);

    void set(const QString &folder, const QString &password);
    void forget(const QString &folder);
    /// The password of the nearest folder at or above `path`; "" when none is known.
    QString forPath(const QString &path) const;
    /// The nearest folder at or above `path` that has a password.
    std::optional<QString> folderOf(const QString &path) const;
    bool isEmpty() const { return m_byFolder.isEmpty(); }
    /// The folders strictly inside `path` that have a password, in a stable order.
    QStringList foldersInside(const QString &path) const;

private:
    QHash<QString, QString> m_byFolder;
};
