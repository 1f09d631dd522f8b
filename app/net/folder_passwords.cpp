/*
 * Keeps one session's folder passwords in a hash keyed by folder path, with every lookup and
 * change going through keyOf so that "/a/" and "/a" name one entry; a path's password is found by
 * walking up from it toward "/" until a folder with one turns up.
 */
#include "net/folder_passwords.h"

#include "utils/remote_paths.h"

namespace {

// Client paths are already whole ("/a/b"); only a "/" at the end is dropped. Names keep their
// spaces, which a normalisation for typed paths would trim.
QString keyOf(const QString &path)
{
    QString key = path.isEmpty() ? QStringLiteral("/") : path;
    // The size check keeps a lone "/" whole, so "/a//" becomes "/a" and "/" stays "/".
    while (key.size() > 1 && key.endsWith(u'/'))
        key.chop(1);
    return key;
}

} // namespace

bool FolderPasswords::isRefusal(const QString &serverMessage)
{
    return serverMessage.contains(QLatin1String("password is incorrect"));
}

void FolderPasswords::set(const QString &folder, const QString &password)
{
    m_byFolder.insert(keyOf(folder), password);
}

void FolderPasswords::forget(const QString &folder)
{
    m_byFolder.remove(keyOf(folder));
}

std::optional<QString> FolderPasswords::folderOf(const QString &path) const
{
    if (m_byFolder.isEmpty())
        return std::nullopt;
    QString folder = keyOf(path);
    while (true) {
        if (m_byFolder.contains(folder))
            return folder;
        // "/" is checked before this test, so a password set on the root still guards every path.
        if (folder == u"/")
            return std::nullopt;
        folder = RemotePaths::parent(folder);
    }
}

QString FolderPasswords::forPath(const QString &path) const
{
    const std::optional<QString> folder = folderOf(path);
    return folder ? m_byFolder.value(*folder) : QString();
}

QStringList FolderPasswords::foldersInside(const QString &path) const
{
    const QString folder = keyOf(path);
    QStringList inside;
    for (auto it = m_byFolder.cbegin(); it != m_byFolder.cend(); ++it) {
        if (RemotePaths::isInside(it.key(), folder))
            inside.append(it.key());
    }
    // QHash iteration order is unspecified, so sorting gives callers the same order each time.
    inside.sort();
    return inside;
}
