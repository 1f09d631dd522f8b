#include "net/web_link.h"

#include "models/errors.h"

#include <QUrl>

namespace WebLink {

bool isWeb(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString checked(const QString &link)
{
    if (isWeb(link))
        return link;
    const QString scheme = QUrl(link).scheme();
    // "C:\…" reads as the scheme "c": a path on some Windows machine.
    const QString what = scheme.size() == 1 ? QStringLiteral("是本机路径")
                       : scheme.isEmpty()   ? QStringLiteral("不是网址")
                                            : QStringLiteral("是 %1: 链接").arg(scheme);
    throw AlistApiException(
        QStringLiteral("服务器给出的文件链接%1，不会打开它（只打开 http 和 https 地址）").arg(what));
}

} // namespace WebLink
