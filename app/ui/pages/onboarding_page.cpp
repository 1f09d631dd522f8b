/*
 * Builds the introduction as a strip of panes, one per entry of kPageTexts, placed side by side
 * inside a viewport widget that clips them. Turning a page slides the strip left by whole viewport
 * widths, while the dot indicator animates its own fractional position toward the same index. The
 * next button, the arrow keys and a horizontal mouse drag all go through goToPage, which clamps
 * the index. The skip button and the last page's button both go through finish, which stores the
 * done flag when a preference store exists and then calls the hand-over callback. layoutStrip runs
 * on each resize, because pane widths follow the viewport's width.
 */
#include "ui/pages/onboarding_page.h"

#include "ui/theme/icons.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

// finish writes this key and shouldShowOnboarding reads it, so both sides read the name from this
// one function to stay in step.
QString OnboardingPage::kDoneKey()
{
    return QStringLiteral("onboarding.done");
}

namespace {

// Raw strings for one pane: an icon name for Icons::pixmap, and a title and text marked with
// QT_TRANSLATE_NOOP. The constructor translates them later under the "OnboardingPage" context, so
// that context must stay the same in both places.
struct PageText
{
    const char *icon;
    const char *title;
    const char *text;
};

// The array is sized by kPages. The constructor builds one pane per entry, and layoutStrip, the
// indicator and goToPage all count kPages, so entries and kPages must change together.
constexpr PageText kPageTexts[OnboardingPage::kPages] = {
    {"cloud", QT_TRANSLATE_NOOP("OnboardingPage", "欢迎使用Nuvra网盘"),
     QT_TRANSLATE_NOOP("OnboardingPage",
                       "连接你的私有存储，六大数据中心一站直达：\n全部文件、影视库、课程包、相册、文档、备份。")},
    {"swap_vert", QT_TRANSLATE_NOOP("OnboardingPage", "上传下载都很快"),
     QT_TRANSLATE_NOOP("OnboardingPage",
                       "支持拖拽上传、多选批量下载、断点续传。\n传输队列实时显示进度与速度，随时可取消。")},
    {"play_circle", QT_TRANSLATE_NOOP("OnboardingPage", "在线预览与播放"),
     QT_TRANSLATE_NOOP("OnboardingPage", "txt、图片、视频点开即看，不必先下载。\n视频支持倍速与拖动进度条。")},
    {"lock", QT_TRANSLATE_NOOP("OnboardingPage", "数据在内网，隐私可控"),
     QT_TRANSLATE_NOOP("OnboardingPage", "服务运行在你自己的设备上，不经过第三方云。\n账号信息仅保存在本机。")},
};

/// The large icon on a light-blue square with soft corners.
class IconTile final : public QWidget
{
public:
    // The icon pixmap and the tile colour are copied from the theme here, so the tile keeps them
    // until it is built again.
    IconTile(const QString &icon, const QovTheme &theme, QWidget *parent)
        : QWidget(parent)
        , m_icon(Icons::pixmap(icon, theme.primary, 64))
        , m_tile(theme.brandTint)
    {
        // If the icon is 64 logical pixels, this 136-pixel square leaves 36 pixels of tile on each
        // side: (136 - 64) / 2.
        setFixedSize(136, 136);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 32, 32);
        painter.fillPath(path, m_tile);
        // deviceIndependentSize divides by the pixmap's device pixel ratio, so a high-DPI pixmap
        // is centred by its logical size and not by its pixel count.
        const QSizeF size = m_icon.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), m_icon);
    }

private:
    QPixmap m_icon;
    QColor m_tile;
};

} // namespace

