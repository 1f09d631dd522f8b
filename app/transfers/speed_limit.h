#pragma once

#include <QList>
#include <QString>

/// The speed limits offered in the settings, and how a limit reads.
namespace SpeedLimit {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * 1024;

/// The choices of "下载限速" and "上传限速", bytes per second; 0 is "不限".
QList<qint64> presets();
/// "不限", "512 KB/s", "5 MB/s", "1.5 MB/s".
QString text(qint64 bytesPerSecond);
/// What the transfer page shows beside the total speed: "限速 ↓5 MB/s ↑1 MB/s", "" for none.
QString summary(qint64 downloadLimit, qint64 uploadLimit);

} // namespace SpeedLimit
