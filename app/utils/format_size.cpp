/*
 * Writes a byte count in B below 1024; otherwise it divides by 1024 up to four times, giving KB
 * through TB.
 */
#include "utils/format_size.h"

#include <cmath>

QString formatSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    static const char *const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int divisions = 0;
    // After four divisions the loop stops whatever the size, so 2048 TB is written "2048 TB".
    while (value >= 1024 && divisions < 4) {
        value /= 1024;
        ++divisions;
    }
    // The decimal is decided before rounding: 99.96 KB stays "100.0 KB".
    const int decimals = value < 100 ? 1 : 0;
    const double scale = decimals ? 10.0 : 1.0;
    const double rounded = std::round(value * scale) / scale;
    return QString::number(rounded, 'f', decimals) + u' ' + QLatin1String(kUnits[divisions - 1]);
}
