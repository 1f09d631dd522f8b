// The server's refusals as the user reads them: each known sentinel, with the item's name.

#include "utils/server_refusal.h"

#include <QTest>

// Table-driven check of ServerRefusal::inWords, which combines the server's English refusal
// message with the affected item's name to build the text the user reads.
class TstServerRefusal : public QObject
{
    Q_OBJECT

private slots:
    void inWords_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("words");
        // The name the server quotes in brackets is expected to win over the item passed in, so
        // the rename target 报告.docx is shown, not 旧.docx.
        QTest::newRow("rename onto a name") << "file [报告.docx] exists"
                                            << "旧.docx"
                                            << "“报告.docx” 已存在";
        // A bare "file exists" falls back to the item name passed in; the next row shows that an
        // empty item name is replaced by a generic phrase.
        QTest::newRow("put without overwrite") << "file exists"
                                               << "a.txt"
                                               << "“a.txt” 已存在";
        QTest::newRow("mkdir over a file, no name") << "file exists"
                                                    << ""
                                                    << "同名项目 已存在";
        QTest::newRow("across storages") << "can't move files between two storages, try to copy"
                                         << "x"
                                         << "不能在两个存储之间移动，请改用复制";
        QTest::newRow("write bit missing") << "permission denied"
                                           << "x"
                                           << "没有权限：服务器不允许这个账号进行此操作";
        QTest::newRow("meta password") << "password is incorrect or you have no permission"
                                       << "x"
                                       << "文件夹密码不正确，或没有访问权限";
        // The rawPath suffix after the sentinel does not change the result.
        QTest::newRow("virtual level") << "failed get storage: storage not found; rawPath: /x"
                                       << "x"
                                       << "这个位置不属于任何存储，不能在这里新建或放入文件";
        // The sentinel is recognised at the end of a chain of wrapped messages; the prefixes
        // before it do not hide it.
        QTest::newRow("gone, wrap chain") << "failed to get src object: failed get dir: object not found"
                                          << "a.txt"
                                          << "“a.txt” 已不存在，请刷新后重试";
        QTest::newRow("storage root")
            << "delete root folder is not allowed, please goto the manage page to delete the storage instead"
            << "电影"
            << "“电影” 是存储的根目录，不能删除；请在服务器的存储管理中删除该存储";
        QTest::newRow("into itself") << "the destination folder is a subfolder of the source folder"
                                     << "a"
                                     << "不能把文件夹移动或复制到它自己的子文件夹中";
        // A message with no known sentinel is shown verbatim after a fixed prefix, so unlisted
        // server errors still reach the user.
        QTest::newRow("anything else keeps the server's words") << "quota exceeded"
                                                                << "a"
                                                                << "服务器拒绝：quota exceeded";
    }
    void inWords()
    {
        QFETCH(QString, message);
        QFETCH(QString, item);
        QFETCH(QString, words);
        QCOMPARE(ServerRefusal::inWords(message, item), words);
    }
};

// Runs with a QCoreApplication only; nothing here needs a display.
QTEST_GUILESS_MAIN(TstServerRefusal)
#include "tst_server_refusal.moc"
