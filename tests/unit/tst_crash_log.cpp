/*
 * Unit tests for the crash log: each test points APPDATA at its own subfolder of one shared
 * temporary directory, then calls CrashLog::init, writes through CrashLog::write or
 * CrashLog::error, and reads the resulting app.log back line by line. Between them the tests check
 * the line format, rotation at CrashLog::kRotateAbove, the width of the time stamp, how long
 * stacks are cut, logging that stays off when the folder can't be made, the XDG fallback, and the
 * hooks for Qt messages and for tasks that fail unobserved. cleanup disables the log after every
 * test, so the next init starts with nothing open.
 */
#include "logging/crash_log.h"
#include "utils/fire_and_forget.h"

#include "models/errors.h"

#include <QCoroTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/// A log line: its time stamp, the category in brackets, the text.
QRegularExpression logLine()
{
    // Group 1 holds three extra fractional digits when the stamp has six rather than three, group
    // 2 holds the category and group 3 the rest of the line, which the tests compare with
    // captured(2) and captured(3).
    return QRegularExpression(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})? \\[([A-Z]+)\\] (.*)$"));
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    // A missing or unreadable log gives an empty list, so a test that expects lines fails on the
    // count rather than on the open.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // A log that ends in a newline would otherwise split into one extra empty entry, so "a\nb\n"
    // gives two lines, not three.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeFile(const QString &path, qint64 size, char fill = 'x')
{
    QFile file(path);
    // QVERIFY fails the test and returns from this helper only, so the caller goes on after a
    // failed write.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(QByteArray(size, fill)) == size);
}

// The 10 ms wait makes the throw happen after fireAndForget has returned, when nobody awaits the
// task, so the message can reach the log only through the hook that install sets up.
QCoro::Task<> failLater()
{
    QTimer timer;
    timer.start(10);
    co_await timer;
    throw AlistApiException(QStringLiteral("迟到的失败"));
}

} // namespace

class TstCrashLog : public QObject
{
    Q_OBJECT

private:
    // One directory serves all tests, and each test uses a subfolder named after its test
    // function, so logs from earlier tests never mix in.
    QTemporaryDir m_dir;
    QString m_logDir;

private slots:
    void init()
    {
        const QString appData = m_dir.filePath(QTest::currentTestFunction());
        // Set before any CrashLog::init call in the test, which resolves the log folder from this
        // variable, as the filePath check below shows.
        qputenv("APPDATA", appData.toUtf8());
        m_logDir = appData + "/qov-client/logs";
    }
    void cleanup() { CrashLog::disable(); }

    void startLineAndFormat()
    {
        CrashLog::init();
        QVERIFY(CrashLog::enabled());
        QCOMPARE(CrashLog::filePath(), m_logDir + "/app.log");
        // The message holds a newline, so only its first part gets the stamp and category, and the
        // second part is written on its own line.
        CrashLog::write(QStringLiteral("DROP"), QStringLiteral("两行\n消息"));

        const QStringList lines = readLines(m_logDir + "/app.log");
        // The start line that init writes, plus the two lines of the message.
        QCOMPARE(lines.size(), 3);
        const auto start = logLine().match(lines.at(0));
        QVERIFY2(start.hasMatch(), qPrintable(lines.at(0)));
        QCOMPARE(start.captured(2), QStringLiteral("APP"));
        // The start line ends with the current process id.
        QCOMPARE(start.captured(3), QStringLiteral("启动 v1.2.0 pid=%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(logLine().match(lines.at(1)).hasMatch());
        QVERIFY(lines.at(1).endsWith(QStringLiteral("[DROP] 两行")));
        QCOMPARE(lines.at(2), QStringLiteral("消息"));
    }

    void rotatesWhileRunningAtTheSameThreshold()
    {
        QVERIFY(QDir().mkpath(m_logDir));
        const QString log = m_logDir + "/app.log";
        writeFile(m_logDir + "/app.log.1", 10, 'o'); // an older rotation, replaced below
        writeFile(log, CrashLog::kRotateAbove, 'x');
        // At the limit the start does not rotate; its start line takes the log past it.
        CrashLog::init();
        // A log exactly at the limit is not rotated on start, so the older rotation keeps its 10
        // bytes.
        QCOMPARE(QFileInfo(m_logDir + "/app.log.1").size(), 10);
        QVERIFY(QFileInfo(log).size() > CrashLog::kRotateAbove);

        // The first line past the limit starts a new file; the full one becomes app.log.1.
        CrashLog::write(QStringLiteral("T"), QStringLiteral("after"));
        // The rotated file is the old log together with its start line, which is why it is larger
        // than the limit.
        QVERIFY(QFileInfo(m_logDir + "/app.log.1").size() > CrashLog::kRotateAbove);
        const QStringList lines = readLines(log);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QStringLiteral("[T] after")), qPrintable(lines.first()));
    }
    void timestampShowsMicrosecondsOnlyWhenSet()
    {
        // The stamp is read 50 times because the microsecond part varies between calls. Date, "T",
        // time, dot and three digits make 23 characters, and 26 appear only when the extra digits
        // aren't "000".
        for (int i = 0; i < 50; ++i) {
            const QString stamp = CrashLog::timestamp();
            QVERIFY2(stamp.size() == 23 || (stamp.size() == 26 && !stamp.endsWith(QStringLiteral("000"))),
                     qPrintable(stamp));
        }
    }

