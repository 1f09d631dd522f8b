#pragma once

#include <QString>

/// Byte counts for the file views: "1023 B", "1.5 KB", "100 KB", "1.0 MB", up to "TB".
QString formatSize(qint64 bytes);
