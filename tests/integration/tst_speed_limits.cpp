// The speed limits: downloads over one connection and in segments, and uploads, go no faster
// than the limit; changing it takes effect in the transfers already running.

#include "api_fixture.h"
#include "coro_test.h"

#include "net/cancel_token.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace qovtest;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

enum class Way { Download, Upload };

} // namespace

Q_DECLARE_METATYPE(Way)

class TstSpeedLimits : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_local;

    QCoro::Task<bool> transfer(AlistApi &api, Way way, const QString &dir, ProgressFn progress = {})
    {
        if (way == Way::Download)
            return api.downloadFile(QStringLiteral("/files/big.bin"), dir, QStringLiteral("big.bin"),
                                    std::move(progress), nullptr);
        return api.uploadFile(m_local.filePath(QStringLiteral("big.bin")), QStringLiteral("/files/up"),
                              QStringLiteral("big.bin"), std::move(progress), nullptr);
    }

    /// The same file of `size` bytes on the server (/files/big.bin) and here (to upload).
    QByteArray bothSides(ApiFixture &fixture, qint64 size)
    {
        const QByteArray content = pattern(size);
        fixture.write(QStringLiteral("/files/big.bin"), content);
        QFile local(m_local.filePath(QStringLiteral("big.bin")));
        if (!local.open(QIODevice::WriteOnly | QIODevice::Truncate) || local.write(content) != size)
            return {};
        return content;
    }

private slots:
    void transfersKeepToTheLimit_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("download, one connection") << Way::Download << 6 * kMiB << 4 * kMiB;
        QTest::newRow("download in segments") << Way::Download << 24 * kMiB << 16 * kMiB;
        QTest::newRow("upload") << Way::Upload << 6 * kMiB << 4 * kMiB;
    }
    // Only the least time is checked: a loaded machine may take longer, never shorter. The
    // limit lets a tenth of a second's worth go at once.
    void transfersKeepToTheLimit()
    {
        QFETCH(Way, way);
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        ApiFixture fixture;
        const QByteArray content = bothSides(fixture, size);
        QCOMPARE(content.size(), size);
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        (way == Way::Download ? admin->pace.download : admin->pace.upload).setRate(limit);
        const QString dir = m_local.filePath(QStringLiteral("dl-%1").arg(QTest::currentDataTag()));

        // What the transfer page's speed is taken from: it never goes back, and the speed taken
        // from it stays near the limit (connections that each wrote a piece at about the same
        // moment once made it read half as much again).
        QList<QPair<qint64, qint64>> steps;
        QElapsedTimer clock;
        const ProgressFn progress = [&steps, &clock](qint64 done, qint64) {
            steps.append({clock.elapsed(), done});
        };
        clock.start();
        QVERIFY(QCoro::waitFor(transfer(*admin, way, dir, progress)));
        const qint64 tookMs = clock.elapsed();
        QCOMPARE(steps.last().second, size);
        qsizetype from = 0;
        for (qsizetype i = 1; i < steps.size(); ++i) {
            QVERIFY(steps.at(i).second >= steps.at(i - 1).second);
            // As the queue takes a task's speed: over the time since it last took it, once that
            // is more than 0.3 s.
            const qint64 windowMs = steps.at(i).first - steps.at(from).first;
            if (way == Way::Download && windowMs > 300 && i + 1 < steps.size()) {
                const double speed = double(steps.at(i).second - steps.at(from).second) * 1000 / windowMs;
                QVERIFY2(speed <= 1.4 * limit, qPrintable(QStringLiteral("%1 B/s").arg(speed)));
                from = i;
            }
        }
        const qint64 leastMs = (size - limit / 10) * 1000 / limit;
        QVERIFY2(tookMs >= leastMs, qPrintable(QStringLiteral("%1 ms, at least %2").arg(tookMs).arg(leastMs)));
        QVERIFY((way == Way::Download ? QFile(dir + "/big.bin").size()
                                      : QFileInfo(fixture.local("/files/up/big.bin")).size())
                == size);
    }

    void aNewLimitReachesRunningTransfers_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<qint64>("size");
        QTest::newRow("download in segments") << Way::Download << 32 * kMiB;
        QTest::newRow("upload") << Way::Upload << 8 * kMiB;
    }
    // A transfer started under a tight limit keeps to it, and finishes soon after the limit is
    // lifted while it runs.
    void aNewLimitReachesRunningTransfers()
    {
        QFETCH(Way, way);
        QFETCH(qint64, size);
        ApiFixture fixture;
        const QByteArray content = bothSides(fixture, size);
        QCOMPARE(content.size(), size);
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        RateLimit &limit = way == Way::Download ? admin->pace.download : admin->pace.upload;
        limit.setRate(kMiB);
        const QString dir = m_local.filePath(QStringLiteral("dl-change-%1").arg(QTest::currentDataTag()));

        qint64 doneAtLift = -1;
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(800, [&] { limit.setRate(0); });
        const ProgressFn progress = [&](qint64 done, qint64) {
            if (doneAtLift < 0 && clock.elapsed() >= 700)
                doneAtLift = done;
        };
        QVERIFY(QCoro::waitFor(transfer(*admin, way, dir, progress)));
        const qint64 tookMs = clock.elapsed();
        // Under the limit the first 0.7 s carried at most about 0.8 MiB, with the buffers the
        // progress counts from (the upload's file is read ahead of the connection by 2 MiB).
        QVERIFY2(doneAtLift >= 0 && doneAtLift <= 3 * kMiB, qPrintable(QString::number(doneAtLift)));
        // Without the lift the rest would take many seconds.
        QVERIFY2(tookMs < (size / kMiB) * 1000 / 2, qPrintable(QStringLiteral("%1 ms").arg(tookMs)));
    }
};

QTEST_GUILESS_MAIN(TstSpeedLimits)
#include "tst_speed_limits.moc"
