#pragma once

#include <QString>

/// Remote paths: absolute, joined with "/" (a child of "/" is "/" + name).
namespace RemotePaths {

QString child(const QString &folder, const QString &name);

/// A name that stays one path element wherever it is joined: not empty, not "." or "..", no
/// "/" and no "\".
bool isOneElement(const QString &name);

/// The last element of a path ("/a/b/" → "b"; "/" → "").
QString lastElement(const QString &path);

/// The folder that holds `path` ("/a/b" → "/a"; "/a" → "/"; "/" → "/").
QString parent(const QString &path);

/// A path the user typed or pasted as the server writes it: "/" first, "\" read as "/", empty
/// and "." elements dropped, ".." going up (never above "/"), no "/" at the end.
QString normalized(const QString &typed);

/// True when `path` lies strictly inside `folder` (every path lies inside "/" but "/" itself).
bool isInside(const QString &path, const QString &folder);

/// The name of the client's recycle-bin folder, one at the root of each storage.
inline QString trashFolderName()
{
    return QStringLiteral(".qov-trash");
}

/// True for a recycle-bin folder at whatever depth: listings, searches, scans and walks leave it out.
bool isTrashFolder(const QString &path);

/// A fresh temporary name for a replacing upload of `name`, which goes there before it is
/// renamed over the old file (".name.<random>.qovreplace"), and the test for one (left out of
/// listings like the recycle bin).
QString replacementName(const QString &name);
bool isReplacement(const QString &path);

/// The client's own folders and files on the server (a recycle bin, a replacement under way):
/// listings, searches, scans and walks leave them out.
bool isHousekeeping(const QString &path);

} // namespace RemotePaths
