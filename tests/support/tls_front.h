#pragma once

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace qovtest {

/// HTTPS in front of a plain test server: a self-signed certificate for 127.0.0.1, made with the
/// openssl tool when the front starts, and a relay on this thread's event loop from each TLS
/// connection to a plain one. Clients trust the certificate only if the test adds it
/// (`trustInThisProcess`), the way a user would trust their NAS's own authority.
class TlsFront
{
public:
    /// `hostName`: a name the certificate holds besides 127.0.0.1 (one only a proxy knows);
    /// `port`: where to listen (0: any free port).
    explicit TlsFront(quint16 plainPort, const QString &hostName = QString(), quint16 port = 0)
        : m_plainPort(plainPort)
    {
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        const QString names = hostName.isEmpty() ? QStringLiteral("subjectAltName=IP:127.0.0.1")
                                                 : QStringLiteral("subjectAltName=DNS:%1,IP:127.0.0.1").arg(hostName);
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                       "2", "-subj", "/CN=127.0.0.1", "-addext", names, "-keyout", key, "-out", cert});
        const int made =
            openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit ? openssl.exitCode() : -1;
        QFile certFile(cert);
        QFile keyFile(key);
        if (made != 0 || !certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return;
        m_certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        const QSslKey privateKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(m_certificate);
        config.setPrivateKey(privateKey);
        config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        m_server.setSslConfiguration(config);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] { acceptAll(); });
        m_ok = !m_certificate.isNull() && m_server.listen(QHostAddress::LocalHost, port);
    }

    bool ok() const { return m_ok; }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    quint16 port() const { return m_server.serverPort(); }
    QSslCertificate certificate() const { return m_certificate; }

    /// Adds the certificate to this process's trusted authorities.
    void trustInThisProcess() const
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificate(m_certificate);
        QSslConfiguration::setDefaultConfiguration(config);
    }

private:
    void acceptAll()
    {
        while (QTcpSocket *pending = m_server.nextPendingConnection()) {
            auto *secure = qobject_cast<QSslSocket *>(pending);
            auto *plain = new QTcpSocket(secure);
            const auto relay = [](QIODevice *from, QIODevice *to) {
                if (to->isOpen())
                    to->write(from->readAll());
            };
            QObject::connect(secure, &QIODevice::readyRead, plain, [=] { relay(secure, plain); });
            QObject::connect(plain, &QIODevice::readyRead, secure, [=] { relay(plain, secure); });
            QObject::connect(plain, &QTcpSocket::connected, secure, [=] { relay(secure, plain); });
            // Either side ending ends the other, once what it sent has gone on.
            QObject::connect(plain, &QTcpSocket::disconnected, secure, [=] {
                relay(plain, secure);
                secure->disconnectFromHost();
            });
            QObject::connect(secure, &QTcpSocket::disconnected, secure, [=] {
                plain->disconnectFromHost();
                secure->deleteLater();
            });
            plain->connectToHost(QHostAddress::LocalHost, m_plainPort);
        }
    }

    QTemporaryDir m_dir;
    quint16 m_plainPort;
    QSslServer m_server;
    QSslCertificate m_certificate;
    bool m_ok = false;
};

} // namespace qovtest
