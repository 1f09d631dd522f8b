#pragma once

#include <QNetworkProxy>
#include <QString>
#include <QUrl>

/// How connections reach servers: directly, the system's proxy (on Linux the environment's
/// http_proxy / https_proxy / no_proxy, on Windows the system settings), or a proxy the user
/// entered.
enum class ProxyMode { None, System, Manual };

struct ProxySetting
{
    ProxyMode mode = ProxyMode::System;
    QNetworkProxy::ProxyType type = QNetworkProxy::HttpProxy; ///< Manual: HttpProxy or Socks5Proxy
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
};

/// One route for all traffic: Qt's network manager (the API) and the transfers' own sockets ask
/// the same question, with the request's own address, and get the same proxy.
namespace ProxyRoute {

/// Makes `setting` the route of every new connection from now on. Loopback always goes direct.
void apply(const ProxySetting &setting);

/// The proxy for a connection to `url`: none for loopback, else what the route says for the
/// URL itself (an https address gets the https proxy), as a proxy a socket can tunnel through
/// (HTTP CONNECT or SOCKS5); none when the route names no such proxy.
QNetworkProxy forUrl(const QUrl &url);

/// "manual"/"none"/"system" as stored, and back; anything else is System.
QString modeText(ProxyMode mode);
ProxyMode modeFromText(const QString &text);

} // namespace ProxyRoute
