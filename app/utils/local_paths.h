#pragma once

#include <QString>

/// Local folders of the user and the one way local paths are joined.
namespace LocalPaths {

/// "\" on Windows, "/" elsewhere.
QChar separator();

/// `base` + separator + `name`, without doubling a separator that `base` already ends with.
QString join(const QString &base, const QString &name);

/// The environment variable's value, or "" when it is unset or empty.
QString env(const char *name);

/// The per-user folder for configuration: APPDATA when set, else the system's config folder.
QString appDataDir();

/// The folder for the application's own files (settings, key): appDataDir() + "qov-client".
QString appConfigDir();

} // namespace LocalPaths
