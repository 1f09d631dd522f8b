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

} // namespace RemotePaths
