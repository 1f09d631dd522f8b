// One route for all traffic: the API's requests and the transfers' own connections take the
// same proxy for the same address; loopback and no_proxy stay direct.

#include "api_fixture.h"
#include "coro_test.h"
#include "session_home.h"
#include "test_proxies.h"
#include "tls_front.h"

#include "net/cancel_token.h"
#include "net/proxy_route.h"

#include <QtTest>

using namespace qovtest;

class TstProxyRoute : public QObject
{
    Q_OBJECT

private:
    // Receives the file downloaded through the proxy before it is uploaded back.
    QTemporaryDir m_local;

private slots:
    void cleanup()
    {
        // Both lower- and upper-case spellings are cleared, so no variable set by a test leaks
        // into the next one.
        for (const char *name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY",
                                 "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        // Applying the default setting again rebuilds the route after the environment has been
        // cleared.
        ProxyRoute::apply(ProxySetting{});
    }

    // The system's route as the environment gives it, asked with each address itself.
    void systemRouteFollowsTheAddress_data()
    {
        QTest::addColumn<QByteArray>("httpProxy");
        QTest::addColumn<QByteArray>("httpsProxy");
        QTest::addColumn<QByteArray>("noProxy");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("proxy"); // "host:port", or "" for direct
        // An https address takes https_proxy, but an http address does not fall back to it, as the
        // next row shows.
        QTest::newRow("https address, https_proxy only")
            << QByteArray() << QByteArray("http://tunnel.test:8443") << QByteArray() << "https://nas.example:5244/d/a"
            << "tunnel.test:8443";
        QTest::newRow("http address, https_proxy only")
            << QByteArray() << QByteArray("http://tunnel.test:8443") << QByteArray() << "http://nas.example:5244/d/a"
            << "";
        QTest::newRow("http address, both")
            << QByteArray("http://plain.test:3128") << QByteArray("http://tunnel.test:8443") << QByteArray()
            << "http://nas.example/d/a"
            << "plain.test:3128";
        QTest::newRow("https address, both")
            << QByteArray("http://plain.test:3128") << QByteArray("http://tunnel.test:8443") << QByteArray()
            << "https://nas.example/d/a"
            << "tunnel.test:8443";
        // A host listed in no_proxy goes direct even though http_proxy is set.
        QTest::newRow("no_proxy names the host") << QByteArray("http://plain.test:3128") << QByteArray()
                                                 << QByteArray("nas.example") << "http://nas.example/d/a"
                                                 << "";
        // Loopback addresses go direct even with both proxies set.
        QTest::newRow("loopback stays direct")
            << QByteArray("http://plain.test:3128") << QByteArray("http://tunnel.test:8443") << QByteArray()
            << "http://127.0.0.1:5244/d/a"
            << "";
        QTest::newRow("localhost stays direct")
            << QByteArray("http://plain.test:3128") << QByteArray() << QByteArray() << "http://localhost:5244/d/a"
            << "";
    }
    void systemRouteFollowsTheAddress()
    {
        QFETCH(QByteArray, httpProxy);
        QFETCH(QByteArray, httpsProxy);
        QFETCH(QByteArray, noProxy);
        QFETCH(QString, url);
        QFETCH(QString, proxy);
        if (!httpProxy.isEmpty())
            qputenv("http_proxy", httpProxy);
        if (!httpsProxy.isEmpty())
            qputenv("https_proxy", httpsProxy);
        if (!noProxy.isEmpty())
            qputenv("no_proxy", noProxy);
        // apply is called after the variables are set, so the default setting picks them up.
        ProxyRoute::apply(ProxySetting{});
        const QNetworkProxy chosen = ProxyRoute::forUrl(QUrl(url));
        // A direct route is shown as the empty string, matching the data's "" rows.
        const QString shown = chosen.type() == QNetworkProxy::NoProxy
                                ? QString()
                                : QStringLiteral("%1:%2").arg(chosen.hostName()).arg(chosen.port());
        QCOMPARE(shown, proxy);
        if (!proxy.isEmpty())
            QCOMPARE(chosen.type(), QNetworkProxy::HttpProxy); // a socket tunnels through it
    }

    void manualAndNoneRoutes()
    {
        qputenv("http_proxy", "http://plain.test:3128");
        // Mode None ignores the http_proxy variable set just above.
        ProxyRoute::apply(ProxySetting{ProxyMode::None, QNetworkProxy::HttpProxy, {}, 0, {}, {}});
        QCOMPARE(ProxyRoute::forUrl(QUrl(QStringLiteral("http://nas.example/"))).type(), QNetworkProxy::NoProxy);
        // A manual SOCKS5 entry is returned as given, including its user name.
        ProxyRoute::apply(ProxySetting{ProxyMode::Manual, QNetworkProxy::Socks5Proxy, QStringLiteral("socks.test"),
                                       1080, QStringLiteral("u"), QStringLiteral("p")});
        const QNetworkProxy manual = ProxyRoute::forUrl(QUrl(QStringLiteral("https://nas.example/")));
        QCOMPARE(manual.type(), QNetworkProxy::Socks5Proxy);
        QCOMPARE(manual.hostName(), QStringLiteral("socks.test"));
        QCOMPARE(manual.port(), quint16(1080));
        QCOMPARE(manual.user(), QStringLiteral("u"));
        // IPv6 loopback stays direct even under a manual entry.
        QCOMPARE(ProxyRoute::forUrl(QUrl(QStringLiteral("http://[::1]:5244/"))).type(), QNetworkProxy::NoProxy);
        // An entry without a port is no proxy rather than a broken one.
        ProxyRoute::apply(
            ProxySetting{ProxyMode::Manual, QNetworkProxy::HttpProxy, QStringLiteral("h.test"), 0, {}, {}});
        QCOMPARE(ProxyRoute::forUrl(QUrl(QStringLiteral("http://nas.example/"))).type(), QNetworkProxy::NoProxy);
    }

    // A server known only to the proxy ("nas.test"): signing in, listing, a download and an
    // upload all arrive, so every kind of connection took the route: SOCKS5 for http, and an
    // HTTP proxy's CONNECT tunnel for https.
    void everyConnectionTakesTheRoute_data()
    {
        QTest::addColumn<bool>("https");
        QTest::addColumn<bool>("system"); // the system's route from https_proxy, not an entry
        QTest::newRow("SOCKS5, http") << false << false;
        QTest::newRow("HTTP CONNECT, https") << true << false;
        // Only https_proxy set: the transfers must ask with their https address, as the API does.
        QTest::newRow("system https_proxy only, https") << true << true;
    }
    void everyConnectionTakesTheRoute()
    {
        QFETCH(bool, https);
        QFETCH(bool, system);
        ApiFixture fixture;
        // A 3 MiB payload is sent both ways and compared byte for byte after each trip.
        const QByteArray bytes = pattern(3 * 1024 * 1024);
        fixture.write(QStringLiteral("/files/big.bin"), bytes);
        SocksProxy socks;
        ConnectProxy connect;
        // Built with the fixture's port and the name "nas.test"; https rows reach the server
        // through it.
        TlsFront tls(fixture.server.port(), QStringLiteral("nas.test"));
        // trustInThisProcess changes the default SSL configuration, so it is saved here and
        // restored at the end.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        if (https) {
            QVERIFY(tls.ok());
            tls.trustInThisProcess();
        }
        if (system) {
            // System case: https_proxy points at the local CONNECT proxy, and no manual entry is
            // applied.
            qputenv("https_proxy", QStringLiteral("http://127.0.0.1:%1").arg(connect.port()).toLatin1());
            ProxyRoute::apply(ProxySetting{});
        } else {
            // Manual case: an HTTP proxy for the https rows and SOCKS5 for the http row, both on
            // loopback.
            ProxyRoute::apply(ProxySetting{ProxyMode::Manual,
                                           https ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy,
                                           QStringLiteral("127.0.0.1"),
                                           https ? connect.port() : socks.port(),
                                           {},
                                           {}});
        }
        // https rows talk to the TLS front's port, and the http row talks to the fixture's port
        // directly.
        const QString port = QString::number(https ? tls.port() : fixture.server.port());
        auto api = std::make_shared<AlistApi>(
            ServerConfig{(https ? QStringLiteral("https://nas.test:") : QStringLiteral("http://nas.test:")) + port,
                         QStringLiteral("admin"), QStringLiteral("admin123")});
        QCoro::waitFor(api->login());
        QVERIFY(!QCoro::waitFor(api->list(QStringLiteral("/files"))).content.isEmpty());
        CancelToken token;
        const QString folder = m_local.filePath(QStringLiteral("through"));
        QVERIFY(QCoro::waitFor(
            api->downloadFile(QStringLiteral("/files/big.bin"), folder, QStringLiteral("big.bin"), {}, &token)));
        QVERIFY(readFileAt(folder + QStringLiteral("/big.bin")) == bytes);
        QVERIFY(QCoro::waitFor(api->uploadFile(folder + QStringLiteral("/big.bin"), QStringLiteral("/files"),
                                               QStringLiteral("back.bin"), {}, nullptr)));
        QVERIFY(fixture.read(QStringLiteral("/files/back.bin")) == bytes);
        // Every proxy request asked for nas.test with this port, so no connection resolved the
        // name itself.
        const QStringList asked = https ? connect.asked() : socks.asked();
        for (const QString &target : asked)
            QCOMPARE(target, QStringLiteral("nas.test:") + port);
        // At least three proxied connections: the API's, the download's and the upload's.
        QVERIFY(asked.size() >= 3); // the API's connection, the download's, the upload's
        QSslConfiguration::setDefaultConfiguration(before);
    }
};

QTEST_GUILESS_MAIN(TstProxyRoute)
#include "tst_proxy_route.moc"
