/*
 * Installs one application-wide proxy factory built from a ProxySetting, and answers which proxy a
 * raw socket should use for a URL. apply() normalises the setting and replaces Qt's factory.
 * forUrl() asks that same factory through proxyForQuery, so API requests and socket transfers get
 * the same route. Loopback hosts bypass every mode; modeText and modeFromText convert the mode to
 * and from its stored word.
 */
#include "net/proxy_route.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>

namespace {

bool isLoopback(const QString &host)
{
    // Only the name localhost and literal loopback addresses count; a host name is not resolved.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

/// The application's proxy factory: asked by Qt's network manager and by ProxyRoute::forUrl.
class RouteFactory final : public QNetworkProxyFactory
{
public:
    explicit RouteFactory(ProxySetting setting)
        : m_setting(std::move(setting))
    { }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        // Checked before the mode, so even a Manual proxy never carries loopback traffic.
        if (isLoopback(query.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        switch (m_setting.mode) {
        case ProxyMode::None:
            break;
        case ProxyMode::System:
            return systemProxyForQuery(query);
        case ProxyMode::Manual:
            return {QNetworkProxy(m_setting.type, m_setting.host, m_setting.port, m_setting.user, m_setting.password)};
        }
        // Reached by None, which breaks out of the switch.
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    ProxySetting m_setting;
};

} // namespace

namespace ProxyRoute {

void apply(const ProxySetting &setting)
{
    ProxySetting usable = setting;
    // For example Manual with a host but port 0 becomes None, so connections go direct.
    if (usable.mode == ProxyMode::Manual && (usable.host.isEmpty() || usable.port == 0))
        usable.mode = ProxyMode::None; // an incomplete entry is no proxy, not a broken one
    // Any type other than SOCKS5 becomes an HTTP proxy, so a socket can always tunnel through it.
    if (usable.type != QNetworkProxy::Socks5Proxy)
        usable.type = QNetworkProxy::HttpProxy;
    // Qt owns the factory from here on and deletes the one it replaces.
    QNetworkProxyFactory::setApplicationProxyFactory(new RouteFactory(usable));
}

QNetworkProxy forUrl(const QUrl &url)
{
    if (isLoopback(url.host()))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    for (const QNetworkProxy &proxy : proxies) {
        switch (proxy.type()) {
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::Socks5Proxy:
            return proxy;
        case QNetworkProxy::HttpCachingProxy: {
            // The system names it for http; a socket reaches the server through it by CONNECT.
            QNetworkProxy tunnel(proxy);
            tunnel.setType(QNetworkProxy::HttpProxy);
            return tunnel;
        }
        case QNetworkProxy::NoProxy:
            return proxy;
        // Any other type is skipped and the next entry in the list is tried.
        default:
            break;
        }
    }
    // An empty list, or one without a usable type, means a direct connection.
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

QString modeText(ProxyMode mode)
{
    switch (mode) {
    case ProxyMode::None:
        return QStringLiteral("none");
    case ProxyMode::Manual:
        return QStringLiteral("manual");
    case ProxyMode::System:
        break;
    }
    // System is also what any unlisted value maps to, matching modeFromText's default.
    return QStringLiteral("system");
}

ProxyMode modeFromText(const QString &text)
{
    if (text == u"none")
        return ProxyMode::None;
    if (text == u"manual")
        return ProxyMode::Manual;
    return ProxyMode::System;
}

} // namespace ProxyRoute
