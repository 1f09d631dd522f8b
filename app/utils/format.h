#pragma once

#include <QString>

/// Display texts of the file views: byte counts, modification times, extensions.
namespace Format {

/// "1023 B", "1.5 KB", "100 KB", "1024 TB": one decimal below 100, none above.
QString formatSize(qint64 bytes);
/// "-" for nothing, "今天 HH:mm" for today, else "yyyy-MM-dd"; a text that is no date stays as it is.
QString formatTime(const QString &text);
/// The lower-cased text after the last ".", empty for "name", ".hidden" and "name.".
QString extensionOf(const QString &name);

} // namespace Format

using Format::extensionOf;
using Format::formatSize;
using Format::formatTime;
