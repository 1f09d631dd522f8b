#include "ui/lists/photo_wall.h"

#include "storage/settings_store.h"
#include "ui/theme/icons.h"
#include "ui/theme/view_colors.h"
#include "ui/lists/category_list.h"
#include "ui/lists/thumbnail_loader.h"

#include <QDateTime>
#include <QListView>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QString PhotoWallModel::monthOf(const QString &modified)
{
    // The server's own calendar fields, as sent (as the file list shows its days).
    const QDateTime parsed = QDateTime::fromString(modified, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        //: heading in the photo wall over pictures with no known date
        return tr("日期不详");
    }
    // The month's name comes in English where the format asks for it (MMMM).
    const QDate month(parsed.date().year(), parsed.date().month(), 1);
    //: Heading in the photo wall over one month's pictures, a Qt date format: "MMMM yyyy" gives December 2026
    return month.toString(tr("yyyy 年 M 月"));
}

void PhotoWallModel::setFiles(QList<FileItem> files)
{
    beginResetModel();
    // Newest first, each time read once; the same time keeps the scan's order.
    QList<std::pair<QDateTime, FileItem>> dated;
    dated.reserve(files.size());
    for (FileItem &file : files)
        dated.append({QDateTime::fromString(file.modified(), Qt::ISODateWithMs), std::move(file)});
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) {
        if (a.first.isValid() != b.first.isValid())
            return a.first.isValid(); // undated pictures last
        return a.first > b.first;
    });
    m_photos.clear();
    m_photos.reserve(dated.size());
    for (auto &[time, file] : dated)
        m_photos.append(std::move(file));
    m_rows.clear();
    QString month;
    for (int i = 0; i < m_photos.size(); ++i) {
        const QString own = monthOf(m_photos.at(i).modified());
        if (i == 0 || own != month) {
            month = own;
            m_rows.append(Row{own, -1});
        }
        m_rows.append(Row{QString(), i});
    }
    endResetModel();
}

int PhotoWallModel::photoIndex(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).photo : -1;
}

int PhotoWallModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PhotoWallModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (row.photo < 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.heading;
        case HeadingRole:
            return true;
        default:
            return {};
        }
    }
    if (role == HeadingRole)
        return false;
    return categoryFileData(m_photos.at(row.photo), role, FileRole);
}

Qt::ItemFlags PhotoWallModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A heading is passed by (the page moves the keys on to a picture), never selected.
    return photoIndex(index.row()) < 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

PhotoWallDelegate::PhotoWallDelegate(QListView *view, QovTheme theme, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
    , m_theme(std::move(theme))
{ }

void PhotoWallDelegate::setThumbnails(ThumbnailLoader *loader, ThumbUrl thumbUrl)
{
    m_thumbnails = loader;
    m_thumbUrl = std::move(thumbUrl);
}

QSize PhotoWallDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (index.data(PhotoWallModel::HeadingRole).toBool()) {
        // The whole width: the row breaks before and after it.
        const int width = m_view->viewport()->width() - 2 * m_view->spacing() - 1;
        return QSize(std::max(width, kTile), kHeadingHeight);
    }
    return QSize(kTile, kTile);
}

void PhotoWallDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(PhotoWallModel::HeadingRole).toBool()) {
        QFont font = option.font;
        font.setPixelSize(15);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(m_theme.text);
        painter->drawText(option.rect.adjusted(6, 12, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        painter->restore();
        return;
    }
    const FileItem file = index.data(PhotoWallModel::FileRole).value<FileItem>();
    const QRectF tile = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(tile, 8, 8);
    painter->setClipPath(clip);
    const ViewColors colors = ViewColors::of(m_theme);
    painter->fillRect(tile, colors.placeholder);
    const qreal ratio = painter->device()->devicePixelRatioF();
    QPixmap picture;
    // The settings' "显示缩略图" holds here too: off, the wall asks for nothing.
    const SettingsStore *settings = SettingsStore::instance();
    if (m_thumbnails && m_thumbUrl && (!settings || settings->showThumbs())) {
        if (const std::optional<QString> url = m_thumbUrl(file); url && !url->isEmpty())
            picture = m_thumbnails->thumbnail(*url, (QSizeF(option.rect.size()) * ratio).toSize());
    }
    if (!picture.isNull()) {
        // Cropped to fill the square, as photo walls do.
        const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
        const qreal scale = std::max(tile.width() / size.width(), tile.height() / size.height());
        const QSizeF drawn = size * scale;
        painter->drawPixmap(QRectF(tile.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), picture,
                            QRectF(QPointF(0, 0), QSizeF(picture.size())));
    } else {
        painter->drawPixmap(QRectF(tile.center() - QPointF(18, 18), QSizeF(36, 36)),
                            Icons::pixmap(QStringLiteral("image"), colors.placeholderIcon, 36, ratio), QRectF());
    }
    painter->setClipping(false);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        painter->setPen(QPen(m_theme.primary, option.state & QStyle::State_HasFocus ? 2.5 : 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(tile.adjusted(1, 1, -1, -1), 8, 8);
    }
    painter->restore();
}
