/*
 * Checks the display texts of a transfer task: byte and speed formatting, the status line for each
 * state, the relative finish time, and the path and progress derived from the task's fields. Rows
 * set plain fields on a TransferTask and compare the resulting strings exactly.
 */
#include "transfers/transfer_task.h"

#include <QtTest>

class TstTransferTexts : public QObject
{
    Q_OBJECT

private slots:
    // Byte counts below 1024 stay in bytes. KB is rounded to a whole number, so 1536 gives 2 KB;
    // MB shows one decimal and GB two. Speeds never go past MB, so 1 GiB per second reads 1024.0
    // MB/s.
    void bytesAndSpeeds_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("speed");
        QTest::newRow("0") << qint64(0) << "0 B"
                           << "0 B/s";
        QTest::newRow("500") << qint64(500) << "500 B"
                             << "500 B/s";
        QTest::newRow("1023") << qint64(1023) << "1023 B"
                              << "1023 B/s";
        QTest::newRow("1024") << qint64(1024) << "1 KB"
                              << "1 KB/s";
        QTest::newRow("1536 rounds up") << qint64(1536) << "2 KB"
                                        << "2 KB/s";
        QTest::newRow("2048") << qint64(2048) << "2 KB"
                              << "2 KB/s";
        QTest::newRow("1 MiB") << qint64(1048576) << "1.0 MB"
                               << "1.0 MB/s";
        QTest::newRow("10 MiB") << qint64(10485760) << "10.0 MB"
                                << "10.0 MB/s";
        QTest::newRow("1 GiB") << qint64(1073741824) << "1.00 GB"
                               << "1024.0 MB/s";
        QTest::newRow("5.5 GiB") << qint64(5905580032) << "5.50 GB"
                                 << "5632.0 MB/s";
    }
    void bytesAndSpeeds()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QFETCH(QString, speed);
        QCOMPARE(formatBytes(bytes), text);
        QCOMPARE(formatSpeed(double(bytes)), speed);
    }

    // While transferring, the status is the speed plus the remaining time, (size − done) / speed,
    // and stays empty until a speed is known. Paused shows done/size only once something is done.
    // Failed shows the error, or a generic word when there is none.
    void statusTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("status");
        const int waiting = int(TransferState::Waiting), transferring = int(TransferState::Transferring),
                  paused = int(TransferState::Paused), success = int(TransferState::Success),
                  failed = int(TransferState::Failed), canceled = int(TransferState::Canceled);
        QTest::newRow("waiting") << waiting << qint64(10) << qint64(0) << 0.0 << ""
                                 << "排队中…";
        QTest::newRow("transferring, no speed yet") << transferring << qint64(10) << qint64(0) << 0.0 << ""
                                                    << "";
        // 1024 bytes left at 2048 B/s is half a second, shown as under one second. An unknown size
        // of 0 reads the same.
        QTest::newRow("under a second") << transferring << qint64(2048) << qint64(1024) << 2048.0 << ""
                                        << "2 KB/s · 剩余不到 1 秒";
        QTest::newRow("size unknown") << transferring << qint64(0) << qint64(1024) << 2048.0 << ""
                                      << "2 KB/s · 剩余不到 1 秒";
        QTest::newRow("seconds") << transferring << qint64(10240) << qint64(0) << 1024.0 << ""
                                 << "1 KB/s · 剩余 10 秒";
        // 61 seconds left is rounded up to 2 minutes, and the hours row does the same: 3601
        // seconds reads as 2 hours.
        QTest::newRow("minutes round up") << transferring << qint64(61 * 1024) << qint64(0) << 1024.0 << ""
                                          << "1 KB/s · 剩余约 2 分钟";
        QTest::newRow("hours") << transferring << qint64(3601) * 1024 << qint64(0) << 1024.0 << ""
                               << "1 KB/s · 剩余约 2 小时";
        QTest::newRow("paused, nothing done") << paused << qint64(10485760) << qint64(0) << 0.0 << ""
                                              << "已暂停";
        QTest::newRow("paused") << paused << qint64(10485760) << qint64(1048576) << 0.0 << ""
                                << "已暂停 · 1.0 MB/10.0 MB";
        QTest::newRow("success") << success << qint64(1) << qint64(1) << 0.0 << ""
                                 << "已完成";
        QTest::newRow("failed with text") << failed << qint64(1) << qint64(0) << 0.0 << "下载失败"
                                          << "下载失败";
        QTest::newRow("failed without text") << failed << qint64(1) << qint64(0) << 0.0 << ""
                                             << "失败";
        QTest::newRow("canceled") << canceled << qint64(1) << qint64(0) << 0.0 << ""
                                  << "已取消";
    }
    void statusTexts()
    {
        QFETCH(int, state);
        QFETCH(qint64, size);
        QFETCH(qint64, done);
        QFETCH(double, speed);
        QFETCH(QString, error);
        QFETCH(QString, status);
        TransferTask task;
        task.state = TransferState(state);
        task.size = size;
        task.transferred = done;
        task.speed = speed;
        // An empty column leaves task.error untouched, so the failed row without text shows the
        // fallback word.
        if (!error.isEmpty())
            task.error = error;
        QCOMPARE(task.statusText(), status);
    }

    // Under 60 seconds reads as just now. After that come whole minutes, hours and days, each
    // truncated, so 3599 seconds is 59 minutes.
    void timeTexts_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << "刚刚";
        QTest::newRow("59 s") << qint64(59) << "刚刚";
        QTest::newRow("1 min") << qint64(60) << "1 分钟前";
        QTest::newRow("59 min") << qint64(3599) << "59 分钟前";
        QTest::newRow("1 h") << qint64(3600) << "1 小时前";
        QTest::newRow("23 h") << qint64(86399) << "23 小时前";
        QTest::newRow("1 day") << qint64(86400) << "1 天前";
    }
    void timeTexts()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        TransferTask task;
        QCOMPARE(task.timeText(), QString());
        const QDateTime now = QDateTime::currentDateTime();
        task.finishedAt = now.addSecs(-secondsAgo);
        // The same now that finishedAt was derived from is passed in, so the result does not
        // depend on the clock.
        QCOMPARE(task.timeText(now), text);
    }

    // remotePath avoids a doubled slash when targetDir is "/". An upload has no saved path.
    // Progress is capped at 1.0 even when transferred exceeds size, as with 9 of 4.
    void derivedPaths()
    {
        TransferTask upload;
        upload.kind = TransferKind::Upload;
        upload.name = QStringLiteral("a.txt");
        upload.targetDir = QStringLiteral("/");
        QCOMPARE(upload.remotePath(), QStringLiteral("/a.txt"));
        upload.targetDir = QStringLiteral("/docs");
        QCOMPARE(upload.remotePath(), QStringLiteral("/docs/a.txt"));
        QCOMPARE(upload.savedPath(), QString());
        upload.size = 4;
        upload.transferred = 9;
        QCOMPARE(upload.progress(), 1.0);
    }
};

QTEST_GUILESS_MAIN(TstTransferTexts)
#include "tst_transfer_texts.moc"
