/*
 * Checks the record types built from the server's JSON. For FileItem it covers the path split, the
 * lenient reading of size, type codes turned into a type word and kind flags, the round trip
 * through toJson, and the FormatError thrown when a kept key holds the wrong JSON kind. It also
 * covers parsing of ServerConfig, StorageEntry and FileListResult, and the text errorText gives
 * for each exception kind. Each data-driven slot pairs with a _data table: QtTest runs the slot
 * once per row, fetching that row's columns and comparing them. The json helper turns literal text
 * into the QJsonObject that every fromJson factory takes.
 */
#include "models/errors.h"
#include "models/file_item.h"
#include "models/file_list_result.h"
#include "models/server_config.h"
#include "models/storage_entry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Parses the text and returns its top-level object. Text that is not valid JSON, or whose root is
// not an object, gives an empty object, so a malformed literal shows up as default fields rather
// than as a parse failure.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

class TstRecords : public QObject
{
    Q_OBJECT

private slots:
    // The rows expect displayName to be the text after the last slash and parentPath the text
    // before it. "/" stands for the parent when there is no slash, or only a leading one: "/x"
    // gives "x" and "/", and "" gives "" and "/".
    void pathParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("parentPath");
        QTest::newRow("nested") << "a/b/c.txt"
                                << "c.txt"
                                << "a/b";
        QTest::newRow("child of root") << "/x"
                                       << "x"
                                       << "/";
        QTest::newRow("bare name") << "x"
                                   << "x"
                                   << "/";
        // A non-ASCII path is expected to split exactly as an ASCII one does.
        QTest::newRow("full path") << "/影视库/2024/片.mp4"
                                   << "片.mp4"
                                   << "/影视库/2024";
        QTest::newRow("empty") << ""
                               << ""
                               << "/";
    }
    void pathParts()
    {
        QFETCH(QString, name);
        // Only the name matters here: size is 0, isDir is false and the remaining four fields are
        // default-constructed.
        const FileItem item(name, 0, false, {}, {}, {}, {});
        QFETCH(QString, displayName);
        QCOMPARE(item.displayName(), displayName);
        QFETCH(QString, parentPath);
        QCOMPARE(item.parentPath(), parentPath);
    }

    // Size is read leniently. A JSON integer, including one past 32 bits such as 5368709120 (5
    // GiB), or a string of digits gives the number. A fraction, non-numeric text, null, a boolean
    // or an absent key gives 0 rather than throwing.
    void size_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<qint64>("size");
        QTest::newRow("integer") << QByteArray("{\"size\": 2048}") << qint64(2048);
        QTest::newRow("beyond 32 bits") << QByteArray("{\"size\": 5368709120}") << qint64(5368709120);
        QTest::newRow("text") << QByteArray("{\"size\": \"2048\"}") << qint64(2048);
        // 12.5 is neither rounded nor truncated to 12; the expected size is 0.
        QTest::newRow("real") << QByteArray("{\"size\": 12.5}") << qint64(0);
        QTest::newRow("not a number") << QByteArray("{\"size\": \"abc\"}") << qint64(0);
        QTest::newRow("absent") << QByteArray("{}") << qint64(0);
        QTest::newRow("null") << QByteArray("{\"size\": null}") << qint64(0);
        QTest::newRow("boolean") << QByteArray("{\"size\": true}") << qint64(0);
    }
    void size()
    {
        QFETCH(QByteArray, document);
        QFETCH(qint64, size);
        QCOMPARE(FileItem::fromJson(json(document.constData())).size(), size);
    }

    // Real servers send 2 for a video; 6 is read the same way.
    void typeWords_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<bool>("isDoc");
        QTest::addColumn<bool>("isImage");
        QTest::addColumn<bool>("isVideo");
        // The type code may arrive as a number or as a string of digits, and both map to the same
        // word and flags. isVideo follows codes 2 and 6, isDoc code 4 and isImage code 5; audio
        // (3) gets its own word but sets none of the three flags.
        QTest::newRow("video code 2") << QByteArray("{\"type\": 2}") << "视频" << false << false << true;
        QTest::newRow("video code 6") << QByteArray("{\"type\": 6}") << "视频" << false << false << true;
        QTest::newRow("video as text") << QByteArray("{\"type\": \"6\"}") << "视频" << false << false << true;
        QTest::newRow("audio") << QByteArray("{\"type\": 3}") << "音频" << false << false << false;
        QTest::newRow("text") << QByteArray("{\"type\": 4}") << "文档" << true << false << false;
        QTest::newRow("image") << QByteArray("{\"type\": \"5\"}") << "图片" << false << true << false;
        QTest::newRow("unknown") << QByteArray("{\"type\": 0}") << "文件" << false << false << false;
        // Code 1 without is_dir still reads as the generic file word, so the folder word depends
        // on is_dir, as the last two rows show.
        QTest::newRow("folder code on a file") << QByteArray("{\"type\": 1}") << "文件" << false << false << false;
        QTest::newRow("absent") << QByteArray("{}") << "文件" << false << false << false;
        QTest::newRow("other text") << QByteArray("{\"type\": \"zip\"}") << "文件" << false << false << false;
        // With is_dir true the word becomes the folder word, while the image or video flag still
        // follows the type code.
        QTest::newRow("folder of images")
            << QByteArray("{\"type\": 5, \"is_dir\": true}") << "文件夹" << false << true << false;
        QTest::newRow("folder of videos")
            << QByteArray("{\"type\": 2, \"is_dir\": true}") << "文件夹" << false << false << true;
    }
    void typeWords()
    {
        QFETCH(QByteArray, document);
        const FileItem item = FileItem::fromJson(json(document.constData()));
        QFETCH(QString, typeName);
        QCOMPARE(item.typeName(), typeName);
        QFETCH(bool, isDoc);
        QCOMPARE(item.isDoc(), isDoc);
        QFETCH(bool, isImage);
        QCOMPARE(item.isImage(), isImage);
        QFETCH(bool, isVideo);
        QCOMPARE(item.isVideo(), isVideo);
    }

    void fileItemFromServerEntry()
    {
        // An entry as the server lists it, with keys the record does not keep.
        const FileItem item = FileItem::fromJson(
            json("{\"id\": \"\", \"path\": \"/srv/a.jpg\", \"name\": \"a.jpg\", \"size\": 1024,"
                 " \"is_dir\": false, \"modified\": \"2024-05-17T13:47:55.4174917+08:00\","
                 " \"created\": \"2024-05-17T13:47:55+08:00\", \"sign\": \"abc=:0\", \"thumb\": \"\","
                 " \"type\": 5, \"hashinfo\": \"null\", \"hash_info\": null}"));
        // Fields are kept as the server wrote them: the timestamp keeps its seven fractional
        // digits and its offset, and the numeric type 5 is stored as the string "5".
        QCOMPARE(item.name(), QStringLiteral("a.jpg"));
        QCOMPARE(item.modified(), QStringLiteral("2024-05-17T13:47:55.4174917+08:00"));
        QCOMPARE(item.sign(), QStringLiteral("abc=:0"));
        QCOMPARE(item.type(), QStringLiteral("5"));
        // Writing with toJson and reading back must give an equal item, so both directions have to
        // agree on every kept field.
        QCOMPARE(FileItem::fromJson(item.toJson()), item);
        const QJsonObject out = item.toJson();
        // toJson writes exactly seven keys, so id, created, thumb and both hash keys are dropped.
        // size is written as a JSON number, is_dir as a bool and type as a string.
        QCOMPARE(out.keys().size(), 7);
        QVERIFY(out.value("size").isDouble());
        QVERIFY(out.value("is_dir").isBool());
        QVERIFY(out.value("type").isString());

        // A null value counts as absent: name becomes an empty QString and isDir stays false,
        // unlike the wrong-kind values below, which throw.
        const FileItem empty = FileItem::fromJson(json("{\"name\": null, \"thumb\": null}"));
        QCOMPARE(empty.name(), QString());
        QCOMPARE(empty.isDir(), false);
    }

    // Each row puts a value of the wrong JSON kind under a kept key. Unlike size and type these
    // keys are strict, so even the string "true" for is_dir is rejected.
    void wrongKindsAreFormatErrors_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("name as number") << QByteArray("{\"name\": 5}");
        QTest::newRow("modified as object") << QByteArray("{\"modified\": {}}");
        QTest::newRow("is_dir as text") << QByteArray("{\"is_dir\": \"true\"}");
        QTest::newRow("sign as list") << QByteArray("{\"sign\": []}");
    }
    void wrongKindsAreFormatErrors()
    {
        QFETCH(QByteArray, document);
        // The row fails if fromJson returns normally or throws something not derived from
        // FormatError.
        QVERIFY_THROWS_EXCEPTION(FormatError, FileItem::fromJson(json(document.constData())));
    }

    void serverConfig()
    {
        // A password containing a space and non-ASCII characters must come back unchanged through
        // toJson and fromJson.
        const ServerConfig config{"http://nas:5244", "ann", "p@ss 密码"};
        QCOMPARE(ServerConfig::fromJson(config.toJson()), config);
        const QJsonObject partial = json("{\"baseUrl\": \"http://x\", \"username\": null}");
        // A null username and an absent password both read as empty strings, while a number where
        // a string belongs throws FormatError.
        QCOMPARE(ServerConfig::fromJson(partial), (ServerConfig{"http://x", "", ""}));
        const QJsonObject numeric = json("{\"password\": 1234}");
        QVERIFY_THROWS_EXCEPTION(FormatError, ServerConfig::fromJson(numeric));
    }

    void storageAndListing()
    {
        const QJsonObject storage = json("{\"mount_path\": \"/影视库\"}");
        const QJsonObject noMount = json("{\"id\": 1}");
        QCOMPARE(StorageEntry::fromJson(storage).mountPath, QStringLiteral("/影视库"));
        // A storage entry without mount_path reads as an empty mount path.
        QCOMPARE(StorageEntry::fromJson(noMount).mountPath, QString());

        const QJsonObject nullContent = json("{\"content\": null, \"total\": 0}");
        const QJsonObject noContent = json("{\"total\": 0}");
        const QJsonObject twoEntries = json("{\"content\": [{\"name\": \"a\"}, {\"name\": \"b\"}]}");
        const QJsonObject objectContent = json("{\"content\": {}}");
        // Null or absent content gives an empty list. A list keeps each entry as a raw object,
        // read by key below, and an object in place of the list throws.
        QCOMPARE(FileListResult::fromJson(nullContent).content.size(), 0);
        QCOMPARE(FileListResult::fromJson(noContent).content.size(), 0);
        const auto page = FileListResult::fromJson(twoEntries);
        QCOMPARE(page.content.size(), 2);
        QCOMPARE(page.content.at(1).value("name").toString(), QStringLiteral("b"));
        QVERIFY_THROWS_EXCEPTION(FormatError, FileListResult::fromJson(objectContent));
    }

    void errorTextOfEveryKind()
    {
        // errorText takes an AlistApiException directly, or any thrown value wrapped in
        // std::exception_ptr. The message passes through unchanged from the API exception, a
        // TransportError and a plain std::runtime_error alike.
        QCOMPARE(errorText(AlistApiException(QStringLiteral("密码错误"))), QStringLiteral("密码错误"));
        QCOMPARE(errorText(std::make_exception_ptr(TransportError(QStringLiteral("Connection refused")))),
                 QStringLiteral("Connection refused"));
        QCOMPARE(errorText(std::make_exception_ptr(std::runtime_error("boom"))), QStringLiteral("boom"));
        // A thrown value that is not an exception object, here the int 42, yields the fixed
        // unknown-error text.
        QCOMPARE(errorText(std::make_exception_ptr(42)), QStringLiteral("未知错误"));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, so no display is needed. The .moc include below
// supplies the meta-object code for this Q_OBJECT class, which is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