/// Four dots; the current one is a wide brand-blue bar, the change animated over 200 ms.
class PageIndicator final : public QWidget
{
public:
    // m_position is a fractional page index. The animation moves it, and paintEvent derives every
    // dot's width and colour from it.
    PageIndicator(const QovTheme &theme, QWidget *parent)
        : QWidget(parent)
        , m_active(theme.primary)
        , m_idle(theme.idleMark)
    {
        setFixedSize(120, 12);
        m_animation.setDuration(200);
        m_animation.setEasingCurve(QEasingCurve::OutCubic);
        // Each animation step stores the interpolated index and repaints, so the widths and
        // colours change together, frame by frame.
        connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_position = value.toDouble();
            update();
        });
    }
    // Stopping first makes a new request start from the position the indicator has reached. For
    // example, at 1.4 on the way to 2, a request for page 0 animates from 1.4 down to 0.
    void setCurrent(int page, bool animated)
    {
        m_animation.stop();
        if (!animated) {
            m_position = page;
            update();
            return;
        }
        m_animation.setStartValue(m_position);
        m_animation.setEndValue(double(page));
        m_animation.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr double dot = 8, wide = 24, gap = 8;
        // Centres the row as if exactly one dot were wide: 24 + 3×8 + 3×8 = 72 for four pages, so
        // x starts at (120 - 72) / 2 = 24. Between whole positions, the closeness values of two
        // neighbouring dots add up to 1, so the total stays 72 during the animation.
        double x = (width() - (wide + (OnboardingPage::kPages - 1) * dot + (OnboardingPage::kPages - 1) * gap)) / 2;
        for (int i = 0; i < OnboardingPage::kPages; ++i) {
            // closeness is 1 at the dot's own index and falls linearly to 0 one page away. At
            // position 1.25, dot 1 gets 0.75 (width 8 + 16×0.75 = 20) and dot 2 gets 0.25 (width
            // 12).
            const double closeness = qMax(0.0, 1.0 - qAbs(m_position - i));
            const double w = dot + (wide - dot) * closeness;
            QColor color = m_idle;
            // Each colour channel is blended from idle toward active by closeness. The alpha stays
            // the idle colour's.
            color.setRedF(m_idle.redF() + (m_active.redF() - m_idle.redF()) * closeness);
            color.setGreenF(m_idle.greenF() + (m_active.greenF() - m_idle.greenF()) * closeness);
            color.setBlueF(m_idle.blueF() + (m_active.blueF() - m_idle.blueF()) * closeness);
            QPainterPath path;
            // A corner radius of half the height turns a narrow dot into a circle and a wide one
            // into a pill.
            path.addRoundedRect(QRectF(x, (height() - dot) / 2, w, dot), dot / 2, dot / 2);
            painter.fillPath(path, color);
            x += w + gap;
        }
    }

private:
    QColor m_active;
    QColor m_idle;
    double m_position = 0;
    QVariantAnimation m_animation;
};

// With no store, nothing can remember the flag, so the introduction is shown. An absent value
// counts as not done through value_or(false).
bool shouldShowOnboarding(const PreferenceStore *prefs)
{
    return !prefs || !prefs->boolean(OnboardingPage::kDoneKey()).value_or(false);
}

OnboardingPage::OnboardingPage(std::shared_ptr<PreferenceStore> prefs, const QovTheme &theme,
                               std::function<void()> onDone, QWidget *parent)
    : QWidget(parent)
    , m_prefs(std::move(prefs))
    , m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("qovPage"));
    setAttribute(Qt::WA_StyledBackground);
    // Strong focus lets keyPressEvent receive the arrow keys. Both buttons refuse focus so that
    // they never take those keys.
    setFocusPolicy(Qt::StrongFocus);

    //: Button: skip the introduction
    auto *skip = new QPushButton(tr("跳过"), this);
    skip->setProperty("role", QStringLiteral("text"));
    skip->setCursor(Qt::PointingHandCursor);
    skip->setFocusPolicy(Qt::NoFocus); // the arrow keys belong to the pages
    // Skip marks the introduction as done from any page, the same as finishing on the last one.
    connect(skip, &QPushButton::clicked, this, &OnboardingPage::finish);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(skip);

    // The strip is sized and its panes are placed only by layoutStrip, not by a layout, so nothing
    // is positioned until the first resize.
    m_viewport = new QWidget(this);
    m_strip = new QWidget(m_viewport);
    // Each pane is a direct child of the strip, created in array order. layoutStrip relies on both
    // of these facts to place the panes.
    for (const PageText &page : kPageTexts) {
        auto *pane = new QWidget(m_strip);
        auto *column = new QVBoxLayout(pane);
        column->addStretch(1);
        column->addWidget(new IconTile(QString::fromUtf8(page.icon), theme, pane), 0, Qt::AlignHCenter);
        column->addSpacing(32);
        auto *title = new QLabel(QCoreApplication::translate("OnboardingPage", page.title), pane);
        title->setProperty("role", QStringLiteral("title"));
        title->setAlignment(Qt::AlignCenter);
        QFont titleFont = title->font();
        titleFont.setPixelSize(24);
        titleFont.setWeight(QFont::DemiBold);
        title->setFont(titleFont);
        column->addWidget(title);
        column->addSpacing(14);
        auto *text = new QLabel(QCoreApplication::translate("OnboardingPage", page.text), pane);
        text->setProperty("role", QStringLiteral("muted"));
        text->setAlignment(Qt::AlignCenter);
        QFont textFont = text->font();
        textFont.setPixelSize(15);
        text->setFont(textFont);
        column->addWidget(text);
        column->addStretch(1);
    }
    // The slide animates the strip's "pos" property. goToPage sets its start and end values on
    // each page change.
    m_slide = new QPropertyAnimation(m_strip, "pos", this);
    m_slide->setDuration(260);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);

    m_indicator = new PageIndicator(theme, this);
    //: Button: the introduction's next page
    m_next = new QPushButton(tr("下一步"), this);
    m_next->setProperty("role", QStringLiteral("primary"));
    m_next->setCursor(Qt::PointingHandCursor);
    m_next->setMinimumHeight(46);
    m_next->setFocusPolicy(Qt::NoFocus);
    // On the last page the button finishes the introduction; on any other page it advances one
    // page.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_page == kPages - 1)
            finish();
        else
            goToPage(m_page + 1);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 20, 32, 32);
    layout->addLayout(top);
    layout->addWidget(m_viewport, 1);
    layout->addWidget(m_indicator, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(m_next);
}

