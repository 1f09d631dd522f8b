/*
 * Splits pasted text into lines and keeps each non-blank trimmed line once as a link. It stops at
 * the first line that is not a link and returns a message naming that line; text with no links at
 * all also gets a message.
 */
#include "utils/offline_links.h"

#include <QCoreApplication>
#include <QUrl>

namespace OfflineLinks {

namespace {

bool isLink(const QString &line)
{
    if (line.startsWith(QLatin1String("magnet:?"), Qt::CaseInsensitive))
        return line.size() > 8;
    const QUrl url(line, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https" || scheme == u"ftp");
}

} // namespace

Parsed parse(const QString &text)
{
    Parsed parsed;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        if (!isLink(line)) {
            // Long lines are cut to 57 characters plus an ellipsis.
            const QString shown = line.size() > 60 ? line.left(57) + QStringLiteral("…") : line;
            //: %1: the line's number; %2: the start of the line
            parsed.problem =
                QCoreApplication::translate("OfflineLinks", "第 %1 行不是下载链接：%2").arg(i + 1).arg(shown);
            // Links read before the failing line remain in urls.
            return parsed;
        }
        if (!parsed.urls.contains(line))
            parsed.urls << line;
    }
    if (parsed.urls.isEmpty())
        parsed.problem = QCoreApplication::translate("OfflineLinks", "请输入至少一个下载链接");
    return parsed;
}

} // namespace OfflineLinks
