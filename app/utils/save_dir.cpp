/*
 * Returns the first usable download folder from a fixed order of candidates.
 */
#include "utils/save_dir.h"

#include "utils/local_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString defaultSaveDir(const QString &configuredDir)
{
    // A name that is only whitespace counts as unset. An existing folder is returned as given,
    // untrimmed.
    if (!configuredDir.trimmed().isEmpty() && QFileInfo(configuredDir).isDir())
        return configuredDir;
    const QString profile = LocalPaths::env("USERPROFILE");
    if (!profile.isEmpty()) {
        const QString downloads = LocalPaths::join(profile, QStringLiteral("Downloads"));
        return QFileInfo(downloads).isDir() ? downloads : profile;
    }
    const QString system = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // When Qt knows no download location, the home folder is used. Otherwise the path is given
    // with native separators.
    return system.isEmpty() ? QDir::homePath() : QDir::toNativeSeparators(system);
}
