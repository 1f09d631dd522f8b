/*
 * Shows one notice at a time near the bottom centre of a window. toast and snackBar find or create
 * the window's overlay through of(). show() then fills in the text and optional action button,
 * restyles, places and raises the frame, and starts a single-shot timer that hides it. The overlay
 * watches its window's events to place itself again on resize while visible. A new notice
 * overwrites the one shown and restarts the timer.
 */
#include "ui/widgets/feedback_overlay.h"

#include "ui/theme/qov_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// of() finds an existing overlay by this name, and the stylesheet in show() selects the frame by
// the same literal. The two must stay equal.
const char kObjectName[] = "qovFeedback";
constexpr int kBottomGap = 24;
constexpr int kMaxWidth = 560;

} // namespace

FeedbackOverlay::FeedbackOverlay(QWidget *window)
    : QFrame(window)
{
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_StyledBackground);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("qovFeedbackText"));
    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("qovFeedbackAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setFlat(true);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // The callback is copied first, so a callback that shows a new notice, and so replaces
        // m_onAction, does not destroy the function it is running in.
        const auto action = m_onAction;
        hide();
        if (action)
            action();
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_action);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    // Watching the parent window lets a resize move and resize a visible notice.
    window->installEventFilter(this);
    hide();
}

FeedbackOverlay *FeedbackOverlay::of(QWidget *from)
{
    QWidget *window = from->window();
    // Only direct children are searched, and overlays are always made with the window as parent,
    // so each window gets at most one from here.
    auto *overlay = window->findChild<FeedbackOverlay *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
    return overlay ? overlay : new FeedbackOverlay(window);
}

void FeedbackOverlay::toast(QWidget *from, const QString &message)
{
    // A source widget that is not shown produces no notice, and no overlay is created for it.
    if (!from || !from->isVisible())
        return;
    SnackOptions options;
    options.durationMs = kToastMs;
    of(from)->show(message, options);
}

void FeedbackOverlay::snackBar(QWidget *from, const QString &message, const SnackOptions &options)
{
    if (!from || !from->isVisible())
        return;
    of(from)->show(message, options);
}

void FeedbackOverlay::show(const QString &message, const SnackOptions &options)
{
    m_text->setText(message);
    m_onAction = options.action;
    m_action->setText(options.actionLabel);
    // The button appears only when both a label and a callback are given.
    m_action->setVisible(!options.actionLabel.isEmpty() && options.action);
    const QColor background =
        options.background.isValid() ? options.background : QColor::fromRgba(QovTheme::kToastFill);
    setStyleSheet(QStringLiteral("QFrame#qovFeedback { background: %1; border-radius: 8px; }"
                                 "QLabel#qovFeedbackText { color: white; font-size: 13px; background: transparent; }"
                                 "QPushButton#qovFeedbackAction { color: %2; font-size: 13px; font-weight: 600;"
                                 " border: none; background: transparent; padding: 4px 8px; }")
                      .arg(background.name(QColor::HexArgb), QColor::fromRgba(QovTheme::kToastAction).name()));
    place();
    QFrame::show();
    raise();
    // Restarting the single-shot timer gives a replacing notice its full duration.
    m_timer.start(options.durationMs);
}

QString FeedbackOverlay::message() const
{
    // Once the timer has hidden the frame, this reads as empty even though the label keeps its
    // text.
    return isVisible() ? m_text->text() : QString();
}

bool FeedbackOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void FeedbackOverlay::place()
{
    const QWidget *window = parentWidget();
    // As wide as the text needs, within the window; longer texts wrap.
    int wanted = m_text->fontMetrics().horizontalAdvance(m_text->text()) + 40;
    if (m_action->isVisibleTo(this))
        wanted += m_action->sizeHint().width() + 12;
    // The width is the text's need, at least 160 and at most 560 or the window width less 48. For
    // example, a 400-wide window with 500 px of text wants 540 and gets 352, so the text wraps.
    // The lower bound wins in windows narrower than 208.
    const int width = std::clamp(wanted, 160, std::max(160, std::min(kMaxWidth, window->width() - 48)));
    setFixedWidth(width);
    // The word-wrapped label gives the layout a height for the chosen width. sizeHint is used only
    // when heightForWidth reports none.
    setFixedHeight(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    // For example, an 800x600 window with width 352 and height 40 puts the frame at x 224, y 536.
    move((window->width() - width) / 2, window->height() - height() - kBottomGap);
}
