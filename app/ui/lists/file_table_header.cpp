#include "ui/lists/file_table_header.h"

#include "state/app_state.h"
#include "ui/theme/icons.h"
#include "ui/lists/file_delegates.h"
#include "ui/lists/file_table_header_access.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

struct Head
{
    SortField field;
    const char *label; ///< translated when shown
    bool right;
};

// Column headings of the file list, also what screen readers call the sort buttons.
constexpr Head kHeads[] = {
    //: column heading in the file list
    {SortField::Name, QT_TRANSLATE_NOOP("FileTableHeader", "文件名"), false},
    //: column heading in the file list: the file's size
    {SortField::Size, QT_TRANSLATE_NOOP("FileTableHeader", "大小"), true},
    //: column heading in the file list: the kind of file
    {SortField::Type, QT_TRANSLATE_NOOP("FileTableHeader", "类型"), false},
    //: column heading in the file list: when the file was last changed
    {SortField::Modified, QT_TRANSLATE_NOOP("FileTableHeader", "修改时间"), false},
};
static_assert(std::size(kHeads) + 1 == FileTableHeader::kParts, "the select-all box and one part per head");

QRect columnOf(const FileColumns &columns, SortField field)
{
    switch (field) {
    case SortField::Name:
        return columns.name;
    case SortField::Size:
        return columns.size;
    case SortField::Type:
        return columns.type;
    case SortField::Modified:
        return columns.time;
    }
    return QRect();
}

QString labelOf(const Head &head)
{
    return QCoreApplication::translate("FileTableHeader", head.label);
}

} // namespace

FileTableHeader::FileTableHeader(AppState &state, const ViewColors &colors, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_colors(colors)
{
    // Before anything announces the header to assistive technology: the first announcement
    // makes (and keeps) its accessible interface.
    FileTableHeaderAccess::install();
    setFixedHeight(kHeight);
    setMouseTracking(true);
    //: accessible name of the file list's header: the sort buttons and the select-all box
    setAccessibleName(tr("排序与全选"));
}

bool FileTableHeader::allSelected() const
{
    return m_state.allSelected();
}

QString FileTableHeader::partName(int part) const
{
    if (part == 0) {
        //: the select-all box in the file list's header, as screen readers call it
        return tr("全选");
    }
    return part > 0 && part < kParts ? labelOf(kHeads[part - 1]) : QString();
}

QString FileTableHeader::partDescription(int part) const
{
    if (part <= 0 || part >= kParts)
        return {};
    if (m_state.sortField() != kHeads[part - 1].field) {
        //: what pressing a column heading does, for screen readers
        return tr("按此列排序");
    }
    return m_state.sortDir() == SortDir::Asc ? tr("已按此列升序排列，按下改为降序")
                                             : tr("已按此列降序排列，按下改为升序");
}

QRect FileTableHeader::partRect(int part) const
{
    if (part == 0)
        return selectAllRect();
    return part > 0 && part < kParts ? headRect(kHeads[part - 1].field) : QRect();
}

void FileTableHeader::pressPart(int part)
{
    if (part == 0) {
        if (selectAllEnabled())
            m_state.selectAll();
    } else if (part > 0 && part < kParts) {
        m_state.sortBy(kHeads[part - 1].field);
    }
}

void FileTableHeader::setRowWidth(int width)
{
    if (width == m_rowWidth)
        return;
    m_rowWidth = width;
    update();
}

QRect FileTableHeader::rowRect() const
{
    return QRect(0, 0, m_rowWidth > 0 ? m_rowWidth : width(), height());
}

QRect FileTableHeader::headRect(SortField field) const
{
    return columnOf(FileColumns::in(rowRect()), field);
}

QRect FileTableHeader::selectAllRect() const
{
    return FileColumns::in(rowRect()).check;
}

bool FileTableHeader::selectAllEnabled() const
{
    // The current folder's filtered list decides, also while search results are shown.
    return !m_state.visibleItems().isEmpty();
}

void FileTableHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colors.bar);
    painter.setPen(m_colors.rule);
    painter.drawLine(0, height() - 1, width(), height() - 1);

    const FileColumns columns = FileColumns::in(rowRect());
    FilePaint::checkBox(&painter, columns.check, m_state.allSelected(), selectAllEnabled(), m_colors);
    for (const Head &head : kHeads) {
        const bool current = m_state.sortField() == head.field;
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(current ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(current ? m_colors.text : m_colors.muted);
        const QString label = labelOf(head);
        QRect area = columnOf(columns, head.field);
        const int textWidth = painter.fontMetrics().horizontalAdvance(label);
        const int arrow = current ? 16 : 0;
        int x = head.right ? area.right() - textWidth - arrow : area.left();
        painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        if (current) {
            const QString icon =
                m_state.sortDir() == SortDir::Asc ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward");
            const QPixmap pixmap = Icons::pixmap(icon, m_colors.primary, 14, devicePixelRatioF());
            painter.drawPixmap(x + textWidth + 2, (height() - 14) / 2, pixmap);
        }
    }
}

void FileTableHeader::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    bool onTarget = selectAllRect().contains(at) && selectAllEnabled();
    for (const Head &head : kHeads)
        onTarget = onTarget || headRect(head.field).contains(at);
    setCursor(onTarget ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void FileTableHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    for (int part = 0; part < kParts; ++part) {
        if (partRect(part).contains(at)) {
            pressPart(part);
            return;
        }
    }
}
