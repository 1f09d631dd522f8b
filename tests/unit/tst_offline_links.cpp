// The links a user pastes for an offline download: what goes to the server, and what the dialog
// says about a line that is not a link.

#include "utils/offline_links.h"

#include <QTest>

class TstOfflineLinks : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("problem");
        QTest::newRow("one") << "https://a.example/f.iso" << QStringList{"https://a.example/f.iso"} << "";
        QTest::newRow("blank lines, spaces, CRLF and a repeat")
            << "\r\n  http://a.example/1 \r\n\r\nftp://b.example/2\r\nhttp://a.example/1\n"
            << QStringList{"http://a.example/1", "ftp://b.example/2"} << "";
        QTest::newRow("magnet") << "magnet:?xt=urn:btih:abc" << QStringList{"magnet:?xt=urn:btih:abc"} << "";
        QTest::newRow("empty") << "  \n " << QStringList{} << "请输入至少一个下载链接";
        QTest::newRow("not a link, on its line")
            << "https://a.example/1\n\nfile:///etc/passwd" << QStringList{"https://a.example/1"}
            << "第 3 行不是下载链接：file:///etc/passwd";
        QTest::newRow("no host") << "http:///x" << QStringList{} << "第 1 行不是下载链接：http:///x";
        QTest::newRow("a bare magnet") << "magnet:?" << QStringList{} << "第 1 行不是下载链接：magnet:?";
        QTest::newRow("long text is cut")
            << QString(80, u'x') << QStringList{} << QStringLiteral("第 1 行不是下载链接：") + QString(57, u'x') + u'…';
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        QFETCH(QString, problem);
        const OfflineLinks::Parsed parsed = OfflineLinks::parse(text);
        QCOMPARE(parsed.problem.value_or(QString()), problem);
        if (problem.isEmpty())
            QCOMPARE(parsed.urls, urls);
    }
};

QTEST_APPLESS_MAIN(TstOfflineLinks)
#include "tst_offline_links.moc"
