#include "net/web_link.h"

#include "models/errors.h"

#include <QCoreApplication>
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
    if (scheme.size() == 1)
        throw AlistApiException(QCoreApplication::translate(
            "WebLink", "服务器给出的文件链接是本机路径，不会打开它（只打开 http 和 https 地址）"));
    if (scheme.isEmpty())
        throw AlistApiException(QCoreApplication::translate(
            "WebLink", "服务器给出的文件链接不是网址，不会打开它（只打开 http 和 https 地址）"));
    //: %1 is the link's scheme, such as "file" or "ftp"
    throw AlistApiException(QCoreApplication::translate(
                                "WebLink", "服务器给出的文件链接是 %1: 链接，不会打开它（只打开 http 和 https 地址）")
                                .arg(scheme));
}

} // namespace WebLink
