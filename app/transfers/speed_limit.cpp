#include "transfers/speed_limit.h"

#include <QCoreApplication>
#include <QStringList>

namespace SpeedLimit {

QList<qint64> presets()
{
    return {0, 256 * kKiB, 512 * kKiB, 1 * kMiB, 2 * kMiB, 5 * kMiB, 10 * kMiB, 20 * kMiB, 50 * kMiB, 100 * kMiB};
}

QString text(qint64 bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        //: A speed limit of none, in the settings' choices
        return QCoreApplication::translate("SpeedLimit", "不限");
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
    //: Beside the total speed of the transfer page; %1: the limits, as "↓5 MB/s ↑1 MB/s"
    return parts.isEmpty() ? QString() : QCoreApplication::translate("SpeedLimit", "限速 %1").arg(parts.join(u' '));
}

} // namespace SpeedLimit
