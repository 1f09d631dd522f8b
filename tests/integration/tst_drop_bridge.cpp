/*
 * Tests the drop path and the drag-out path inside one process, with the host's exports linked in
 * directly. Files pushed onto the process drop queue reach DropCoordinator, which passes the
 * usable paths to the onDrop callback and writes "[DROP]" lines to the crash log that dropLines
 * reads back. NativeDrop::dragOut sends its paths to qov_start_drag_out, which this file defines
 * to record the call in hostCalls instead of dragging. initTestCase must run first: it sets the
 * environment, initialises the log and registers the callback.
 */
#include "drop_queue.h"
#include "exports.h"

#include "logging/crash_log.h"
#include "bridge/drop_coordinator.h"
#include "bridge/native_drop.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

std::u16string u16(const QString &text)
{
    // The length is counted in UTF-16 code units, matching utf16(), so non-ASCII names such as the
    // photo file convert intact.
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

QStringList dropLines(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Keeps only the text after the tag; 7 is the length of "[DROP] ", so "time [DROP] msg"
        // yields "msg".
        const qsizetype at = line.indexOf(QStringLiteral("[DROP] "));
        if (at >= 0)
            lines << line.mid(at + 7);
    }
    return lines;
}

/// What the host's drag-out export was handed.
struct HostCalls
{
    int count = 0;
    QByteArray json;
};

// A function-local static shared by the exported function and the tests, which reset it with
// hostCalls() = {} before checking.
HostCalls &hostCalls()
{
    static HostCalls calls;
    return calls;
}

} // namespace

// The host's drag-out as this process exports it: it records the call instead of dragging.
std::int32_t qov_start_drag_out(const char *json)
{
    // Counts and copies the JSON, then returns 7 so the test can see the host's answer come back
    // unchanged through dragOut.
    ++hostCalls().count;
    hostCalls().json = json;
    return 7;
}

// The host's queue and exports live in this very process, as they do in qov_client.
class TstDropBridge : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QList<QStringList> m_drops;

    // Creates an empty file in the temporary directory and returns its full path; QFile closes it
    // on leaving scope.
    QString touch(const QString &name)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        return file.fileName();
    }

private slots:
    void initTestCase()
    {
        // Points APPDATA into the temporary directory before CrashLog::init runs.
        qputenv("APPDATA", m_dir.filePath(QStringLiteral("appdata")).toUtf8());
        CrashLog::init();
        DropCoordinator::instance().setOnDrop(
            [this](const QStringList &paths, std::optional<QPoint>) { m_drops.append(paths); });
        DropCoordinator::instance().start();
        // The second start must add no log line, as the comparison below checks.
        DropCoordinator::instance().start();
        QCOMPARE(dropLines(CrashLog::filePath()), QStringList{"启动拖放监听"});
    }

    void dropsReachTheUploadOnceEach()
    {
        m_drops.clear();
        const QString a = touch(QStringLiteral("a.txt"));
        const QString b = touch(QStringLiteral("b 照片.jpg"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("folder")));
        const QString folder = m_dir.filePath(QStringLiteral("folder"));
        // Delivery happens asynchronously, so QTRY_COMPARE waits for the callback.
        qov::processDropQueue().push({u16(a), u16(b), u16(folder)});
        QTRY_COMPARE(m_drops.size(), 1);
        QCOMPARE(m_drops.first(), (QStringList{a, b, folder}));
        QVERIFY(dropLines(CrashLog::filePath()).contains(QStringLiteral("拖入 3 项: a.txt, b 照片.jpg, folder")));
        QCOMPARE(qov::processDropQueue().count(), 0);
    }

    void missingItemsAreSkippedAndLogged()
    {
        m_drops.clear();
        QStringList paths;
        for (int i = 1; i <= 5; ++i)
            paths << touch(QStringLiteral("f%1.bin").arg(i));
        // Removes f4.bin, so 5 items are queued, 4 arrive, and the log names only the first three
        // followed by "...".
        QFile::remove(paths.at(3));
        std::vector<std::u16string> queued;
        for (const QString &path : paths)
            queued.push_back(u16(path));
        qov::processDropQueue().push(queued);
        QTRY_COMPARE(m_drops.size(), 1);
        QCOMPARE(m_drops.first().size(), 4);
        const QStringList lines = dropLines(CrashLog::filePath());
        QVERIFY(lines.contains(QStringLiteral("拖入 5 项: f1.bin, f2.bin, f3.bin ...")));
        QVERIFY(lines.contains(QStringLiteral("跳过 1 个不可用项")));

        // Nothing usable: the upload still hears of it, with an empty list.
        m_drops.clear();
        qov::processDropQueue().push({u16(m_dir.filePath(QStringLiteral("gone")))});
        QTRY_COMPARE(m_drops.size(), 1);
        QVERIFY(m_drops.first().isEmpty());
    }

    void dragOutWithoutPathsDoesNotCallTheHost()
    {
        hostCalls() = {};
        // An empty list returns -1 without reaching the host export.
        QCOMPARE(QCoro::waitFor(NativeDrop::instance().dragOut({})), -1);
        QCOMPARE(hostCalls().count, 0);
        // With paths, the host gets them as one JSON array and its answer comes back.
        const QStringList paths{QStringLiteral("/dl/a \"b\".txt"), QStringLiteral("/dl/照片.jpg")};
        QCOMPARE(QCoro::waitFor(NativeDrop::instance().dragOut(paths)), 7);
        QCOMPARE(hostCalls().count, 1);
        QCOMPARE(QJsonDocument::fromJson(hostCalls().json).array().toVariantList(), QVariant(paths).toList());
        // A backslash path yields its last name; "/x/" ends in a separator and yields an empty
        // string.
        QCOMPARE(DropCoordinator::shortName(QStringLiteral("C:\\dl\\a.txt")), QStringLiteral("a.txt"));
        QCOMPARE(DropCoordinator::shortName(QStringLiteral("/x/")), QString());
    }
};

// QTEST_GUILESS_MAIN supplies the QCoreApplication event loop that the QTRY_ waits spin.
QTEST_GUILESS_MAIN(TstDropBridge)
#include "tst_drop_bridge.moc"
