/*
 * Computes a certificate's SHA-256 fingerprint as lower-case hex, formats it for display, and
 * compares a peer certificate against a stored pin. The guard overloads hook the sslErrors signal
 * of a socket, a reply or a whole manager, and call ignoreSslErrors only when the peer's
 * fingerprint equals the pin. Otherwise the errors stand and the connection fails as Qt decides.
 * The manager overload asks its callback for the pin each time an error comes, so a pin changed
 * later still applies.
 */
#include "net/certificate_pin.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>

namespace CertificatePin {

QString fingerprint(const QSslCertificate &certificate)
{
    if (certificate.isNull())
        return {};
    // A null certificate gives an empty string. toHex() yields lower case, which is why matches()
    // lowers the pin.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

QString shownFingerprint(const QString &fingerprint)
{
    QStringList pairs;
    // Pairs are taken two characters at a time and a lone trailing character is dropped: "ab12c"
    // gives "AB:12".
    for (qsizetype at = 0; at + 1 < fingerprint.size(); at += 2)
        pairs << fingerprint.mid(at, 2).toUpper();
    return pairs.join(u':');
}

bool matches(const QSslCertificate &peer, const QString &pin)
{
    // Only the bare hex form can match, so a pin in the shown form with colons never does.
    return !pin.isEmpty() && !peer.isNull() && fingerprint(peer) == pin.toLower();
}

void guard(QSslSocket *socket, const QString &pin)
{
    if (!socket || pin.isEmpty())
        return;
    // The socket is the connection's context, so the handler goes away with the socket.
    QObject::connect(socket, &QSslSocket::sslErrors, socket, [socket, pin](const QList<QSslError> &errors) {
        if (matches(socket->peerCertificate(), pin))
            socket->ignoreSslErrors(errors);
    });
}

void guard(QNetworkReply *reply, const QString &pin)
{
    if (!reply || pin.isEmpty())
        return;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, pin](const QList<QSslError> &errors) {
        if (matches(reply->sslConfiguration().peerCertificate(), pin))
            reply->ignoreSslErrors(errors);
    });
}

void guard(QNetworkAccessManager *manager, std::function<QString()> pin)
{
    if (!manager || !pin)
        return;
    QObject::connect(manager, &QNetworkAccessManager::sslErrors, manager,
                     [pin = std::move(pin)](QNetworkReply *reply, const QList<QSslError> &errors) {
                         // The pin is read at error time, not when guard() is called.
                         if (matches(reply->sslConfiguration().peerCertificate(), pin()))
                             reply->ignoreSslErrors(errors);
                     });
}

} // namespace CertificatePin
