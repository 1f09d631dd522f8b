// Which bytes a download in segments fetches next, and what it tells a later run it has.

#include "net/rate_limit.h"
#include "net/segment_plan.h"

#include <QtTest>

#include <thread>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

using Spans = QList<ByteSpan>;

QString show(const Spans &spans)
{
    QStringList parts;
    for (const ByteSpan &span : spans)
        parts << QStringLiteral("[%1,%2)").arg(span.begin).arg(span.end);
    return parts.join(u' ');
}

/// The pieces a plan starts with, as spans still to fetch.
Spans piecesOf(const SegmentPlan &plan, int count)
{
    Spans spans;
    for (int i = 0; i < count; ++i)
        spans.append(ByteSpan{plan.piece(i).pos, plan.piece(i).end});
    return spans;
}

} // namespace

Q_DECLARE_METATYPE(Spans)

class TstSegmentPlan : public QObject
{
    Q_OBJECT

private slots:
    void firstPieces_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<Spans>("done");
        QTest::addColumn<int>("connections");
        QTest::addColumn<Spans>("pieces");
        QTest::newRow("fresh, four connections")
            << 32 * kMiB << Spans{} << 4
            << Spans{{0, 8 * kMiB}, {8 * kMiB, 16 * kMiB}, {16 * kMiB, 24 * kMiB}, {24 * kMiB, 32 * kMiB}};
        QTest::newRow("fresh, one connection") << 32 * kMiB << Spans{} << 1 << Spans{{0, 32 * kMiB}};
        QTest::newRow("a prefix written before")
            << 20 * kMiB << Spans{{0, 12 * kMiB}} << 2 << Spans{{12 * kMiB, 16 * kMiB}, {16 * kMiB, 20 * kMiB}};
        QTest::newRow("holes between spans, enough of them")
            << 10 * kMiB << Spans{{kMiB, 2 * kMiB}, {4 * kMiB, 9 * kMiB}} << 3
            << Spans{{0, kMiB}, {2 * kMiB, 4 * kMiB}, {9 * kMiB, 10 * kMiB}};
        QTest::newRow("holes too small to halve")
            << 4 * kMiB << Spans{{kMiB, 3 * kMiB}} << 8 << Spans{{0, kMiB}, {3 * kMiB, 4 * kMiB}};
        QTest::newRow("spans out of order, touching and past the end")
            << 8 * kMiB << Spans{{6 * kMiB, 20 * kMiB}, {0, kMiB}, {kMiB, 2 * kMiB}, {3 * kMiB, 3 * kMiB}} << 1
            << Spans{{2 * kMiB, 6 * kMiB}};
    }
    void firstPieces()
    {
        QFETCH(qint64, size);
        QFETCH(Spans, done);
        QFETCH(int, connections);
        QFETCH(Spans, pieces);
        const SegmentPlan plan(size, done, connections, kMiB);
        QCOMPARE(show(piecesOf(plan, int(pieces.size()))), show(pieces));
        qint64 left = 0;
        for (const ByteSpan &piece : pieces)
            left += piece.length();
        QCOMPARE(plan.doneBytes(), size - left);
    }

    // Connections that run out of pieces take the back half of the largest one left, until
    // halves would be smaller than the smallest piece; the spans written add up to the file.
    void idleConnectionsShareTheRest()
    {
        SegmentPlan plan(16 * kMiB, {}, 2, kMiB);
        const int a = *plan.take();
        const int b = *plan.take();
        QCOMPARE(plan.piece(a).end, 8 * kMiB);
        plan.advance(b, 8 * kMiB); // b is done with [8, 16)
        plan.advance(a, 2 * kMiB);
        plan.release(b);
        // b comes back: the back half of what a has left, [5, 8).
        const int c = *plan.take();
        QCOMPARE(plan.piece(c).pos, 5 * kMiB);
        QCOMPARE(plan.piece(c).end, 8 * kMiB);
        QCOMPARE(plan.piece(a).end, 5 * kMiB);
        QCOMPARE(show(plan.done()), show(Spans{{0, 2 * kMiB}, {8 * kMiB, 16 * kMiB}}));
        // a piece is never written past its new end
        plan.advance(a, 9 * kMiB);
        QCOMPARE(plan.piece(a).pos, 5 * kMiB);
        plan.advance(c, 2 * kMiB);
        // 1 MiB left in all: nothing to share
        QVERIFY(!plan.take());
        QVERIFY(!plan.complete());
        // a connection that gives up leaves its piece to the next one
        plan.release(c);
        const int d = *plan.take();
        QCOMPARE(d, c);
        plan.advance(d, kMiB);
        QVERIFY(plan.complete());
        QCOMPARE(show(plan.done()), show(Spans{{0, 16 * kMiB}}));
    }

    // Each steal splits a running piece and appends its back half; the list grows past what it
    // had room for, and the front half must still end where the back half begins.
    void stealingNeverOverlaps()
    {
        SegmentPlan plan(1024 * kMiB, {}, 1, kMiB);
        QList<int> running{*plan.take()};
        while (const std::optional<int> stolen = plan.take())
            running.append(*stolen);
        QVERIFY(running.size() > 100);
        Spans spans = piecesOf(plan, int(running.size()));
        std::sort(spans.begin(), spans.end(), [](const ByteSpan &a, const ByteSpan &b) { return a.begin < b.begin; });
        qint64 at = 0;
        for (const ByteSpan &span : std::as_const(spans)) {
            QCOMPARE(span.begin, at);
            at = span.end;
        }
        QCOMPARE(at, 1024 * kMiB);
    }

    // Off, the limit grants everything; on, what it grants over a time stays near the rate,
    // and a pause does not save up a burst.
    void rateLimitGrants()
    {
        RateLimit limit;
        QCOMPARE(limit.take(10 * kMiB), 10 * kMiB);
        limit.setRate(kMiB);
        const RateLimit::Mover one(&limit);
        const RateLimit::Mover two(&limit);
        // Nothing in the bucket yet: only what the rate gave in the moment since (a slow build
        // takes some microseconds between the two calls), far below a share.
        const qint64 atOnce = limit.take(kMiB);
        QVERIFY2(atOnce < kMiB / 100, qPrintable(QString::number(atOnce)));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const qint64 first = limit.take(kMiB);
        // one share of the bucket, which holds a tenth of a second's worth at most
        QVERIFY2(first > 0 && first <= kMiB / 10 / 2 + 1, qPrintable(QString::number(first)));
        QVERIFY(limit.wait().count() >= 1);
        limit.setRate(0);
        QCOMPARE(limit.take(kMiB), kMiB);
        QCOMPARE(limit.wait().count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstSegmentPlan)
#include "tst_segment_plan.moc"
