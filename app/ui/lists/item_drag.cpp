/*
 * Follows items dragged inside the window, from pointer positions the caller passes to moveTo and
 * then release. Each position becomes an Aim: the SpotAt callback names the folder under the
 * pointer, and TargetRule::dropOnto says whether the dragged paths may go there, Ctrl meaning
 * copy. show() repaints the floating card (a tool-tip QLabel holding cardPixmap) only when its
 * caption or refusal changes, moves it beside the pointer, and places a DropHighlight frame over
 * the target folder in window coordinates. dropSpotOn is a ready SpotAt piece for buttons that
 * carry a "dropFolder" property.
 */
#include "ui/lists/item_drag.h"

#include "ui/theme/icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPainter>

std::optional<DropSpot> dropSpotOn(QAbstractButton *button, QPoint global)
{
    // A null or hidden button, or one without a dropFolder, gives no spot. The point is tested
    // against the button's own rect after mapping it from the screen.
    if (!button || !button->isVisible())
        return std::nullopt;
    const QString folder = button->property("dropFolder").toString();
    if (folder.isEmpty() || !button->rect().contains(button->mapFromGlobal(global)))
        return std::nullopt;
    // A little room around the text: a path entry has no padding of its own.
    return DropSpot{folder, button->text(), button, button->rect().adjusted(-5, -2, 5, 2)};
}

DropHighlight::DropHighlight(const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts hidden; ItemDrag::show places and shows it only over a folder that would take the
    // items.
    hide();
}

void DropHighlight::paintFrame(QPainter &painter, const QRectF &area, const QovTheme &theme)
{
    QColor fill = theme.primary;
    fill.setAlphaF(0.16);
    painter.setPen(QPen(theme.primary, 2));
    painter.setBrush(fill);
    // Inset by 1 so the 2-pixel pen, drawn centred on the outline, ends at the edge of area
    // instead of being clipped.
    painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 6, 6);
}

void DropHighlight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFrame(painter, rect(), m_theme);
}

