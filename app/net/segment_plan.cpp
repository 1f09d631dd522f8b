/*
 * Plans a segmented download as a list of pieces, each with a begin, a write position and an end.
 * The constructor fills the gaps around spans already done and halves the largest piece until
 * there are enough. take() hands out a free piece or splits the largest running one; advance()
 * moves a piece's position as bytes are written. done() rebuilds the written spans from the
 * earlier ones plus each piece's [begin, pos). Indexes handed out by take() stay valid because it
 * only appends.
 */
#include "net/segment_plan.h"

#include <algorithm>

SegmentPlan::SegmentPlan(qint64 size, const QList<ByteSpan> &done, int pieces, qint64 smallestPiece)
    : m_size(std::max<qint64>(size, 0))
    , m_smallest(std::max<qint64>(smallestPiece, 1))
    , m_doneBefore(merged(done, m_size))
{
    // The holes between what is done are the first pieces...
    qint64 at = 0;
    for (const ByteSpan &span : std::as_const(m_doneBefore)) {
        // Example: size 100 with done [10,30) gives holes [0,10) and [30,100).
        if (span.begin > at)
            m_pieces.append(Piece{at, at, span.begin});
        at = span.end;
    }
    if (at < m_size)
        m_pieces.append(Piece{at, at, m_size});
    // ...and the largest are halved until there are enough for every connection.
    while (m_pieces.size() < pieces) {
        const auto largest = std::max_element(m_pieces.begin(), m_pieces.end(),
                                              [](const Piece &a, const Piece &b) { return a.left() < b.left(); });
        // A piece shorter than twice the smallest is not split, so both halves stay at least
        // smallestPiece long; the loop may end with fewer pieces than asked for.
        if (largest == m_pieces.end() || largest->left() < 2 * m_smallest)
            break;
        // Example: a piece at 30 with 70 left splits at 65 into [30,65) and [65,100).
        const qint64 middle = largest->pos + largest->left() / 2;
        const Piece back{middle, middle, largest->end};
        largest->end = middle;
        // The back half goes right after its front, keeping the list in file order.
        m_pieces.insert(largest - m_pieces.begin() + 1, back);
    }
}

std::optional<int> SegmentPlan::take()
{
    for (int i = 0; i < m_pieces.size(); ++i) {
        Piece &free = m_pieces[i];
        // A released piece with bytes left is handed out again and resumes from its pos.
        if (!free.taken && free.left() > 0) {
            free.taken = true;
            return i;
        }
    }
    int largest = -1;
    for (int i = 0; i < m_pieces.size(); ++i) {
        const Piece &running = m_pieces.at(i);
        if (running.taken && (largest < 0 || running.left() > m_pieces.at(largest).left()))
            largest = i;
    }
    // Splitting needs at least twice the smallest piece left; otherwise the caller gets nothing to
    // do.
    if (largest < 0 || m_pieces.at(largest).left() < 2 * m_smallest)
        return std::nullopt;
    // The front half shrinks before the back half is appended: appending may move the list.
    Piece &front = m_pieces[largest];
    const qint64 middle = front.pos + front.left() / 2;
    const qint64 end = front.end;
    front.end = middle;
    m_pieces.append(Piece{middle, middle, end, true});
    return int(m_pieces.size() - 1);
}

void SegmentPlan::release(int piece)
{
    m_pieces[piece].taken = false;
}

void SegmentPlan::advance(int piece, qint64 bytes)
{
    Piece &p = m_pieces[piece];
    // Negative counts are ignored, and the position never passes the end, which may have moved
    // when the back half went to another connection.
    p.pos = std::min(p.pos + std::max<qint64>(bytes, 0), p.end);
}

bool SegmentPlan::complete() const
{
    return std::all_of(m_pieces.begin(), m_pieces.end(), [](const Piece &p) { return p.left() <= 0; });
}

QList<ByteSpan> SegmentPlan::done() const
{
    QList<ByteSpan> spans = m_doneBefore;
    for (const Piece &p : m_pieces)
        spans.append(ByteSpan{p.begin, p.pos});
    // Each piece adds what it wrote, and merging joins it with the earlier spans, e.g. [0,40) and
    // [40,65) become [0,65).
    return merged(std::move(spans), m_size);
}

qint64 SegmentPlan::doneBytes() const
{
    qint64 sum = 0;
    for (const ByteSpan &span : done())
        sum += span.length();
    return sum;
}

QList<ByteSpan> SegmentPlan::merged(QList<ByteSpan> spans, qint64 size)
{
    for (ByteSpan &span : spans) {
        span.begin = std::clamp<qint64>(span.begin, 0, size);
        span.end = std::clamp<qint64>(span.end, 0, size);
    }
    // Spans clipped to nothing, or with end before begin, are dropped.
    spans.removeIf([](const ByteSpan &span) { return span.end <= span.begin; });
    std::sort(spans.begin(), spans.end(), [](const ByteSpan &a, const ByteSpan &b) { return a.begin < b.begin; });
    QList<ByteSpan> out;
    for (const ByteSpan &span : std::as_const(spans)) {
        // Touching spans merge too (a begin equal to the last end), so a gap separates each pair
        // of spans in the result.
        if (!out.isEmpty() && span.begin <= out.last().end)
            out.last().end = std::max(out.last().end, span.end);
        else
            out.append(span);
    }
    return out;
}
