/*
 * Builds the pieces the player screen shows around or instead of the video. There is a top bar
 * with an icon, the title and a close button; a loading view with a spinner and a status line; and
 * an error view with a message, two action buttons and a codec hint. The views only display the
 * text they are given and re-emit button clicks as their own signals. The screen decides what the
 * views say and what the clicks do.
 */
#include "ui/video/video_status_views.h"

#include "ui/theme/icons.h"
#include "ui/widgets/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *textLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // A transparent background is added to every style, so the label shows its parent's colour.
    label->setStyleSheet(style + QStringLiteral(" background: transparent;"));
    return label;
}

} // namespace

VideoTopBar::VideoTopBar(const QString &text, const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("playerTopBar"));
    setFixedHeight(42);
    setAutoFillBackground(true);
    // The ID selector applies the bar colour to the bar itself and not to its child widgets.
    setStyleSheet(QStringLiteral("#playerTopBar { background: %1; }").arg(theme.playerBar.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 6, 0);
    row->setSpacing(8);
    auto *film = new QLabel(this);
    film->setPixmap(Icons::pixmap(QStringLiteral("movie"), QColor(QovTheme::kDanger), 20));
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("playerTitle"));
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; font-size: 14px; background: transparent;")
                             .arg(theme.text.name()));
    // Elided once, in the middle, to 900 px at construction, so the start and the end of the name
    // stay visible; the tooltip keeps the full text.
    title->setText(title->fontMetrics().elidedText(text, Qt::ElideMiddle, 900));
    title->setToolTip(text);
    title->setMinimumWidth(0);
    // An Ignored horizontal policy lets the layout squeeze the title below its text width, so a
    // long name cannot force the bar wider.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *close = new QToolButton(this);
    close->setIcon(Icons::icon(QStringLiteral("close"), theme.mutedText, 20));
    //: the video player's close button (tooltip and accessible name)
    close->setToolTip(tr("关闭"));
    close->setAccessibleName(tr("关闭"));
    close->setAutoRaise(true);
    // No focus here, so keys keep going to the player screen.
    close->setFocusPolicy(Qt::NoFocus);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, &VideoTopBar::closeClicked);
    row->addWidget(film);
    row->addWidget(title, 1);
    row->addWidget(close);
}

VideoLoadingView::VideoLoadingView(const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new Spinner(32, theme.primary, this), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    // The status line starts empty; the screen fills it through setStatus().
    m_status = textLabel(
        QString(), QStringLiteral("color: %1; font-size: 13px;").arg(QovTheme::css(QovTheme::kVideoStatusText)), this);
    m_status->setObjectName(QStringLiteral("playerStatus"));
    column->addWidget(m_status, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void VideoLoadingView::setStatus(const QString &text)
{
    m_status->setText(text);
}

VideoErrorView::VideoErrorView(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    // Side margins of 80 px keep long wrapped messages away from the edges.
    column->setContentsMargins(80, 0, 80, 0);
    column->setSpacing(10);
    column->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("videocam_off"), QColor(QovTheme::kDanger), 48));
    icon->setStyleSheet(QStringLiteral("background: transparent;"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(
        textLabel(tr("无法播放该视频"), QStringLiteral("color: white; font-size: 16px; font-weight: 600;"), this), 0,
        Qt::AlignHCenter);
    // The explanation varies per failure, so it is set later through setMessage() and word-wraps
    // across the width.
    m_message = textLabel(
        QString(), QStringLiteral("color: %1; font-size: 13px;").arg(QovTheme::css(QovTheme::kVideoErrorText)), this);
    m_message->setObjectName(QStringLiteral("playerError"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *again = new QPushButton(Icons::icon(QStringLiteral("refresh"), Qt::white, 18), tr("重新获取播放地址"), this);
    auto *system =
        new QPushButton(Icons::icon(QStringLiteral("open_in_new"), Qt::white, 18), tr("用系统播放器打开"), this);
    // Both buttons share one style and take no focus, so the keys stay with the player screen.
    for (QPushButton *button : {again, system}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(36);
        button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: 1px solid %2;"
                                             " border-radius: 8px; padding: 6px 16px; font-size: 13px; }"
                                             "QPushButton:hover { background: %3; }")
                                  .arg(QovTheme::css(QovTheme::kVideoButtonFill),
                                       QovTheme::css(QovTheme::kVideoButtonBorder),
                                       QovTheme::css(QovTheme::kVideoButtonHover)));
    }
    // The clicks are only re-emitted; the screen restarts or opens the system player.
    connect(again, &QPushButton::clicked, this, &VideoErrorView::restartClicked);
    connect(system, &QPushButton::clicked, this, &VideoErrorView::systemPlayerClicked);
    buttons->addStretch(1);
    buttons->addWidget(again);
    buttons->addWidget(system);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addSpacing(6);
    auto *hint =
        textLabel(tr("若为 MKV / AVI / HEVC 等格式，Windows 需安装解码器（如 K-Lite / MPC-HC）。\n"
                     "MP4(H.264) 一般可直接播放。"),
                  QStringLiteral("color: %1; font-size: 12px;").arg(QovTheme::css(QovTheme::kVideoHintText)), this);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void VideoErrorView::setMessage(const QString &text)
{
    m_message->setText(text);
}
