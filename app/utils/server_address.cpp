#include "utils/server_address.h"

#include <QUrl>

namespace ServerAddress {

std::optional<QString> fromArgument(const QString &argument)
{
    const QString text = argument.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    // A password on the command line is readable by every process of the machine: not taken.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QString address = url.toString(QUrl::FullyEncoded);
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

} // namespace ServerAddress
