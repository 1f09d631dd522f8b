#include "net/cancel_token.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

class TstCancelToken : public QObject
{
    Q_OBJECT

private slots:
    void cancelClosesOnceAndAbortsRequestsInFlight()
    {
        // A listener that accepts and never answers: the request waits until it is torn down.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));

        CancelToken token;
        QCOMPARE(token.client().connectTimeout(), std::chrono::milliseconds(20000));
        QSignalSpy closed(&token.client(), &HttpClient::closed);
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/dav/big.iso").arg(silent.serverPort()));
        QNetworkReply *first = token.client().manager()->get(QNetworkRequest(url));
        QNetworkReply *second = token.client().manager()->get(QNetworkRequest(url));
        QSignalSpy firstDone(first, &QNetworkReply::finished);
        QSignalSpy secondDone(second, &QNetworkReply::finished);
        QTRY_VERIFY(silent.hasPendingConnections());

        QVERIFY(!token.cancelled());
        token.cancel();
        QVERIFY(token.cancelled());
        QVERIFY(token.closed());
        QCOMPARE(firstDone.count(), 1); // at once, not at a time-out
        QCOMPARE(secondDone.count(), 1);
        QCOMPARE(first->error(), QNetworkReply::OperationCanceledError);

        token.cancel();
        QCOMPARE(closed.count(), 1);
        first->deleteLater();
        second->deleteLater();
    }
};

QTEST_GUILESS_MAIN(TstCancelToken)
#include "tst_cancel_token.moc"