ItemDrag::ItemDrag(QWidget *window, QList<FileItem> items, QStringList paths, const QovTheme &theme, SpotAt spotAt,
                   QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_items(std::move(items))
    , m_paths(std::move(paths))
    , m_theme(theme)
    , m_spotAt(std::move(spotAt))
{
    // A parentless tool-tip window, so it can float over anything at screen positions. It does not
    // take focus or catch the pointer beneath it, and since no parent owns it, the destructor
    // deletes it.
    auto *card = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    card->setAttribute(Qt::WA_TranslucentBackground);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->setAttribute(Qt::WA_ShowWithoutActivating);
    m_card = card;
    // The highlight is a child of the window, so its geometry is in window coordinates; without a
    // window there is no highlight.
    if (m_window)
        m_highlight = new DropHighlight(theme, m_window);
}

ItemDrag::~ItemDrag()
{
    // Both are QPointers: if one was already destroyed, for example the highlight together with
    // its window, the pointer is null and delete does nothing.
    delete m_card;
    delete m_highlight;
}

std::optional<QString> ItemDrag::litFolder() const
{
    return m_lit;
}

ItemDrag::Aim ItemDrag::aimAt(QPoint global, Qt::KeyboardModifiers modifiers) const
{
    Aim aim;
    aim.copy = modifiers.testFlag(Qt::ControlModifier);
    if (m_spotAt)
        aim.spot = m_spotAt(global);
    // The verdict is worked out only over a spot; otherwise it keeps its default value, which
    // show() treats as Nothing anyway.
    if (aim.spot)
        aim.verdict = TargetRule::dropOnto(m_paths, aim.spot->folder, aim.copy);
    return aim;
}

void ItemDrag::show(const Aim &aim, QPoint global)
{
    using Kind = TargetRule::DropVerdict::Kind;
    const Kind kind = aim.spot ? aim.verdict.kind : Kind::Nothing;
    QString caption;
    if (kind == Kind::Go && aim.copy) {
        //: on the card that follows a drag with Ctrl held; %1 is the folder under the pointer
        caption = tr("复制到“%1”").arg(aim.spot->label);
    } else if (kind == Kind::Go) {
        //: on the card that follows a drag; %1 is the folder under the pointer
        caption = tr("移动到“%1”").arg(aim.spot->label);
    } else if (kind == Kind::Refused) {
        caption = aim.verdict.reason;
    }
    const bool refused = kind == Kind::Refused;
    // Renders the card again only when its caption or refusal changed, or on the first call when
    // the label has no pixmap yet, since cardPixmap draws the shadow and text anew each time.
    if (caption != m_caption || refused != m_refused || m_card->pixmap().isNull()) {
        m_caption = caption;
        m_refused = refused;
        m_card->setPixmap(cardPixmap(m_items, caption, refused, m_theme));
        m_card->adjustSize();
    }
    // Placed 12 pixels right of and below the pointer, so the card does not sit under it.
    m_card->move(global + QPoint(12, 12));
    if (!m_card->isVisible())
        m_card->show();

    // Only a Go verdict lights a folder; a refusal still shows its reason on the card.
    m_lit = kind == Kind::Go ? std::optional<QString>(aim.spot->folder) : std::nullopt;
    if (!m_highlight)
        return;
    // The spot's widget may have been destroyed (QPointer), and then there is nowhere to place the
    // frame.
    if (!m_lit || !aim.spot->widget) {
        m_highlight->hide();
        return;
    }
    // The spot's rect is in its widget's coordinates; mapping it to the window puts it into the
    // highlight parent's coordinates.
    const QRect area(aim.spot->widget->mapTo(m_window, aim.spot->rect.topLeft()), aim.spot->rect.size());
    m_highlight->setGeometry(area);
    m_highlight->raise();
    m_highlight->show();
}

bool ItemDrag::moveTo(QPoint global, Qt::KeyboardModifiers modifiers)
{
    // Any point counts as inside when there is no window. Outside the window, the card and frame
    // are hidden and the lit folder is cleared.
    if (m_window && !m_window->rect().contains(m_window->mapFromGlobal(global))) {
        m_card->hide();
        if (m_highlight)
            m_highlight->hide();
        m_lit.reset();
        return false;
    }
    show(aimAt(global, modifiers), global);
    return true;
}

ItemDrag::Landing ItemDrag::release(QPoint global, Qt::KeyboardModifiers modifiers)
{
    // Aims again at the release point instead of reusing the last shown aim, so a Ctrl pressed or
    // let go since the last move still counts.
    const Aim aim = aimAt(global, modifiers);
    m_card->hide();
    if (m_highlight)
        m_highlight->hide();
    m_lit.reset();
    // Over no folder the Landing keeps its defaults: an empty folder, no copy and the default
    // verdict.
    if (!aim.spot)
        return {};
    return {aim.verdict, aim.spot->folder, aim.copy};
}

QPixmap ItemDrag::cardPixmap(const QList<FileItem> &items, const QString &caption, bool refused, const QovTheme &theme)
{
    constexpr int kMaxText = 260;
    constexpr int kShadow = 14; // room for the blur around the card
    QFont font = QApplication::font();
    font.setPixelSize(13);
    QFont small = font;
    small.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QFontMetrics smallMetrics(small);
    //: title of the card that follows a drag of several files and folders
    const QString title = items.size() == 1 ? items.first().displayName() : tr("%n 项", nullptr, int(items.size()));
    const QString name = metrics.elidedText(title, Qt::ElideRight, kMaxText);
    const QString line = smallMetrics.elidedText(caption, Qt::ElideRight, kMaxText + 24);
    // The name line starts 36 pixels into the card, after the icon; the caption line starts at 12.
    // For a name 100 wide and a caption 80 wide this gives max(136, 92) = 136, so the card is 150
    // wide.
    const int textWidth = std::max(36 + metrics.horizontalAdvance(name), 12 + smallMetrics.horizontalAdvance(line));
    const QSize card(textWidth + 14, caption.isEmpty() ? 36 : 58);
    const qreal ratio = qApp->devicePixelRatio();
    // The pixmap adds a 14-pixel shadow margin on each side and is scaled to the device: a 150×58
    // card at ratio 2 needs 178×86 logical, that is 356×172 device pixels.
    QPixmap pixmap((QSizeF(card + QSize(2 * kShadow, 2 * kShadow)) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The body sits 4 pixels higher inside the margin, so the shadow, drawn 4 lower, still fits.
    const QRectF body(kShadow, kShadow - 4, card.width(), card.height());
    // A soft shadow: black at 20 %, 4 down, fading out over about 12 pixels.
    for (int i = 12; i > 0; i -= 2) {
        // Rings are drawn from the widest (i = 12) down to the narrowest (i = 2). Their alpha
        // rises as they narrow, e.g. 1 for i = 12 and 14 for i = 2, and they overlap, so the shade
        // builds up toward the card's edge.
        QColor shade(0, 0, 0, int(0.2 * 255 * (1.0 - i / 13.0) / 3));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(body.translated(0, 4).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), 8 + i / 2.0,
                                8 + i / 2.0);
    }
    painter.setPen(QPen(theme.primary, 1));
    // The card is the theme's surface colour in a dark theme and white otherwise.
    painter.setBrush(theme.dark ? theme.surface : QColor(Qt::white));
    painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const bool folder = items.size() == 1 && items.first().isDir();
    // Several items show a stack icon, a single folder a folder, anything else a file.
    const QString icon = items.size() > 1 ? QStringLiteral("content_copy")
                       : folder           ? QStringLiteral("folder")
                                          : QStringLiteral("insert_drive_file");
    painter.drawPixmap(QPointF(body.left() + 12, body.top() + 10), Icons::pixmap(icon, theme.primary, 16, ratio));
    painter.setFont(font);
    painter.setPen(theme.text);
    // The box is 2 pixels wider than the elided name, so the text is not cut off at the edge.
    painter.drawText(QRectF(body.left() + 36, body.top(), kMaxText + 2, 36), Qt::AlignVCenter | Qt::AlignLeft, name);
    if (!caption.isEmpty()) {
        painter.setFont(small);
        // A refusal is written in the danger colour; a move or copy caption in the primary colour.
        painter.setPen(refused ? QColor::fromRgba(QovTheme::kDanger) : theme.primary);
        painter.drawText(QRectF(body.left() + 12, body.top() + 32, kMaxText + 26, 18), Qt::AlignVCenter | Qt::AlignLeft,
                         line);
    }
    return pixmap;
}
