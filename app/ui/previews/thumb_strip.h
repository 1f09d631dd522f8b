#pragma once

#include "ui/theme/qov_theme.h"

#include <QAbstractListModel>
#include <QCache>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

/// One 50 × 50 square per picture: its small image once loaded, else a placeholder; the current
/// one framed in brand blue.
class ThumbStripModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int kThumbSize = 50;

    explicit ThumbStripModel(int count, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int current() const { return m_current; }
    void setCurrent(int row);
    bool hasThumb(int row) const { return m_thumbs.contains(row); }
    /// Keeps a small image; the oldest go when the cache is full (they load again when seen).
    void setThumb(int row, const QImage &image);

private:
    int m_count;
    int m_current = 0;
    QCache<int, QPixmap> m_thumbs;
};

class ThumbStripDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ThumbStripDelegate(const QovTheme &theme, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QColor m_placeholder;
    QColor m_placeholderIcon;
    QColor m_frame;
};

/// The horizontal row of thumbnails; tells which rows are on the screen whenever that changes.
class ThumbStripView final : public QListView
{
    Q_OBJECT

public:
    explicit ThumbStripView(QWidget *parent = nullptr);

    /// The first and last rows on the screen, or (-1, -1).
    std::pair<int, int> visibleRows() const;

signals:
    void visibleRowsChanged(int first, int last);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;

private:
    void announce();
};

/// A small image that covers `side` × `side` device pixels, decoded small from `bytes` (JPEG
/// decodes at a fraction of its size); null when the bytes are no picture.
QImage decodeThumb(const QByteArray &bytes, int side);
