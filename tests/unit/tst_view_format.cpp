/*
 * Checks the file view's helpers: size and time texts, icon and colour by extension, how a caught
 * exception becomes a Failure, and the advice shown for a Failure. The failureOf rows check
 * Failure::of on the exception types, while the advice rows build Failure values directly for
 * adviceFor.
 */
#include "models/file_item.h"
#include "ui/theme/file_icon.h"
#include "utils/format.h"
#include "models/errors.h"
#include "utils/failure_advice.h"

#include <QDateTime>
#include <QtTest>

class TstViewFormat : public QObject
{
    Q_OBJECT

private slots:
    // Each step up divides by 1024, up to TB. Values under 100 of a unit show one decimal, larger
    // ones none, and the choice is made before rounding. So 102359 bytes (99.96 KB) prints 100.0
    // KB, and 1048575 prints 1024 KB rather than MB.
    void formatSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("below a KB") << qint64(1023) << "1023 B";
        QTest::newRow("one KB") << qint64(1024) << "1.0 KB";
        QTest::newRow("one and a half") << qint64(1536) << "1.5 KB";
        QTest::newRow("100 KB, no decimal") << qint64(100 * 1024) << "100 KB";
        QTest::newRow("99.96 KB keeps its decimal") << qint64(102359) << "100.0 KB";
        QTest::newRow("just below a MB") << qint64(1048575) << "1024 KB";
        QTest::newRow("one MB") << qint64(1048576) << "1.0 MB";
        QTest::newRow("4 GiB") << qint64(4) * 1024 * 1024 * 1024 << "4.0 GB";
        QTest::newRow("nothing beyond TB") << (qint64(1) << 50) << "1024 TB";
    }
    void formatSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(::formatSize(bytes), text);
    }

    // A time on today's date shows "今天" plus hh:mm, any other day shows only the date, empty input
    // shows "-", and unparsable text comes back unchanged.
    void formatTime_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime today(now.date(), QTime(9, 5, 0));
        // 23:59 on the previous day is still another day, so it gets the plain date.
        const QDateTime yesterday(now.date().addDays(-1), QTime(23, 59, 0));
        QTest::newRow("empty") << QString() << "-";
        QTest::newRow("today") << today.toString(Qt::ISODate) << "今天 09:05";
        QTest::newRow("yesterday") << yesterday.toString(Qt::ISODate) << yesterday.toString("yyyy-MM-dd");
        QTest::newRow("with zone and fraction") << "2024-03-05T08:07:06.123+08:00"
                                                << "2024-03-05";
        QTest::newRow("another day, in UTC") << "2024-03-05T10:00:00Z"
                                             << "2024-03-05";
        QTest::newRow("not a date") << "gestern"
                                    << "gestern";
    }
    void formatTime()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QCOMPARE(::formatTime(input), text);
    }

    // extensionOf returns the lower-cased text after the last dot, and nothing for a leading dot,
    // a trailing dot or no dot. It ignores slashes, so "/a.b/readme" yields "b/readme". A folder
    // gets the folder icon whatever its name; archives differ in colour by type.
    void extensionAndIcon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("folder with a dot") << "photos.jpg" << true << "jpg"
                                           << "folder" << QRgb(0xFF2F6BFE);
        QTest::newRow("upper-case picture") << "IMG.JPG" << false << "jpg"
                                            << "image" << QRgb(0xFF27AE60);
        QTest::newRow("video") << "a.b.mkv" << false << "mkv"
                               << "videocam" << QRgb(0xFFE24B4A);
        QTest::newRow("audio") << "song.flac" << false << "flac"
                               << "music_note" << QRgb(0xFF9B59B6);
        QTest::newRow("pdf") << "x.pdf" << false << "pdf"
                             << "picture_as_pdf" << QRgb(0xFFE24B4A);
        QTest::newRow("sheet") << "t.csv" << false << "csv"
                               << "table_chart" << QRgb(0xFF8A94A6);
        QTest::newRow("zip is orange") << "a.7z" << false << "7z"
                                       << "folder_zip" << QRgb(0xFFF39C12);
        QTest::newRow("tar is grey") << "a.gz" << false << "gz"
                                     << "folder_zip" << QRgb(0xFF8A94A6);
        QTest::newRow("text") << "notes.md" << false << "md"
                              << "article" << QRgb(0xFF8A94A6);
        QTest::newRow("dot file") << ".bashrc" << false << ""
                                  << "insert_drive_file" << QRgb(0xFF8A94A6);
        QTest::newRow("trailing dot") << "name." << false << ""
                                      << "insert_drive_file" << QRgb(0xFF8A94A6);
        QTest::newRow("no dot") << "Makefile" << false << ""
                                << "insert_drive_file" << QRgb(0xFF8A94A6);
        QTest::newRow("search result path") << "/a.b/readme" << false << "b/readme"
                                            << "insert_drive_file" << QRgb(0xFF8A94A6);
    }
    void extensionAndIcon()
    {
        QFETCH(QString, name);
        QFETCH(bool, isDir);
        QFETCH(QString, extension);
        QFETCH(QString, icon);
        QFETCH(QRgb, color);
        // The rows vary only the name and the folder flag; size is 1 and the string fields are
        // empty.
        const FileItem item(name, 1, isDir, QString(), QString(), QString(), QString());
        QCOMPARE(extensionOf(name), extension);
        QCOMPARE(iconFor(item), icon);
        QCOMPARE(colorFor(item).rgba(), color);
    }

    // What failed is read from the failure's type and the server's code.
    void failureOf_data()
    {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        const int connection = int(Failure::Kind::Connection);
        const int refused = int(Failure::Kind::Refused);
        const int other = int(Failure::Kind::Other);
        // A transport error is Connection. A refusal with a non-zero code is Refused and keeps
        // that code. A zero code, a taken name and a malformed reply are Other with code 0.
        QTest::newRow("a transport error") << "transport" << connection << 0;
        QTest::newRow("a refusal with its code") << "refusal 403" << refused << 403;
        QTest::newRow("the client's own failure") << "refusal 0" << other << 0;
        QTest::newRow("a name taken") << "taken" << other << 0;
        QTest::newRow("a malformed reply") << "format" << other << 0;
    }
    void failureOf()
    {
        QFETCH(QString, thrown);
        QFETCH(int, kind);
        QFETCH(int, code);
        // Each error is thrown as its own type and caught as std::exception, so Failure::of has to
        // tell the kinds apart from the base reference.
        const auto failure = [&thrown]() -> Failure {
            try {
                if (thrown == u"transport")
                    throw TransportError(QStringLiteral("连接服务器超时"));
                if (thrown.startsWith(u"refusal"))
                    throw AlistApiException(QStringLiteral("no"), thrown.mid(8).toInt());
                if (thrown == u"taken")
                    throw NameTakenError(QStringLiteral("“a” 已存在"));
                throw FormatError(QStringLiteral("bad"));
            } catch (const std::exception &error) {
                return Failure::of(error, QStringLiteral("shown"));
            }
        }();
        QCOMPARE(int(failure.kind), kind);
        QCOMPARE(failure.code, code);
        // The text is the caller's argument, never the exception's message.
        QCOMPARE(failure.text, QStringLiteral("shown"));
    }

    // Refused maps 401, 403 and 404 to fixed advice. For 500, it gives the missing-target advice
    // only when the message says an object or storage was not found, and the server's own message
    // otherwise.
    void advice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("advice");
        const int connection = int(Failure::Kind::Connection);
        const int refused = int(Failure::Kind::Refused);
        const int other = int(Failure::Kind::Other);
        const QString offline = QStringLiteral("无法连接到服务器，请检查网络或确认 NAS 是否开机（%1）");
        const QString expired = QStringLiteral("登录已失效，请退出后重新登录");
        const QString forbidden = QStringLiteral("没有访问该目录的权限，请换一个位置试试");
        const QString missing = QStringLiteral("目标不存在或已被移动，请刷新后重试");
        // leftJustified pads with x to exactly 40 characters, the longest connection text kept
        // whole.
        const QString short40 = QStringLiteral("加载失败：Connection refused ").leftJustified(40, u'x');
        QTest::newRow("connection, 40 kept whole") << connection << 0 << short40 << offline.arg(short40);
        // One character more is cut back to 40, followed by "…".
        QTest::newRow("connection, 41 cut") << connection << 0 << short40 + u'e' << offline.arg(short40 + u'…');
        // Connection failures use the offline advice even when the text says something was not
        // found.
        QTest::newRow("an unknown host is no missing folder")
            << connection << 0 << "Host nas.local not found" << offline.arg("Host nas.local not found");
        QTest::newRow("401") << refused << 401 << "登录已失效，请重新登录" << expired;
        QTest::newRow("403") << refused << 403 << "permission denied" << forbidden;
        QTest::newRow("404") << refused << 404 << "search not available" << missing;
        QTest::newRow("500, object missing")
            << refused << 500 << "failed get objs: failed get dir: object not found" << missing;
        QTest::newRow("500, no storage there")
            << refused << 500 << "failed get storage: storage not found; rawPath: /x" << missing;
        QTest::newRow("500, anything else in the server's words") << refused << 500 << "failed to list: timeout"
                                                                  << "failed to list: timeout";
        // Words alone decide nothing: a file named after a code, or a message about a token.
        QTest::newRow("the client's own text naming 404") << other << 0 << "“404.txt” 已存在"
                                                          << "“404.txt” 已存在";
        // 400 is not a mapped code, so a message about an invalid token is shown as it is.
        QTest::newRow("a refusal of another code naming a token") << refused << 400 << "token is invalid"
                                                                  << "token is invalid";
        const QString hundred = QString(100, u'x');
        // Other failures keep up to 70 characters; longer text is cut to 70 plus "…".
        QTest::newRow("other, 100 cut to 70") << other << 0 << hundred << QString(70, u'x') + u'…';
        QTest::newRow("other, 70 kept") << other << 0 << QString(70, u'y') << QString(70, u'y');
    }
    void advice()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, advice);
        QCOMPARE(adviceFor(Failure{Failure::Kind(kind), code, text}), advice);
    }
};

QTEST_MAIN(TstViewFormat)
#include "tst_view_format.moc"
