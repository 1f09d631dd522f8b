#include "utils/format.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

namespace Format {

QString formatSize(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    static const char *const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int divisions = 0;
    while (value >= 1024 && divisions < 4) {
        value /= 1024;
        ++divisions;
    }
    // The decimals follow the value before rounding: 99.96 KB is written 100.0 KB.
    const int decimals = value < 100 ? 1 : 0;
    return QString::number(value, 'f', decimals) + u' ' + QLatin1String(kUnits[divisions - 1]);
}

QString formatTime(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("-");
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return text;
    // The server's own calendar fields, as sent: a time of day near midnight would otherwise
    // move to another day for users in other zones than the server's.
    const QDate day = parsed.date();
    if (day == QDate::currentDate()) {
        //: A time of today in the file list; %1 is the time as 14:05
        return QCoreApplication::translate("Format", "今天 %1").arg(parsed.time().toString(QStringLiteral("HH:mm")));
    }
    // The day in the language's own order; month names (MMM) come in English.
    //: The date format of the file list (Qt's QDate format letters): "MMM d, yyyy" gives Jan 5, 2025
    return day.toString(QCoreApplication::translate("Format", "yyyy-MM-dd"));
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1).toLower();
}

} // namespace Format
