/*
 * Lists the files a type scan found. CategoryListModel keeps them as keyed rows and answers data()
 * through categoryFileData, which the photo wall can call too. CategoryRowDelegate paints each row
 * from the FileRole value, using the colour and icon of the current CategoryProfile. The name,
 * folder and tag shown all come from splitting the file name with CategoryRowText::of.
 */
#include "ui/lists/category_list.h"

#include "ui/theme/icons.h"
#include "ui/theme/view_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void CategoryListModel::setFiles(QList<FileItem> files)
{
    // Staying::Replace is what becomeRows receives; the header says the new list is matched to the
    // shown rows by full path.
    becomeRows(std::move(files), Staying::Replace);
}

QVariant CategoryListModel::data(const QModelIndex &index, int role) const
{
    // A row past the shown list, for example from an index left over after the rows shrank, yields
    // an empty value.
    if (!index.isValid() || index.row() >= shownRows().size())
        return {};
    return categoryFileData(shownRows().at(index.row()), role, FileRole);
}

QVariant categoryFileData(const FileItem &file, int role, int fileRole)
{
    // Display and accessible text are the short name, while the tooltip keeps the full name.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return CategoryRowText::of(file.name()).displayName;
    if (role == Qt::ToolTipRole)
        return file.name();
    if (role == fileRole)
        return QVariant::fromValue(file);
    return {};
}

CategoryRowDelegate::CategoryRowDelegate(CategoryProfile profile, QovTheme theme, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_profile(std::move(profile))
    , m_theme(std::move(theme))
{ }

void CategoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FileItem file = index.data(CategoryListModel::FileRole).value<FileItem>();
    const CategoryRowText text = CategoryRowText::of(file.name());
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Under the pointer as the rows of the file list.
    painter->fillRect(row, hovered ? ViewColors::of(m_theme).bar : m_theme.surface);

    // The tile is 34 square, 20 in from the left and centred on the row; for a 60-high row at top
    // 0, center().y() is 29, so the tile spans 12 to 45.
    const int left = row.left() + 20;
    const QRect tile(left, row.center().y() - 17, 34, 34);
    QColor tint = m_profile.color;
    tint.setAlphaF(0.10);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    painter->fillPath(tilePath, tint);
    // The icon is made at the painter device's ratio so that it stays sharp at scaled displays,
    // and is drawn 17 square around the tile's centre.
    const QPixmap icon = Icons::pixmap(m_profile.icon, m_profile.color, 17, painter->device()->devicePixelRatioF());
    painter->drawPixmap(QRect(tile.center().x() - 8, tile.center().y() - 8, 17, 17), icon);

    // The tag first: the text column takes what is left of the row.
    QFont tagFont = option.font;
    tagFont.setPixelSize(11);
    tagFont.setWeight(QFont::DemiBold);
    const QFontMetrics tagMetrics(tagFont);
    // With no tag the width is 0, so the text column takes the tag's space as well.
    const int tagWidth = text.tag.isEmpty() ? 0 : tagMetrics.horizontalAdvance(text.tag);
    const int right = row.right() - 20;
    if (!text.tag.isEmpty()) {
        QColor tagColor = m_profile.color;
        tagColor.setAlphaF(0.85);
        painter->setFont(tagFont);
        painter->setPen(tagColor);
        painter->drawText(QRect(right - tagWidth, row.top(), tagWidth, row.height()), Qt::AlignVCenter | Qt::AlignRight,
                          text.tag);
    }

    const int textLeft = tile.right() + 13;
    // Example: a row from x 0 with width 400 gives right 379, a tile ending at 53 and textLeft 66;
    // a 30-wide tag leaves 379 - 30 - 16 - 66 = 267. Very narrow rows clamp this to 0.
    const int textWidth = std::max(0, right - tagWidth - 16 - textLeft);
    QFont nameFont = option.font;
    nameFont.setPixelSize(13);
    const QFontMetrics nameMetrics(nameFont);
    painter->setFont(nameFont);
    painter->setPen(m_theme.text);
    // The name sits just above the row's centre and the folder line just below it.
    const QRect nameRect(textLeft, row.center().y() - 19, textWidth, 20);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(text.displayName, Qt::ElideRight, textWidth));

    QFont lineFont = option.font;
    lineFont.setPixelSize(11);
    const QFontMetrics lineMetrics(lineFont);
    const QString facts = QStringLiteral("  ·  ") + Format::formatSize(file.size()) + QStringLiteral("  ·  ")
                        + Format::formatTime(file.modified());
    // A long folder is cut; the size and time always stay readable.
    const int folderWidth = std::max(0, textWidth - lineMetrics.horizontalAdvance(facts));
    const QString folder = lineMetrics.elidedText(text.folder, Qt::ElideMiddle, folderWidth);
    painter->setFont(lineFont);
    painter->setPen(m_theme.mutedText);
    // The joined line is elided once more for rows too narrow for the facts alone.
    painter->drawText(QRect(textLeft, row.center().y() + 1, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      lineMetrics.elidedText(folder + facts, Qt::ElideRight, textWidth));

    painter->setPen(QPen(m_theme.border, 1));
    // The separator starts 20 in, level with the tile, and runs to the right edge.
    painter->drawLine(row.left() + 20, row.bottom(), row.right(), row.bottom());
    painter->restore();
}

QSize CategoryRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(1, kRowHeight); // a row takes the width of the list, never more
}
