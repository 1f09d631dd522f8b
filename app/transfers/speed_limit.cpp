#include "transfers/speed_limit.h"

#include <QStringList>

namespace SpeedLimit {

QList<qint64> presets()
{
    return {0, 256 * kKiB, 512 * kKiB, 1 * kMiB, 2 * kMiB, 5 * kMiB, 10 * kMiB, 20 * kMiB, 50 * kMiB, 100 * kMiB};
}

QString text(qint64 bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        return QStringLiteral("不限");
    const auto number = [](double value) {
        // Whole numbers without a point; others with one decimal, as the speeds are shown.
        const double rounded = qRound64(value * 10) / 10.0;
        return rounded == qRound64(rounded) ? QString::number(qRound64(rounded)) : QString::number(rounded, 'f', 1);
    };
    if (bytesPerSecond >= kMiB)
        return number(double(bytesPerSecond) / kMiB) + QStringLiteral(" MB/s");
    if (bytesPerSecond >= kKiB)
        return number(double(bytesPerSecond) / kKiB) + QStringLiteral(" KB/s");
    return QString::number(bytesPerSecond) + QStringLiteral(" B/s");
}

QString summary(qint64 downloadLimit, qint64 uploadLimit)
{
    QStringList parts;
    if (downloadLimit > 0)
        parts << QStringLiteral("↓") + text(downloadLimit);
    if (uploadLimit > 0)
        parts << QStringLiteral("↑") + text(uploadLimit);
    return parts.isEmpty() ? QString() : QStringLiteral("限速 ") + parts.join(u' ');
}

} // namespace SpeedLimit
