#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <functional>

/// A list model whose rows follow their keys when the list changes. becomeRows() turns the rows
/// into a new list by removing the rows whose key left (each run of them at once, from the
/// bottom), inserting the new keys at the end and then putting the rows in the new order (one
/// row that changed its place is a move, more is a new layout whose persistent indexes follow
/// their rows). A view keeps its current row, its selection, the row under the pointer and
/// where it is scrolled to, as the rows' own indexes follow their keys.
///
/// `KeyOf` is a callable type giving a row's key, `Key` must be hashable. Keys must be unique in
/// a list; a list that repeats one is taken by a reset.
template<typename Row, typename Key, typename KeyOf> class KeyedRowsModel : public QAbstractListModel
{
public:
    /// What happens to a row that stays: it keeps what it had (the subclass compares and reports
    /// changes itself), or takes the new list's value, reported by dataChanged when it differs.
    enum class Staying { Keep, Replace };

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const QList<Row> &shownRows() const { return m_rows; }

protected:
    explicit KeyedRowsModel(QObject *parent = nullptr)
        : QAbstractListModel(parent)
    { }

    /// The rows, for changes that leave every key in its place.
    QList<Row> &rowsInPlace() { return m_rows; }

    /// `arriving`, when given, completes each row that comes in before it is inserted (the
    /// values of a row that stays are taken or kept as `staying` says).
    void becomeRows(QList<Row> next, Staying staying, const std::function<void(Row &)> &arriving = {})
    {
        if (!sameKeys(next)) {
            if (!moveRows(next, arriving))
                return; // taken by a reset
        }
        if (staying == Staying::Keep)
            return;
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row) == next.at(row))
                continue;
            m_rows[row] = next.at(row);
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed);
        }
    }

    /// Takes `next` as a new list: the view starts over (another folder is not the same rows).
    void resetRows(QList<Row> next)
    {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
    }

private:
    /// Whether `next` holds the rows' keys in their order: most changes change values only.
    bool sameKeys(const QList<Row> &next) const
    {
        if (next.size() != m_rows.size())
            return false;
        for (qsizetype row = 0; row < next.size(); ++row) {
            if (!(KeyOf{}(next.at(row)) == KeyOf{}(m_rows.at(row))))
                return false;
        }
        return true;
    }

    /// Removes, inserts and moves rows until they hold the keys of `next` in its order; false
    /// when `next` repeats a key and was taken by a reset instead.
    bool moveRows(QList<Row> &next, const std::function<void(Row &)> &arriving)
    {
        QSet<Key> wanted;
        wanted.reserve(next.size());
        for (const Row &row : std::as_const(next))
            wanted.insert(KeyOf{}(row));
        if (wanted.size() != next.size()) {
            resetRows(std::move(next));
            return false;
        }
        removeRowsNotIn(wanted);
        appendRowsNotShown(next, arriving);
        reorder(next);
        return true;
    }

    void removeRowsNotIn(const QSet<Key> &wanted)
    {
        for (int last = int(m_rows.size()) - 1; last >= 0;) {
            if (wanted.contains(KeyOf{}(m_rows.at(last)))) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !wanted.contains(KeyOf{}(m_rows.at(first - 1))))
                --first;
            beginRemoveRows({}, first, last);
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first - 1;
        }
    }

    void appendRowsNotShown(const QList<Row> &next, const std::function<void(Row &)> &complete)
    {
        QSet<Key> shown;
        shown.reserve(m_rows.size());
        for (const Row &row : std::as_const(m_rows))
            shown.insert(KeyOf{}(row));
        QList<Row> arriving;
        for (const Row &row : next) {
            if (shown.contains(KeyOf{}(row)))
                continue;
            arriving.append(row);
            if (complete)
                complete(arriving.last());
        }
        if (arriving.isEmpty())
            return;
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(arriving.size()) - 1);
        m_rows.append(arriving);
        endInsertRows();
    }

    /// The rows hold the keys of `next` already: puts them in its order.
    void reorder(const QList<Row> &next)
    {
        const auto keyAt = [](const QList<Row> &list, qsizetype at) {
            return KeyOf{}(list.at(at));
        };
        qsizetype first = 0;
        while (first < next.size() && keyAt(next, first) == keyAt(m_rows, first))
            ++first;
        if (first == next.size())
            return;
        qsizetype last = next.size() - 1;
        while (keyAt(next, last) == keyAt(m_rows, last))
            --last;
        const auto sameRun = [&keyAt](const QList<Row> &a, qsizetype aFrom, const QList<Row> &b, qsizetype bFrom,
                                      qsizetype count) {
            for (qsizetype i = 0; i < count; ++i) {
                if (!(keyAt(a, aFrom + i) == keyAt(b, bFrom + i)))
                    return false;
            }
            return true;
        };
        const qsizetype span = last - first;
        if (keyAt(m_rows, first) == keyAt(next, last) && sameRun(m_rows, first + 1, next, first, span)) {
            // Down: the row at `first` goes below the one at `last`.
            beginMoveRows({}, int(first), int(first), {}, int(last) + 1);
            m_rows.move(first, last);
            endMoveRows();
            return;
        }
        if (keyAt(m_rows, last) == keyAt(next, first) && sameRun(m_rows, first, next, first + 1, span)) {
            // Up: the row at `last` goes above the one at `first`.
            beginMoveRows({}, int(last), int(last), {}, int(first));
            m_rows.move(last, first);
            endMoveRows();
            return;
        }
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QHash<Key, int> rowOf;
        rowOf.reserve(next.size());
        for (int row = 0; row < next.size(); ++row)
            rowOf.insert(keyAt(next, row), row);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &at : before)
            after.append(index(rowOf.value(keyAt(m_rows, at.row()))));
        changePersistentIndexList(before, after);
        QList<Row> ordered(next.size());
        for (int row = 0; row < m_rows.size(); ++row)
            ordered[rowOf.value(keyAt(m_rows, row))] = std::move(m_rows[row]);
        m_rows = std::move(ordered);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    QList<Row> m_rows;
};
