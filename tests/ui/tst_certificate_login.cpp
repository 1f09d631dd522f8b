// Signing in to a NAS with a certificate of its own: the user sees it, trusts exactly that one,
// and is signed in; declining signs in nowhere. The dialog warns when the certificate changed.

#include "api_fixture.h"
#include "session_home.h"
#include "tls_front.h"

#include "net/certificate_pin.h"
#include "ui/dialogs/certificate_dialog.h"
#include "ui/pages/login_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace qovtest;

class TstCertificateLogin : public QObject
{
    Q_OBJECT

private:
    SessionHome m_session;

private slots:
    void init() { m_session.begin(); }
    void cleanup() { m_session.end(); }

    void trustingSignsIn_data()
    {
        QTest::addColumn<bool>("trust");
        QTest::newRow("trusted") << true;
        QTest::newRow("declined") << false;
    }
    void trustingSignsIn()
    {
        QFETCH(bool, trust);
        ApiFixture fixture;
        TlsFront tls(fixture.server.port());
        QVERIFY(tls.ok());
        auto state = std::make_unique<AppState>(
            ConfigStore(m_session.dir.filePath(QStringLiteral("cfg-%1.json").arg(trust))), m_session.prefs);
        LoginPage page(*state, QovTheme::light());
        QStringList asked;
        page.askTrust = [&](const QString &server, const CertificateFacts &facts, bool changed) {
            asked << QStringLiteral("%1 %2 %3").arg(server, facts.sha256).arg(changed);
            return trust;
        };
        page.serverField()->setText(tls.url() + QStringLiteral("/"));
        page.userField()->setText(QStringLiteral("admin"));
        page.passwordField()->setText(QStringLiteral("admin123"));
        QCoro::waitFor(page.submit());
        const QString pin = CertificatePin::fingerprint(tls.certificate());
        QCOMPARE(asked, QStringList{QStringLiteral("127.0.0.1:%1 %2 0").arg(tls.port()).arg(pin)});
        QCOMPARE(state->loggedIn(), trust);
        if (trust) {
            QCOMPARE(state->config()->certificateSha256, pin);
            // The trust is kept with the saved login.
            QVERIFY(state->config()->toJson().value(QStringLiteral("certificateSha256")).toString() == pin);
            // The trust stays with the server in the list of servers signed in to before: after
            // logging out, signing in again is not asked about. Taken off the list, the server is
            // forgotten with its trust: the next sign-in asks again.
            QCoro::waitFor(state->logout());
            asked.clear();
            page.passwordField()->setText(QStringLiteral("admin123"));
            QCoro::waitFor(page.submit());
            QVERIFY(state->loggedIn());
            QVERIFY(asked.isEmpty());
            QCoro::waitFor(state->logout());
            QCoro::waitFor(state->forgetServer(*std::as_const(state->savedServers()).begin()));
            QVERIFY(state->savedServers().isEmpty());
            page.passwordField()->setText(QStringLiteral("admin123"));
            QCoro::waitFor(page.submit());
            QVERIFY(state->loggedIn());
            QCOMPARE(asked.size(), 1);
        } else {
            QVERIFY(state->error());
        }
    }

    void theDialogWarnsWhenTheCertificateChanged()
    {
        CertificateFacts facts;
        facts.subject = QStringLiteral("nas.local");
        facts.issuer = QStringLiteral("nas.local");
        facts.sha256 = QStringLiteral("ab01");
        facts.problems << QStringLiteral("这是自签名证书，没有受信任的机构为它担保");
        for (const bool changed : {false, true}) {
            CertificateDialog dialog(QStringLiteral("nas.local:5244"), facts, changed, QovTheme::light());
            dialog.show();
            QPushButton *trust = nullptr;
            QPushButton *cancel = nullptr;
            for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
                if (button->text() == u"信任此证书")
                    trust = button;
                if (button->text() == u"取消")
                    cancel = button;
            }
            QVERIFY(trust && cancel);
            QVERIFY(cancel->hasFocus() || dialog.focusWidget() == cancel); // never trusted by Enter alone
            QCOMPARE(trust->property("role").toString(),
                     changed ? QStringLiteral("dialogDanger") : QStringLiteral("dialogPrimary"));
            bool warned = false;
            bool fingerprint = false;
            for (QLabel *label : dialog.findChildren<QLabel *>()) {
                warned = warned || label->text().contains(QStringLiteral("可能正被拦截"));
                fingerprint = fingerprint || label->text().contains(QStringLiteral("AB:01"));
            }
            QCOMPARE(warned, changed);
            QVERIFY(fingerprint);
            trust->click();
            QCOMPARE(dialog.answer(), std::optional<bool>(true));
        }
    }
};

QTEST_MAIN(TstCertificateLogin)
#include "tst_certificate_login.moc"
