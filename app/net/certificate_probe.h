#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QSslCertificate>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

/// What a server's certificate says and what is wrong with it, for the user to look at.
struct CertificateFacts
{
    QString subject;
    QString issuer;
    QDateTime notBefore;
    QDateTime notAfter;
    QString sha256; ///< CertificatePin::fingerprint
    QStringList problems; ///< in the user's words; empty when the system trusts it
};

namespace CertificateProbe {

/// Opens a TLS connection to `url`'s server (by the same route as every connection), reads its
/// certificate and the checks it fails, and closes again. None when no certificate came (not
/// https, no answer within `limit`).
QCoro::Task<std::optional<CertificateFacts>> inspect(QUrl url,
                                                     std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace CertificateProbe
