#pragma once

#include <QString>

/// The local folder downloads go to unless the user picks another, computed anew at each use:
/// `configuredDir` (the settings' download folder) when it exists; else USERPROFILE's
/// "Downloads" when it exists, or USERPROFILE itself; without USERPROFILE the system's download
/// folder (never a drive root).
QString defaultSaveDir(const QString &configuredDir = QString());
