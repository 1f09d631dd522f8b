#pragma once

#include <QList>

#include <optional>

/// Bytes [begin, end) of a file.
struct ByteSpan
{
    qint64 begin = 0;
    qint64 end = 0;

    qint64 length() const { return end - begin; }
    bool operator==(const ByteSpan &) const = default;
};

/// Which bytes of a file a segmented download has, and which piece each connection fetches
/// next. A piece is fetched from its start on; a connection that runs out of pieces takes the
/// back half of the largest piece still being fetched, so all stay busy to the end.
class SegmentPlan
{
public:
    /// The file's bytes outside `done` are to be fetched, split into at least `pieces` pieces
    /// where the holes are large enough.
    SegmentPlan(qint64 size, const QList<ByteSpan> &done, int pieces, qint64 smallestPiece);

    struct Piece
    {
        qint64 begin = 0; ///< where the piece began: [begin, pos) is written
        qint64 pos = 0;
        qint64 end = 0; ///< may move closer when another connection takes the back half
        bool taken = false;

        qint64 left() const { return end - pos; }
    };

    /// A piece for a connection: a free one, else the back half of the largest one taken (if
    /// halving leaves both at least the smallest piece); none when nothing is left to share.
    std::optional<int> take();
    /// The connection fetching `piece` stopped: what it did not fetch is free for another.
    void release(int piece);
    /// `bytes` more of `piece` are written.
    void advance(int piece, qint64 bytes);

    const Piece &piece(int index) const { return m_pieces.at(index); }
    qint64 size() const { return m_size; }
    bool complete() const;
    /// Everything written, as ordered spans that neither touch nor overlap.
    QList<ByteSpan> done() const;
    qint64 doneBytes() const;

    /// `spans` ordered and merged, clipped to [0, size); empty and unordered spans go.
    static QList<ByteSpan> merged(QList<ByteSpan> spans, qint64 size);

private:
    qint64 m_size = 0;
    qint64 m_smallest = 0;
    QList<ByteSpan> m_doneBefore;
    QList<Piece> m_pieces;
};
