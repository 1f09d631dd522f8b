/*
 * Shows a folder's header above the list, or its readme below it, as a panel with a title button
 * and a SafeTextBrowser. Two pieces of state drive it: the note text and the folded flag. setNote
 * decides visibility, and setFolded swaps the button's icon, tooltip and accessible name and hides
 * the text view. Both, like resizes, end in fitHeight. That fits the view to the wrapped text at
 * the current width, capped per place so the list keeps most of the page.
 */
#include "ui/pages/folder_note.h"

#include "ui/theme/icons.h"
#include "ui/previews/safe_text_browser.h"
#include "ui/theme/view_colors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString titleOf(FolderNote::Place place)
{
    //: title of the note the server's administrator wrote for a folder, shown over the file list
    return place == FolderNote::Place::Header ? QCoreApplication::translate("FolderNote", "文件夹公告")
                                              : QStringLiteral("README");
}

// The tallest a note grows before it scrolls: the list keeps most of the page.
int tallestOf(FolderNote::Place place)
{
    // Header caps at 120 pixels, readme at 160.
    return place == FolderNote::Place::Header ? 120 : 160;
}

} // namespace

FolderNote::FolderNote(Place place, const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , m_place(place)
    , m_theme(theme)
{
    const ViewColors colors = ViewColors::of(theme);
    // The object name is the stylesheet selector below, so the background and border rule reaches
    // this widget and not its children.
    setObjectName(place == Place::Header ? QStringLiteral("qovFolderHeader") : QStringLiteral("qovFolderReadme"));
    // Without this attribute a plain QWidget does not paint a stylesheet background.
    setAttribute(Qt::WA_StyledBackground);
    // The border goes on the side that faces the list: bottom for the header, top for the readme.
    setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-%3: 1px solid %4; }")
                      .arg(objectName(), colors.bar.name(),
                           place == Place::Header ? QStringLiteral("bottom") : QStringLiteral("top"),
                           colors.rule.name()));

    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("qovNoteToggle"));
    m_toggle->setText(titleOf(place));
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setIconSize(QSize(16, 16));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setAutoRaise(true);
    m_toggle->setFocusPolicy(Qt::StrongFocus);
    m_toggle->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; font-size: 12px; font-weight: 600; border: none; padding: 2px 4px; }"
                       "QToolButton:focus { border: 1px solid %2; border-radius: 4px; }")
            .arg(colors.muted.name(), colors.primary.name()));
    // The folded flag is a member that setNote never resets, so a folded note stays folded when
    // another folder's note arrives.
    connect(m_toggle, &QToolButton::clicked, this, [this] { setFolded(!m_folded); });

    m_view = new SafeTextBrowser(this);
    m_view->setAccessibleName(titleOf(place));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setTabChangesFocus(true); // Tab leaves the note; links are reached by the mouse
    m_view->document()->setDocumentMargin(4);
    m_view->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; color: %1; font-size: 13px;"
                                         " selection-background-color: %2; }")
                              .arg(colors.text.name(), colors.primary.name()));
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Link, colors.primary);
    palette.setColor(QPalette::Text, colors.text);
    m_view->setPalette(palette);
    // The link colour is given to both the palette and the browser, together with the document's
    // default sheet below, so links keep the theme colour.
    m_view->setLinkColour(colors.primary);
    m_view->document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; } code { background: %2; }").arg(colors.primary.name(), colors.tint.name()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 6);
    layout->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->addWidget(m_toggle);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(m_view);
    // Sets the initial icon, tooltip and accessible name. The panel then stays hidden until a
    // non-blank note arrives.
    setFolded(false);
    setVisible(false);
}

void FolderNote::setNote(const QString &text)
{
    // An unchanged note returns early, so repeated syncs do not re-render the text or reset its
    // scroll.
    if (text == m_note)
        return;
    m_note = text;
    // Whitespace-only text counts as empty: the view is cleared and the panel hidden.
    const bool shown = !text.trimmed().isEmpty();
    if (shown)
        m_view->showNote(text);
    else
        m_view->clear();
    setVisible(shown);
    fitHeight();
}

void FolderNote::setFolded(bool folded)
{
    m_folded = folded;
    const ViewColors colors = ViewColors::of(m_theme);
    m_toggle->setIcon(
        Icons::icon(folded ? QStringLiteral("chevron_right") : QStringLiteral("expand_more"), colors.muted, 16));
    if (folded) {
        //: tool tip of the button that shows a folded folder note again
        m_toggle->setToolTip(tr("展开"));
        //: accessible name of a folded folder note's button; %1 is the note's title
        m_toggle->setAccessibleName(tr("%1（已收起）").arg(titleOf(m_place)));
    } else {
        //: tool tip of the button that folds a folder note away
        m_toggle->setToolTip(tr("收起"));
        m_toggle->setAccessibleName(titleOf(m_place));
    }
    m_view->setVisible(!folded);
    fitHeight();
}

void FolderNote::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

void FolderNote::fitHeight()
{
    // While folded or empty, the view keeps its last fixed height; unfolding calls this again.
    if (m_folded || m_note.isEmpty())
        return;
    QTextDocument *document = m_view->document();
    // The width is set to the viewport first, so the height measured next reflects wrapping at the
    // current size.
    document->setTextWidth(m_view->viewport()->width());
    // With 4 pixels of slack, a 40-pixel document gets 44, while a 300-pixel header gets min(304,
    // 120) = 120 and scrolls.
    const int wanted = int(document->size().height()) + 4;
    const int height = qMin(wanted, tallestOf(m_place));
    // Setting the height only when it differs avoids needless relayouts, since setFixedHeight can
    // resize this widget and call fitHeight again.
    if (m_view->height() != height)
        m_view->setFixedHeight(height);
}
