// What a row of the server's background work says: the task in short, from the server's name.

#include "models/server_task.h"

#include <QTest>

class TstServerTaskTexts : public QObject
{
    Q_OBJECT

private slots:
    void title_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("title");
        // The title is the source's last path part, an arrow, then the destination storage joined
        // with its folder. A "/" folder adds nothing, so "[/Windows备份](/)" shows as "/Windows备份".
        QTest::newRow("copy") << "copy [/影视库](/电影/星际穿越.mkv) to [/Windows备份](/)"
                              << "/"
                              << "星际穿越.mkv → /Windows备份";
        QTest::newRow("move into a folder") << "move [/home](/ann/docs) to [/home/ann/云盘](/备份)"
                                            << "/"
                                            << "docs → /home/ann/云盘/备份";
        // With base /home/ann the destination /home/ann/云盘/备份 loses that prefix, leaving /云盘/备份.
        QTest::newRow("as the account sees it") << "move [/home](/ann/docs) to [/home/ann/云盘](/备份)"
                                                << "/home/ann"
                                                << "docs → /云盘/备份";
        // A trailing slash on base is ignored, and a destination equal to base is shown as "/".
        QTest::newRow("its root") << "copy [/a](/b.txt) to [/home/ann](/)"
                                  << "/home/ann/"
                                  << "b.txt → /";
        // The prefix is removed only at a path boundary: /home/anna is not inside /home/ann, so it
        // is shown in full.
        QTest::newRow("beside its root") << "copy [/a](/b.txt) to [/home/anna](/)"
                                         << "/home/ann"
                                         << "b.txt → /home/anna";
        // Brackets and parentheses inside the file name must not end the source part early; the
        // whole name is expected in the title.
        QTest::newRow("brackets in a name") << "copy [/a](/x [1](2).txt) to [/b](/)"
                                            << "/"
                                            << "x [1](2).txt → /b";
        // For a download the name is the URL's last path part without its query; a URL with no
        // path, as in the next row, is kept whole.
        QTest::newRow("download") << "download https://mirror.example.org/debian-12.iso?x=1 to [/mirrors](/iso)"
                                  << "/"
                                  << "debian-12.iso → /mirrors/iso";
        QTest::newRow("download of a bare host") << "download https://example.org to [/m](/)"
                                                 << "/"
                                                 << "https://example.org → /m";
        // A name matching neither the copy/move form nor the download form is returned unchanged.
        QTest::newRow("anything else as it is") << "upload a.txt to [/files](/)"
                                                << "/"
                                                << "upload a.txt to [/files](/)";
    }
    void title()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QFETCH(QString, title);
        // Only name and base vary between rows; every other task field keeps its default.
        ServerTask task;
        task.name = name;
        QCOMPARE(task.title(base), title);
    }

    void readsWhatTheServerSends()
    {
        // Ids are strings in one server generation and numbers in another; progress may be
        // out of range or missing.
        const ServerTask numbered = ServerTask::fromJson(
            QStringLiteral("copy"), QJsonObject{{"id", 42}, {"state", 1}, {"progress", 140.0}, {"total_bytes", 7.0}});
        // The key joins the kind given to fromJson with the id, which arrived as the number 42.
        // Progress 140 is clamped to 100, and total_bytes sent as the real 7.0 reads as the
        // integer 7.
        QCOMPARE(numbered.key(), QStringLiteral("copy:42"));
        QCOMPARE(numbered.progress, 100.0);
        QCOMPARE(numbered.totalBytes, 7);
        const ServerTask bare = ServerTask::fromJson(QStringLiteral("move"), QJsonObject{{"id", "a1"}});
        // A task with no state reads as Pending, which allows cancelling but not retrying.
        QCOMPARE(bare.state, int(ServerTask::Pending));
        QVERIFY(bare.canCancel());
        QVERIFY(!bare.canRetry());
        // A null value where the task list belongs gives an empty list rather than an error.
        QCOMPARE(ServerTask::listFromJson(QStringLiteral("copy"), QJsonValue::Null).size(), 0);
    }
};

// QTEST_APPLESS_MAIN creates no application object, so no test here may rely on one existing.
QTEST_APPLESS_MAIN(TstServerTaskTexts)
#include "tst_server_task_texts.moc"
