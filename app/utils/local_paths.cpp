/*
 * Resolves the per-user configuration folder, preferring the APPDATA variable over Qt's generic
 * config location, and joins paths with the platform separator.
 */
#include "utils/local_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace LocalPaths {

QChar separator()
{
    return QDir::separator();
}

QString join(const QString &base, const QString &name)
{
    if (base.isEmpty())
        return name;
    // A base ending in "/" is accepted on Windows as well, so Qt-style paths do not get a second
    // separator.
    if (base.endsWith(separator()) || base.endsWith(u'/'))
        return base + name;
    return base + separator() + name;
}

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

QString appDataDir()
{
    const QString appData = env("APPDATA");
    if (!appData.isEmpty())
        return appData;
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString appConfigDir()
{
    return join(appDataDir(), QStringLiteral("qov-client"));
}

} // namespace LocalPaths
