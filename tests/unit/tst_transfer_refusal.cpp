// What a refused upload or download tells the user, and whether trying again can help.

#include "net/transfer_refusal.h"

#include <QDateTime>
#include <QTest>

class TstTransferRefusal : public QObject
{
    Q_OBJECT

private slots:
    // Each row runs one refused transfer through facts and judge. The inputs are direction, HTTP
    // status, body and the raw Retry-After header. The expected outputs are user text, detail
    // line, whether a retry may help, and the wait in seconds.
    void verdicts_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<int>("wait");
        // For HTML error pages, the detail line appends the page title after the status and reason
        // phrase.
        const QByteArray nginx413 = "<html>\r\n<head><title>413 Request Entity Too Large</title></head>\r\n"
                                    "<body><center><h1>413 Request Entity Too Large</h1></center></body></html>";
        const QByteArray caddy502 = "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head></html>";
        QTest::newRow("proxy body limit")
            << true << 413 << nginx413 << QByteArray() << "上传失败：文件超过服务器或反向代理允许的大小（HTTP 413）"
            << "HTTP 413 Request Entity Too Large · 413 Request Entity Too Large" << false << 0;
        QTest::newRow("backend down") << false << 502 << caddy502 << QByteArray()
                                      << "下载失败：服务器网关错误（HTTP 502）：反向代理后面的服务没有响应"
                                      << "HTTP 502 Bad Gateway · 502 Bad Gateway" << true << 0;
        // A 200 whose JSON carries its own code is a refusal whose message is quoted to the user.
        // Unlike an HTTP 500, a JSON code 500 is not retried.
        QTest::newRow("server's own refusal")
            << true << 200 << QByteArray(R"({"code":500,"message":"failed to put: quota exceeded","data":null})")
            << QByteArray() << "上传失败：服务器拒绝：failed to put: quota exceeded"
            << "HTTP 200 OK · code 500 · failed to put: quota exceeded" << false << 0;
        // For a JSON code that judge recognises, the user gets a fixed explanation, while the
        // detail still keeps the server's raw message.
        QTest::newRow("a refusal it knows")
            << true << 200 << QByteArray(R"({"code":403,"message":"permission denied","data":null})") << QByteArray()
            << "上传失败：没有权限：服务器不允许这个账号进行此操作"
            << "HTTP 200 OK · code 403 · permission denied" << false << 0;
        QTest::newRow("too many requests") << false << 429 << QByteArray() << QByteArray("30")
                                           << "下载失败：请求过于频繁，服务器要求稍后再试（HTTP 429）"
                                           << "HTTP 429 Too Many Requests" << true << 30;
        // A Retry-After of 86400 seconds is capped to a wait of 600, and the refusal stays
        // retryable.
        QTest::newRow("unavailable, a long wait is capped")
            << false << 503 << QByteArray() << QByteArray("86400") << "下载失败：服务器暂时不可用（HTTP 503）"
            << "HTTP 503 Service Unavailable" << true << 600;
        QTest::newRow("not found") << false << 404 << QByteArray("404 page not found") << QByteArray()
                                   << "下载失败：服务器上找不到这个文件（HTTP 404）"
                                   << "HTTP 404 Not Found" << false << 0;
        // 501 and 505 are the only server errors in these rows that are not retried. The other 5xx
        // rows, including the unknown 599, are retried.
        QTest::newRow("not implemented") << true << 501 << QByteArray() << QByteArray()
                                         << "上传失败：服务器不支持这个请求（HTTP 501）"
                                         << "HTTP 501 Not Implemented" << false << 0;
        QTest::newRow("request timeout") << true << 408 << QByteArray() << QByteArray()
                                         << "上传失败：服务器等待请求超时（HTTP 408）"
                                         << "HTTP 408 Request Timeout" << true << 0;
        QTest::newRow("internal error") << true << 500 << QByteArray() << QByteArray()
                                        << "上传失败：服务器内部错误（HTTP 500）"
                                        << "HTTP 500 Internal Server Error" << true << 0;
        QTest::newRow("gateway timeout") << false << 504 << QByteArray() << QByteArray()
                                         << "下载失败：服务器网关超时（HTTP 504）：反向代理后面的服务响应太慢"
                                         << "HTTP 504 Gateway Timeout" << true << 0;
        QTest::newRow("version not supported")
            << false << 505 << QByteArray() << QByteArray() << "下载失败：服务器不支持这个请求（HTTP 505）"
            << "HTTP 505 HTTP Version Not Supported" << false << 0;
        QTest::newRow("other 4xx") << false << 418 << QByteArray() << QByteArray()
                                   << "下载失败：服务器拒绝了请求（HTTP 418）"
                                   << "HTTP 418 I'm a teapot" << false << 0;
        // 599 has no reason phrase, so the detail is just the status line.
        QTest::newRow("other 5xx") << false << 599 << QByteArray() << QByteArray() << "下载失败：服务器出错（HTTP 599）"
                                   << "HTTP 599" << true << 0;
    }
    void verdicts()
    {
        QFETCH(bool, upload);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(bool, retry);
        QFETCH(int, wait);
        // Supplies the reason phrase for each status used in the rows. 599 is absent, so value()
        // yields an empty phrase.
        const QHash<int, QByteArray> reasons{
            {413, "Request Entity Too Large"}, {502, "Bad Gateway"},         {200, "OK"},
            {429, "Too Many Requests"},        {503, "Service Unavailable"}, {404, "Not Found"},
            {501, "Not Implemented"},          {408, "Request Timeout"},     {418, "I'm a teapot"},
            {500, "Internal Server Error"},    {504, "Gateway Timeout"},     {505, "HTTP Version Not Supported"}};
        // retryAfter parses the raw header first, so judge only ever sees the optional wait.
        const RefusalVerdict verdict = TransferRefusal::judge(TransferRefusal::facts(
            upload, status, reasons.value(status), body, TransferRefusal::retryAfter(retryAfter)));
        QCOMPARE(verdict.text, text);
        QCOMPARE(verdict.detail, detail);
        QCOMPARE(verdict.retry, retry);
        // A row with no wait expects a count of 0.
        QCOMPARE(int(verdict.wait.count()), wait);
    }

    // Redirect loops and non-JSON bodies cannot be read from the status, so the test sets these
    // flags on the facts by hand before judging.
    void loopsAndForeignAnswers()
    {
        RefusalFacts loop = TransferRefusal::facts(false, 302, "Found", {});
        // redirectLoop overrides the 302: the text reports too many redirects, and no retry is
        // offered.
        loop.redirectLoop = true;
        const RefusalVerdict looped = TransferRefusal::judge(loop);
        QCOMPARE(looped.text, QStringLiteral("下载失败：跳转次数过多（可能是跳转循环）"));
        QVERIFY(!looped.retry);

        // A proxy's login page where the server's JSON should be.
        RefusalFacts page = TransferRefusal::facts(true, 200, "OK", "<html><title>Sign in</title></html>");
        // With notJson set, the text says the answer is not in the expected format. The detail
        // takes the HTML title, as it does for error pages.
        page.notJson = true;
        const RefusalVerdict foreign = TransferRefusal::judge(page);
        QVERIFY(foreign.text.startsWith(QStringLiteral("上传失败：服务器的回答不是 AList 的格式")));
        QCOMPARE(foreign.detail, QStringLiteral("HTTP 200 OK · Sign in"));
        QVERIFY(!foreign.retry);
    }

    // A value is read as whole seconds (surrounding spaces allowed) or as a date counted from now.
    // Empty, negative or unparsable input gives no value, and a date already past gives 0.
    void retryAfterValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("seconds"); // -1: none
        QTest::newRow("seconds") << QByteArray(" 120 ") << qint64(120);
        QTest::newRow("none") << QByteArray() << qint64(-1);
        QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
        QTest::newRow("garbage") << QByteArray("soon") << qint64(-1);
        QTest::newRow("a date passed") << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT") << qint64(0);
    }
    void retryAfterValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, seconds);
        QCOMPARE(TransferRefusal::retryAfter(value).value_or(-1), seconds);
        // A date ahead: about that many seconds.
        const QByteArray ahead = QDateTime::currentDateTimeUtc().addSecs(90).toString(Qt::RFC2822Date).toLatin1();
        QVERIFY(qAbs(TransferRefusal::retryAfter(ahead).value_or(-100) - 90) <= 2);
    }
};

QTEST_GUILESS_MAIN(TstTransferRefusal)
#include "tst_transfer_refusal.moc"
