#include "utils/uri_component.h"

#include <QByteArray>

QString encodeUriComponent(const QString &text)
{
    // QByteArray already keeps letters, digits, "-", ".", "_" and "~". The argument adds ! * ' (
    // ).
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("!*'()"));
}
