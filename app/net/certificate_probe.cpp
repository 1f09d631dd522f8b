/*
 * Opens a TLS connection to the URL's host through the proxy chosen for it. It captures the peer
 * certificate's names, validity dates, fingerprint and a user-facing text for each verification
 * error, then aborts. The only thing awaited is a local single-shot timer. The sslErrors,
 * encrypted and errorOccurred handlers restart it with no delay; otherwise it fires at the limit.
 * The facts live in a shared optional that record fills, so the result is none when no certificate
 * was seen before the timer fired.
 */
#include "net/certificate_probe.h"

#include "net/certificate_pin.h"
#include "net/http_wire.h"
#include "net/proxy_route.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace {

QString problemOf(const QSslError &error)
{
    // Several Qt error kinds share one text. Any kind not listed falls through to Qt's own
    // errorString().
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QCoreApplication::translate("CertificateProbe", "这是自签名证书，没有受信任的机构为它担保");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return QCoreApplication::translate("CertificateProbe", "签发它的机构不在本机的信任列表中");
    case QSslError::CertificateExpired:
        //: a problem of the server's certificate, listed in the certificate dialog
        return QCoreApplication::translate("CertificateProbe", "证书已过期");
    case QSslError::CertificateNotYetValid:
        //: a problem of the server's certificate, listed in the certificate dialog
        return QCoreApplication::translate("CertificateProbe", "证书尚未生效");
    case QSslError::HostNameMismatch:
        return QCoreApplication::translate("CertificateProbe", "证书上的名称与服务器地址不符");
    default:
        break;
    }
    return error.errorString();
}

QString names(const QSslCertificate &certificate, bool issuer)
{
    // Common names come first, then organisations, all joined by the translated separator. With
    // common name "a" and organisation "b" the result is "a", separator, "b"; it is empty when
    // neither is present.
    const QStringList common = issuer ? certificate.issuerInfo(QSslCertificate::CommonName)
                                      : certificate.subjectInfo(QSslCertificate::CommonName);
    const QStringList organization = issuer ? certificate.issuerInfo(QSslCertificate::Organization)
                                            : certificate.subjectInfo(QSslCertificate::Organization);
    QStringList parts = common;
    parts += organization;
    //: separator between the names a certificate is issued to or by
    return parts.join(QCoreApplication::translate("CertificateProbe", "，"));
}

} // namespace

namespace CertificateProbe {

QCoro::Task<std::optional<CertificateFacts>> inspect(QUrl url, std::chrono::milliseconds limit)
{
    // Without https or a TLS backend there is nothing to inspect, so no connection is made.
    if (url.scheme() != u"https" || !QSslSocket::supportsSsl())
        co_return std::nullopt;
    auto socket = std::make_unique<QSslSocket>();
    socket->setProxy(ProxyRoute::forUrl(url));
    // Shared so that the copies of record held by the connections write into the same slot the
    // coroutine returns.
    auto facts = std::make_shared<std::optional<CertificateFacts>>();
    // Every way the look can end fires this timer at once; otherwise it fires at the limit.
    QTimer done;
    done.setSingleShot(true);
    // The peer certificate is read when the signal comes. A null certificate leaves the facts as
    // they were.
    const auto record = [facts, raw = socket.get()](const QList<QSslError> &errors) {
        const QSslCertificate certificate = raw->peerCertificate();
        if (certificate.isNull())
            return;
        CertificateFacts seen;
        seen.subject = names(certificate, false);
        seen.issuer = names(certificate, true);
        seen.notBefore = certificate.effectiveDate();
        seen.notAfter = certificate.expiryDate();
        seen.sha256 = CertificatePin::fingerprint(certificate);
        // Different errors that map to the same text are listed once, e.g. a self-signed leaf and
        // a self-signed chain.
        for (const QSslError &error : errors) {
            const QString problem = problemOf(error);
            if (!seen.problems.contains(problem))
                seen.problems << problem;
        }
        *facts = seen;
    };
    // No errors are ignored here, so the handshake goes on to fail and errorOccurred restarts the
    // zero timer again. The timer is the context, so these connections are tied to the coroutine
    // frame that owns it.
    QObject::connect(socket.get(), &QSslSocket::sslErrors, &done, [record, &done](const QList<QSslError> &errors) {
        record(errors);
        done.start(0);
    });
    // A handshake with no errors leaves problems empty, meaning the system trusts the certificate.
    QObject::connect(socket.get(), &QSslSocket::encrypted, &done, [record, &done] {
        record({});
        done.start(0);
    });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &done, [&done] { done.start(0); });
    // Started before connecting, so a host that never answers ends the look at the limit.
    done.start(limit);
    socket->connectToHostEncrypted(url.host(), quint16(httpPort(url)));
    // Awaited through QCoro's timer, not as a signal: timeout() carries a private argument.
    co_await qCoro(&done).waitForTimeout();
    // Disconnected first, so the signals abort() may emit reach no handler once the timer has
    // fired.
    socket->disconnect();
    socket->abort();
    // The unique_ptr deletes the socket as the coroutine returns.
    co_return *facts;
}

} // namespace CertificateProbe
