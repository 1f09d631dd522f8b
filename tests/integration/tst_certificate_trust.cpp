// A NAS's own certificate, trusted after the user looked at it: exactly that certificate is
// accepted for that server by the API and the transfers alike; another one is refused again.

#include "api_fixture.h"
#include "coro_test.h"
#include "session_home.h"
#include "tls_front.h"

#include "net/cancel_token.h"
#include "net/certificate_pin.h"
#include "net/certificate_probe.h"
#include "net/direct_reply.h"

#include <QtTest>

using namespace qovtest;

namespace {

/// Whether `error` is a failed connection (a refused certificate ends the handshake).
bool refusedConnection(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const TransportError &) {
        return true;
    } catch (...) { }
    return false;
}

} // namespace

class TstCertificateTrust : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_local;

private slots:
    // The look shows the certificate and what the system holds against it.
    void theProbeShowsTheCertificate()
    {
        ApiFixture fixture;
        TlsFront tls(fixture.server.port());
        QVERIFY(tls.ok());
        const auto facts = QCoro::waitFor(CertificateProbe::inspect(QUrl(tls.url())));
        QVERIFY(facts);
        QCOMPARE(facts->sha256, CertificatePin::fingerprint(tls.certificate()));
        QCOMPARE(facts->subject, QStringLiteral("127.0.0.1"));
        QVERIFY2(facts->problems.contains(QStringLiteral("这是自签名证书，没有受信任的机构为它担保")),
                 qPrintable(facts->problems.join(u'|')));
        QVERIFY(facts->notAfter > QDateTime::currentDateTimeUtc());
        QCOMPARE(CertificatePin::shownFingerprint(QStringLiteral("ab01")), QStringLiteral("AB:01"));
        // No certificate: not https, or nobody there.
        QVERIFY(!QCoro::waitFor(CertificateProbe::inspect(QUrl(fixture.server.url()))));
    }

    // Pinned: sign-in, listing, downloads on the transfers' own connections and uploads both
    // ways arrive whole; unpinned, a wrong pin or another certificate: refused everywhere.
    void exactlyThePinnedCertificateIsAccepted()
    {
        ApiFixture fixture;
        TlsFront tls(fixture.server.port());
        QVERIFY(tls.ok());
        const QByteArray large = pattern(3'000'017);
        const QByteArray small = pattern(70'000);
        fixture.write(QStringLiteral("/files/large.bin"), large);
        const QString upLarge = m_local.filePath(QStringLiteral("up-large.bin"));
        const QString upSmall = m_local.filePath(QStringLiteral("up-small.bin"));
        writeFileAt(upLarge, large);
        writeFileAt(upSmall, small);
        const QString pin = CertificatePin::fingerprint(tls.certificate());
        const auto config = [&tls](const QString &withPin) {
            return ServerConfig{tls.url(), QStringLiteral("admin"), QStringLiteral("admin123"), withPin};
        };

        for (const QString &refused : {QString(), QString(64, u'0')}) {
            AlistApi api(config(refused));
            QVERIFY(refusedConnection(waitForFailure(api.login())));
        }

        // A download on the transfers' own connection first, before any other connection to the
        // server could leave a TLS session to resume: the pin alone lets it through.
        {
            AlistApi fresh(config(pin));
            const std::shared_ptr<QNetworkAccessManager> shared(new TransferNetworkManager, DeleteLater());
            CancelToken direct(shared);
            const QString first = m_local.filePath(QStringLiteral("first"));
            const std::exception_ptr error = waitForFailure(fresh.downloadFile(
                QStringLiteral("/files/large.bin"), first, QStringLiteral("large.bin"), {}, &direct));
            QVERIFY2(!error, qPrintable(errorText(error)));
            QVERIFY(readFileAt(first + QStringLiteral("/large.bin")) == large);
        }

        AlistApi api(config(pin));
        QCoro::waitFor(api.login());
        QVERIFY(!QCoro::waitFor(api.list(QStringLiteral("/files"))).content.isEmpty());
        CancelToken token;
        const QString folder = m_local.filePath(QStringLiteral("pinned"));
        QVERIFY(QCoro::waitFor(
            api.downloadFile(QStringLiteral("/files/large.bin"), folder, QStringLiteral("large.bin"), {}, &token)));
        QVERIFY(readFileAt(folder + QStringLiteral("/large.bin")) == large);
        QVERIFY(QCoro::waitFor(
            api.uploadFile(upLarge, QStringLiteral("/files"), QStringLiteral("up-large.bin"), {}, nullptr)));
        QVERIFY(QCoro::waitFor(
            api.uploadFile(upSmall, QStringLiteral("/files"), QStringLiteral("up-small.bin"), {}, nullptr)));
        QVERIFY(fixture.read(QStringLiteral("/files/up-large.bin")) == large);
        QVERIFY(fixture.read(QStringLiteral("/files/up-small.bin")) == small);

        // The server now shows another certificate: the old pin does not let it through.
        TlsFront other(fixture.server.port());
        QVERIFY(other.ok());
        AlistApi changed(ServerConfig{other.url(), QStringLiteral("admin"), QStringLiteral("admin123"), pin});
        QVERIFY(refusedConnection(waitForFailure(changed.login())));
        CancelToken again;
        QVERIFY(waitForFailure(changed.downloadFile(QStringLiteral("/files/large.bin"),
                                                    m_local.filePath(QStringLiteral("other")),
                                                    QStringLiteral("large.bin"), {}, &again)));
        QVERIFY(!QFile::exists(m_local.filePath(QStringLiteral("other/large.bin"))));
    }

    // Pictures and previews have their own network manager: it lets exactly the signed-in
    // server's pinned certificate through, as the API does, and nothing once signed out.
    void picturesShareThePin()
    {
        ApiFixture fixture;
        TlsFront tls(fixture.server.port());
        QVERIFY(tls.ok());
        const QString right = CertificatePin::fingerprint(tls.certificate());
        QString current;
        QNetworkAccessManager pictures;
        CertificatePin::guard(&pictures, [&current] { return current; });
        const QUrl address(tls.url() + QStringLiteral("/api/public/settings"));
        for (const QString &pin : {right, QString(), QString(64, u'0'), right}) {
            current = pin;
            pictures.clearConnectionCache();
            ReplyPtr reply(pictures.get(QNetworkRequest(address)));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            QVERIFY(finished.wait(10000));
            const bool passed = reply->error() == QNetworkReply::NoError;
            QVERIFY2(passed == (pin == right), qPrintable(pin + u' ' + reply->errorString()));
        }
    }

    // The pin is kept with the saved login and read back.
    void thePinIsSavedWithTheLogin()
    {
        const ServerConfig config{QStringLiteral("https://nas.example"), QStringLiteral("ann"), QStringLiteral("pw"),
                                  QStringLiteral("ab01")};
        QCOMPARE(ServerConfig::fromJson(config.toJson()), config);
        QVERIFY(!ServerConfig{}.toJson().contains(QStringLiteral("certificateSha256")));
    }
};

QTEST_GUILESS_MAIN(TstCertificateTrust)
#include "tst_certificate_trust.moc"
