/*
 * Unit tests for the drop queue and the C exports over the process-wide queue, the parser for the
 * drag-out argument, and the byte layout of the DROPFILES block. Paths travel as std::u16string,
 * which u16 builds from a QString and toList turns back. A queue is filled with push, emptied with
 * take into a caller's array of pointers, and the strings handed out are released with
 * freeHandedOut or qov_free_drop_strings.
 */
#include "drag_out_args.h"
#include "drop_queue.h"
#include "dropfiles_block.h"
#include "exports.h"

#include <QtTest>

namespace {

std::u16string u16(const QString &text)
{
    // Copies the UTF-16 code units with their count, so the result needs no terminator from the
    // QString.
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

QStringList toList(const std::vector<std::u16string> &paths)
{
    QStringList list;
    for (const auto &path : paths)
        list << QString::fromUtf16(path.data(), qsizetype(path.size()));
    return list;
}

} // namespace

class TstHostUnits : public QObject
{
    Q_OBJECT

private slots:
    void queueHandsOutInOrderAndDiscardsTheRest()
    {
        qov::DropQueue queue;
        queue.push({u16("C:\\a.txt"), u16("/home/ann/照片.jpg"), u16("")});
        QCOMPARE(queue.count(), 3);

        // A null array hands out nothing and leaves every entry waiting, whatever count is given.
        QCOMPARE(queue.take(nullptr, 3), 0); // no array: the queue stays
        QCOMPARE(queue.take(nullptr, 0), 0);
        QCOMPARE(queue.count(), 3);

        const char16_t *out[3] = {};
        // The pointers are read here, before freeHandedOut is called at the end of the test.
        QCOMPARE(queue.take(out, 3), 3);
        QCOMPARE(QString::fromUtf16(out[0]), QStringLiteral("C:\\a.txt"));
        QCOMPARE(QString::fromUtf16(out[1]), QStringLiteral("/home/ann/照片.jpg"));
        // The empty path pushed above comes back as an empty string, not as a null pointer.
        QCOMPARE(QString::fromUtf16(out[2]), QString()); // an empty entry is an empty string
        QCOMPARE(queue.count(), 0);

        // Room for one while three wait: one handed out, two discarded.
        queue.push({u16("1"), u16("2"), u16("3")});
        const char16_t *one[1] = {};
        // take empties the whole queue even when the array holds fewer: the first path is handed
        // out and the other two are dropped.
        QCOMPARE(queue.take(one, 1), 1);
        QCOMPARE(QString::fromUtf16(one[0]), QStringLiteral("1"));
        QCOMPARE(queue.count(), 0);
        queue.freeHandedOut();
    }

    void exportsUseTheProcessQueue()
    {
        // The exports work on processDropQueue, so every drop is taken and freed before the test
        // ends, leaving the shared queue empty.
        qov::processDropQueue().push({u16("/x"), u16("/y")});
        QCOMPARE(qov_drop_count(), 2);
        const char16_t *out[2] = {};
        QCOMPARE(qov_take_drops(out, 2), 2);
        QCOMPARE(QString::fromUtf16(out[1]), QStringLiteral("/y"));
        qov_free_drop_strings();
        QCOMPARE(qov_drop_count(), 0);

        // Where the newest drop landed, when the window said.
        std::int32_t x = -1;
        std::int32_t y = -1;
        // No drop point has been given yet, so the call reports 0.
        QCOMPARE(qov_last_drop_point(&x, &y), 0);
        qov::processDropQueue().push({u16("/z")}, qov::DropPoint{120, 48});
        QCOMPARE(qov_last_drop_point(&x, &y), 1);
        QCOMPARE(QPoint(x, y), QPoint(120, 48));
        // A push with no paths keeps the earlier point, even though it carries a point of its own.
        qov::processDropQueue().push({}, qov::DropPoint{1, 1}); // nothing dropped: nothing changes
        QCOMPARE(qov_last_drop_point(&x, &y), 1);
        QCOMPARE(QPoint(x, y), QPoint(120, 48));
        qov::processDropQueue().push({u16("/w")});
        // A push without a point clears the last one, and a null x pointer also gives 0.
        QCOMPARE(qov_last_drop_point(&x, &y), 0);
        QCOMPARE(qov_last_drop_point(nullptr, &y), 0);
        const char16_t *rest[2] = {};
        // Takes /z and /w, which are still waiting, so the process queue ends empty.
        qov_take_drops(rest, 2);
        qov_free_drop_strings();
    }

