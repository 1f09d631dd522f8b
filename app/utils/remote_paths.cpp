/*
 * Helpers for server paths held as "/"-separated strings: joining a name onto a folder, taking a
 * path's last element or its parent, cleaning a typed path, and testing whether one path lies
 * inside another. The housekeeping tests build on lastElement, so a recycle bin or a replacement
 * upload is recognised by its last element alone, at any depth. Replacement names carry a random
 * 64-bit hex part, so two uploads of the same name get different temporary files.
 */
#include "utils/remote_paths.h"

#include <QRandomGenerator>
#include <QStringList>

namespace RemotePaths {

QString child(const QString &folder, const QString &name)
{
    // An empty folder counts as the root, so both "" and "/" give "/name", while "/a" gives
    // "/a/name".
    return folder == u"/" || folder.isEmpty() ? u'/' + name : folder + u'/' + name;
}

bool isOneElement(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\');
}

QString lastElement(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

QString parent(const QString &path)
{
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    // Always returns a path that starts with "/"; with one element or none left, the result is
    // "/".
    return u'/' + parts.join(u'/');
}

// Example: " \a\..\..\b\.\c/ " becomes "/a/../../b/./c/", then keeps "a", drops it, ignores the
// second "..", and keeps "b" and "c", giving "/b/c".
QString normalized(const QString &typed)
{
    QString text = typed.trimmed();
    text.replace(u'\\', u'/');
    QStringList kept;
    for (const QString &element : text.split(u'/', Qt::SkipEmptyParts)) {
        if (element == u".")
            continue;
        if (element == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(element);
    }
    return u'/' + kept.join(u'/');
}

bool isInside(const QString &path, const QString &folder)
{
    if (path == folder || path.isEmpty())
        return false;
    if (folder == u"/" || folder.isEmpty())
        return path.startsWith(u'/');
    // The index is in range because `path` starts with `folder` and differs from it, so it is
    // longer. Checking for "/" keeps "/ab" from counting as inside "/a".
    return path.startsWith(folder) && path.at(folder.size()) == u'/';
}

bool isTrashFolder(const QString &path)
{
    return lastElement(path) == trashFolderName();
}

QString replacementName(const QString &name)
{
    return QStringLiteral(".%1.%2.qovreplace").arg(name, QString::number(QRandomGenerator::global()->generate64(), 16));
}

bool isReplacement(const QString &path)
{
    const QString name = lastElement(path);
    // Only the leading dot and the suffix are checked, not the random middle part.
    return name.startsWith(u'.') && name.endsWith(QStringLiteral(".qovreplace"));
}

bool isHousekeeping(const QString &path)
{
    return isTrashFolder(path) || isReplacement(path);
}

} // namespace RemotePaths
