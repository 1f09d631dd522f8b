#pragma once

#include <QNetworkRequest>
#include <QSslCertificate>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QSslSocket;

/// A server's own certificate the user looked at and chose to trust: from then on exactly that
/// certificate (by its SHA-256 fingerprint) is accepted for that server, by the API and the
/// transfers alike; any other certificate is checked as always. Nothing else about TLS changes.
namespace CertificatePin {

/// Carries the pin on a request to the transfers' own connections.
constexpr auto kAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 18);

/// The SHA-256 of the certificate's DER form, lower-case hex without separators.
QString fingerprint(const QSslCertificate &certificate);
/// "AB:CD:…" for showing.
QString shownFingerprint(const QString &fingerprint);
/// Whether `peer` is exactly the certificate pinned (an empty pin matches nothing).
bool matches(const QSslCertificate &peer, const QString &pin);

/// Lets the socket's or the reply's certificate errors pass when, and only when, the peer's
/// certificate is the pinned one. Nothing happens for an empty pin.
void guard(QSslSocket *socket, const QString &pin);
void guard(QNetworkReply *reply, const QString &pin);
/// The same for every reply of a manager that pictures and previews share: `pin` names the
/// signed-in server's pin when a certificate error is met (empty when nothing is trusted).
void guard(QNetworkAccessManager *manager, std::function<QString()> pin);

} // namespace CertificatePin