    void dragOutArgument_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("paths");
        // The rows show that \\, \/ and \" are decoded while other escapes keep their backslash,
        // and that empty literals and literals with bad UTF-8 are skipped. An unclosed literal or
        // text with no literal gives no paths.
        QTest::newRow("doubled backslashes") << QByteArray("[\"C:\\\\dl\\\\a.txt\"]") << QStringList{"C:\\dl\\a.txt"};
        QTest::newRow("two paths") << QByteArray("[\"/a\", \"/b c\"]") << QStringList{"/a", "/b c"};
        QTest::newRow("escaped slash and quote") << QByteArray("[\"a\\/b\\\"") << QStringList{"a/b\\"};
        QTest::newRow("other escape kept") << QByteArray("[\"line\\nbreak\"]") << QStringList{"line\\nbreak"};
        QTest::newRow("non-ASCII") << QByteArray("[\"/home/ann/照片.jpg\"]") << QStringList{"/home/ann/照片.jpg"};
        QTest::newRow("empty array") << QByteArray("[]") << QStringList{};
        QTest::newRow("no literal") << QByteArray("not json at all") << QStringList{};
        QTest::newRow("empty literal skipped") << QByteArray("[\"\", \"/a\"]") << QStringList{"/a"};
        QTest::newRow("bad UTF-8 skipped") << QByteArray("[\"\xff\xfe\", \"/ok\"]") << QStringList{"/ok"};
        QTest::newRow("unclosed") << QByteArray("[\"/a") << QStringList{};
    }
    void dragOutArgument()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, paths);
        QCOMPARE(toList(qov::parseDragOutArgument(json.constData())), paths);
    }

    void dropFilesBlockBytes()
    {
        const auto one = qov::buildDropFilesBlock({u"C:\\a"});
        // The 20-byte header, then "C:\a" as four UTF-16 units (8 bytes) and its 2-byte NUL, then
        // the 2-byte NUL that ends the list: 32 bytes.
        QCOMPARE(one.size(), std::size_t(20 + (2 * 4 + 2) + 2));
        // pFiles is the offset of the path list, which follows the 20-byte header directly; bytes
        // 4, 8 and 12 are the low bytes of the point and of fNC, and fWide at byte 16 marks the
        // paths as UTF-16.
        QCOMPARE(int(one[0]), 20); // pFiles
        QCOMPARE(int(one[16]), 1); // fWide
        for (int i : {4, 8, 12})
            QCOMPARE(int(one[i]), 0);
        QCOMPARE(int(one[20]), int('C'));
        QCOMPARE(int(one[22]), int(':'));
        QCOMPARE(int(one[24]), int('\\'));
        // the path's NUL, then the list's NUL
        QCOMPARE(int(one[28]) + int(one[29]) + int(one[30]) + int(one[31]), 0);

        const auto two = qov::buildDropFilesBlock({u"a", u"\u7167"});
        // 20 + "a" plus NUL (4) + U+7167 plus NUL (4) + the final NUL (2) = 30, with the second
        // path starting at byte 24.
        QCOMPARE(two.size(), std::size_t(20 + 4 + 4 + 2));
        QCOMPARE(int(two[24]), 0x67); // 照 = U+7167, little-endian
        QCOMPARE(int(two[25]), 0x71);
    }
};

QTEST_GUILESS_MAIN(TstHostUnits)
#include "tst_host_units.moc"
