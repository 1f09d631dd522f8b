/*
 * Turns a Qt network-reply or socket error code into a translated sentence for the user, under the
 * "TransportWords" translation context. The reply overload holds the sentences. The socket
 * overload maps each socket error it knows onto the matching reply error and reuses that sentence,
 * so both kinds of failure read alike. Codes that neither switch names fall through to one generic
 * sentence.
 */
#include "net/transport_words.h"

#include <QCoreApplication>

namespace TransportWords {

QString of(QNetworkReply::NetworkError code)
{
    // Codes the user would treat the same way share one sentence by falling through to a single
    // return.
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        return QCoreApplication::translate("TransportWords", "无法连接服务器：连接被拒绝（服务没有运行，或端口不对）");
    case QNetworkReply::RemoteHostClosedError:
        return QCoreApplication::translate("TransportWords", "服务器中途断开了连接");
    case QNetworkReply::HostNotFoundError:
        return QCoreApplication::translate("TransportWords", "找不到服务器（地址无法解析）");
    case QNetworkReply::TimeoutError:
        return QCoreApplication::translate("TransportWords", "连接服务器超时");
    case QNetworkReply::OperationCanceledError:
        return QCoreApplication::translate("TransportWords", "连接已中断");
    case QNetworkReply::SslHandshakeFailedError:
        return QCoreApplication::translate("TransportWords", "安全连接（TLS）失败：服务器的证书不受信任或无效");
    // Session failures and refused background requests read as a temporary outage, the same as
    // TemporaryNetworkFailureError.
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QCoreApplication::translate("TransportWords", "网络暂时不可用");
    case QNetworkReply::TooManyRedirectsError:
        return QCoreApplication::translate("TransportWords", "跳转次数过多（可能是跳转循环）");
    case QNetworkReply::InsecureRedirectError:
        return QCoreApplication::translate("TransportWords", "服务器从安全连接跳转到了不安全的地址");
    // Every proxy failure except authentication shares one sentence; authentication gets its own
    // below.
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return QCoreApplication::translate("TransportWords", "无法通过网络代理连接服务器");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QCoreApplication::translate("TransportWords", "网络代理要求登录");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QCoreApplication::translate("TransportWords", "服务器的回答不是有效的 HTTP");
    // Anything not listed, such as NoError or HTTP content errors like ContentNotFoundError,
    // breaks out to the generic sentence at the end.
    default:
        break;
    }
    return QCoreApplication::translate("TransportWords", "网络错误");
}

QString of(QAbstractSocket::SocketError code)
{
    switch (code) {
    case QAbstractSocket::ConnectionRefusedError:
        return of(QNetworkReply::ConnectionRefusedError);
    case QAbstractSocket::RemoteHostClosedError:
        return of(QNetworkReply::RemoteHostClosedError);
    case QAbstractSocket::HostNotFoundError:
        return of(QNetworkReply::HostNotFoundError);
    case QAbstractSocket::SocketTimeoutError:
        return of(QNetworkReply::TimeoutError);
    // All three SSL socket errors reuse the reply's handshake sentence.
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return of(QNetworkReply::SslHandshakeFailedError);
    // NetworkError is the only socket code with its own sentence rather than a reply code's.
    case QAbstractSocket::NetworkError:
        return QCoreApplication::translate("TransportWords", "网络连接中断");
    // ProxyProtocolError is grouped with the connection failures, so it reads like
    // ProxyConnectionRefusedError.
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
        return of(QNetworkReply::ProxyConnectionRefusedError);
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return of(QNetworkReply::ProxyAuthenticationRequiredError);
    default:
        break;
    }
    return QCoreApplication::translate("TransportWords", "网络错误");
}

} // namespace TransportWords