// Widens the strip to kPages viewport widths and places pane i at i widths. With a 400-wide
// viewport on page 2, the panes sit at 0, 400, 800 and 1200, and the strip sits at -800, so only
// pane 2 falls inside the viewport.
void OnboardingPage::layoutStrip()
{
    const QSize size = m_viewport->size();
    m_strip->resize(size.width() * kPages, size.height());
    // FindDirectChildrenOnly skips the labels and tiles nested inside the panes. The list comes
    // back in creation order, which matches kPageTexts.
    const auto panes = m_strip->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < panes.size(); ++i)
        panes.at(i)->setGeometry(i * size.width(), 0, size.width(), size.height());
    m_strip->move(-m_page * size.width(), 0);
}

void OnboardingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutStrip();
}

// Clamping makes Left on the first page and Right on the last one keep the same page. The button
// text and the indicator are still refreshed.
void OnboardingPage::goToPage(int page, bool animated)
{
    page = qBound(0, page, kPages - 1);
    m_page = page;
    //: Button on the introduction's last page: close it and start
    m_next->setText(page == kPages - 1 ? tr("开始使用") : tr("下一步"));
    m_indicator->setCurrent(page, animated);
    // The target is derived from the current viewport width. For example, page 3 at width 400
    // gives x = -1200.
    const QPoint target(-page * m_viewport->width(), 0);
    // Stopping before reading the strip's position makes an interrupted slide continue from where
    // it stood, instead of jumping.
    m_slide->stop();
    if (animated) {
        m_slide->setStartValue(m_strip->pos());
        m_slide->setEndValue(target);
        m_slide->start();
    } else {
        m_strip->move(target);
    }
}

// The flag is written before the callback runs. The root view's callback replaces this page and
// deletes it later, so nothing in this method touches members after that call.
void OnboardingPage::finish()
{
    if (m_prefs) {
        m_prefs->setBoolean(kDoneKey(), true);
        m_prefs->sync();
    }
    if (m_onDone)
        m_onDone();
}

void OnboardingPage::keyPressEvent(QKeyEvent *event)
{
    // Only Left and Right are handled here. Every other key goes to the base class, which passes
    // it on to the parent.
    if (event->key() == Qt::Key_Right)
        goToPage(m_page + 1);
    else if (event->key() == Qt::Key_Left)
        goToPage(m_page - 1);
    else
        QWidget::keyPressEvent(event);
}

void OnboardingPage::mousePressEvent(QMouseEvent *event)
{
    // m_pressX is -1 whenever no press is pending; mouseReleaseEvent checks for that value.
    m_pressX = int(event->position().x());
    QWidget::mousePressEvent(event);
}

void OnboardingPage::mouseReleaseEvent(QMouseEvent *event)
{
    // A horizontal swipe of at least 48 pixels turns the page.
    if (m_pressX >= 0) {
        // A release 60 pixels left of the press gives dx -60, which turns to the next page. A
        // 30-pixel drag in either direction does nothing.
        const int dx = int(event->position().x()) - m_pressX;
        if (dx <= -48)
            goToPage(m_page + 1);
        else if (dx >= 48)
            goToPage(m_page - 1);
    }
    // Reset, so a later release without a fresh press here turns no page.
    m_pressX = -1;
    QWidget::mouseReleaseEvent(event);
}