    void rotation_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotated");
        // 2097152 is 2 × 1024 × 1024, so the two rows sit at the limit and one byte past it.
        QTest::newRow("exactly 2 MiB stays") << qint64(2097152) << false;
        QTest::newRow("one byte more rotates") << qint64(2097153) << true;
    }
    void rotation()
    {
        QFETCH(qint64, size);
        QFETCH(bool, rotated);
        QVERIFY(QDir().mkpath(m_logDir));
        writeFile(m_logDir + "/app.log", size, 'n');
        writeFile(m_logDir + "/app.log.1", 10, 'o');

        CrashLog::init();
        QVERIFY(CrashLog::enabled());
        if (rotated) {
            // The old app.log.1 is replaced by the old app.log; a new log starts.
            QCOMPARE(QFileInfo(m_logDir + "/app.log.1").size(), size);
            const QStringList lines = readLines(m_logDir + "/app.log");
            QCOMPARE(lines.size(), 1);
            QVERIFY(lines.first().contains(QStringLiteral("[APP] 启动 v1.2.0")));
        } else {
            QCOMPARE(QFileInfo(m_logDir + "/app.log.1").size(), 10);
            // Without rotation, the start line is appended to the existing file, which makes it
            // larger than what was written.
            QVERIFY(QFileInfo(m_logDir + "/app.log").size() > size);
        }
        // Only one older rotation is kept, so an app.log.2 never appears.
        QVERIFY(!QFile::exists(m_logDir + "/app.log.2"));
    }

    void errorWithLongStack()
    {
        CrashLog::init();
        QStringList stack;
        // Forty frames are passed in, but only the first 12 reach the log.
        for (int i = 1; i <= 40; ++i)
            stack << QStringLiteral("#%1 frame").arg(i);
        CrashLog::error(QStringLiteral("TRACE"), AlistApiException(QStringLiteral("上传失败")), stack.join(u'\n'));

        const QStringList lines = readLines(m_logDir + "/app.log");
        // Start line, the error line, then "栈:" and 12 indented frames.
        QCOMPARE(lines.size(), 1 + 1 + 1 + 12);
        QVERIFY(lines.at(1).endsWith(QStringLiteral("[TRACE] 异常: 上传失败")));
        QVERIFY(lines.at(2).endsWith(QStringLiteral("[TRACE] 栈:")));
        // Each frame is written bare, indented by four spaces, with no stamp.
        QCOMPARE(lines.at(3), QStringLiteral("    #1 frame"));
        QCOMPARE(lines.at(14), QStringLiteral("    #12 frame"));
    }

    void unusableFolderLeavesLoggingOff()
    {
        // APPDATA points at a file, so the folder cannot be made.
        writeFile(m_dir.filePath("not-a-folder"), 1);
        // A regular file stands where the folder should be made, so creating the log folder under
        // it fails.
        qputenv("APPDATA", m_dir.filePath("not-a-folder").toUtf8());
        CrashLog::init();
        QVERIFY(!CrashLog::enabled());
        // With logging off, both calls must return quietly; the test passes if nothing crashes.
        CrashLog::write(QStringLiteral("APP"), QStringLiteral("lost"));
        CrashLog::error(QStringLiteral("APP"), QStringLiteral("lost"), QStringLiteral("stack"));
    }

    void folderWithoutAppData()
    {
        // Not the shared temporary folder: the user's own data folder.
        qunsetenv("APPDATA");
        qputenv("XDG_DATA_HOME", m_dir.filePath("xdg-data").toUtf8());
        // The exact path is compared only where the separator is '/'.
        if (QDir::separator() == u'/')
            QCOMPARE(CrashLog::folder(), m_dir.filePath("xdg-data/qov-client/logs"));
        CrashLog::init();
        QVERIFY(CrashLog::enabled());
        QVERIFY(QFile::exists(CrashLog::folder() + QDir::separator() + "app.log"));
    }

    void hooksCatchQtWarningsAndForgottenTasks()
    {
        CrashLog::init();
        // install routes Qt messages into the log: warnings go under the QT category and debug
        // output is dropped.
        CrashLog::install();
        qWarning("a warning from the toolkit");
        qDebug("debug output is not logged");

        fireAndForget(failLater());
        const QString log = m_logDir + "/app.log";
        // QTRY_VERIFY keeps the event loop running while it polls, which lets failLater's timer
        // fire and its exception be logged.
        QTRY_VERIFY(readLines(log).join(u'\n').contains(QStringLiteral("[ASYNC] 异常: 迟到的失败")));

        const QString text = readLines(log).join(u'\n');
        QVERIFY(text.contains(QStringLiteral("[QT] 异常: a warning from the toolkit")));
        QVERIFY(!text.contains(QStringLiteral("debug output")));
        // Puts Qt's default message handler back so later output doesn't go through the crash log
        // hook.
        qInstallMessageHandler(nullptr);
    }
};

QTEST_GUILESS_MAIN(TstCrashLog)
#include "tst_crash_log.moc"
