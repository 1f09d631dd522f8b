/*
 * Starts the helper program named by QOV_CRASH_HELPER with LOCALAPPDATA pointed at a temporary
 * folder. It then requires that the helper ended by crashing and left exactly one report, named
 * with eight and six digits, under qov-client/crash, holding "signal 11" and a backtrace.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstCrashReport : public QObject
{
    Q_OBJECT

private slots:
    void crashWritesAReportAndStillEnds()
    {
        QTemporaryDir local;
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), local.path());
        helper.setProcessEnvironment(env);
        helper.start(QStringLiteral(QOV_CRASH_HELPER));
        // waitForFinished returns false after 20 seconds without an exit, which fails the test.
        QVERIFY(helper.waitForFinished(20000));
        // The report must not stop the crash: the process has to end abnormally, not with an exit
        // code.
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

        const QDir folder(local.filePath(QStringLiteral("qov-client/crash")));
        const QStringList reports = folder.entryList({QStringLiteral("qov_client_*.txt")}, QDir::Files);
        QCOMPARE(reports.size(), 1);
        QVERIFY(
            QRegularExpression(QStringLiteral("^qov_client_\\d{8}_\\d{6}\\.txt$")).match(reports.first()).hasMatch());
        QFile report(folder.filePath(reports.first()));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray text = report.readAll();
        QVERIFY(text.contains("signal 11"));
        QVERIFY(text.contains("backtrace:"));
        // More than six newlines shows that frame lines follow the header.
        QVERIFY(text.count('\n') > 6); // frames follow
    }
};

QTEST_GUILESS_MAIN(TstCrashReport)
#include "tst_crash_report.moc"
