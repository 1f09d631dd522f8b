/*
 * Shows one picture of a list at a time, with a toolbar, a picture area holding the canvas and
 * overlay controls, and a thumbnail strip when there are two or more items. An address is fetched
 * once per position by resolve and resolveTask, which store it and call refreshPicture.
 * refreshPicture chooses between spinner, message and broken icon, or starts loadPicture, which
 * hands the bytes to the canvas. Thumbnails load as the strip reports rows in view, from the
 * server's small image or from the picture's own address. The coroutines share m_alive with the
 * destructor, and they check m_pictureLoading and m_thumbReplies so that stale replies never reach
 * the screen.
 */
#include "ui/previews/image_viewer.h"

#include "utils/fire_and_forget.h"
#include "models/errors.h"
#include "net/reply_watch.h"
#include "ui/theme/icons.h"
#include "ui/previews/image_canvas.h"
#include "ui/previews/thumb_strip.h"
#include "ui/widgets/elided_label.h"
#include "utils/format.h"

#include <QCoroNetworkReply>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

/// The counter over the picture: white text on a dark translucent pill.
class CounterPill final : public QLabel
{
public:
    explicit CounterPill(QWidget *parent)
        : QLabel(parent)
    {
        // Mouse events pass through to the canvas underneath, so a drag or wheel turn that starts
        // on the counter still pans or zooms.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAlignment(Qt::AlignCenter);
        // These margins make the pill wider than its text; placeOverlays relies on them when it
        // calls adjustSize.
        setContentsMargins(12, 4, 12, 4);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(QovTheme::kPictureOverlay));
        // A radius of half the height makes both ends fully round.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The pill's painter is ended before QLabel paints the text, because QLabel opens its own
        // painter on the same widget.
        painter.end();
        QLabel::paintEvent(event);
    }
};

/// A round button over the picture: a white chevron on a dark translucent disc.
class RoundNavButton final : public QToolButton
{
public:
    RoundNavButton(const QString &icon, const QString &toolTip, QWidget *parent)
        : QToolButton(parent)
        , m_icon(Icons::pixmap(icon, Qt::white, 24))
    {
        setFixedSize(36, 36);
        setToolTip(toolTip);
        setAccessibleName(toolTip);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(QovTheme::kPictureOverlay));
        painter.drawEllipse(rect());
        // Centres the 24 px chevron in the 36 px disc, at an offset of 6, 6.
        painter.drawPixmap(QPointF((width() - 24) / 2.0, (height() - 24) / 2.0), m_icon);
    }

private:
    QPixmap m_icon;
};

// The tooltip also serves as the accessible name and as the key that toolButton() searches for.
QToolButton *toolbarButton(const QString &icon, const QString &toolTip, const QColor &colour, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::icon(icon, colour, 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A reply with no HTTP status is judged by its error alone. One with a status must also be 2xx, so
// 204 passes and 304 fails.
bool answeredWithPicture(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.toInt();
    return reply->error() == QNetworkReply::NoError && (!status.isValid() || (code >= 200 && code < 300));
}

} // namespace

ImageViewer::ImageViewer(QList<FileItem> items, int initialIndex, ResolveUrl resolveUrl, ThumbUrl thumbUrl,
                         QNetworkAccessManager *network, const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_resolveUrl(std::move(resolveUrl))
    , m_thumbUrl(std::move(thumbUrl))
    , m_network(network)
    , m_theme(theme)
    , m_index(m_items.isEmpty() ? 0 : qBound(0, initialIndex, int(m_items.size()) - 1))
{
    setObjectName(QStringLiteral("imageViewer"));
    setFocusPolicy(Qt::StrongFocus);
    // Turns each theme colour into the #rrggbb form that the style sheet below accepts.
    const auto c = [](const QColor &colour) {
        return colour.name();
    };
    setStyleSheet(QStringLiteral(R"(
QWidget#viewerToolbar { background: %1; }
QWidget#thumbStrip { background: %2; border-top: 1px solid %3; }
QListView { background: transparent; }
QLabel#viewerName { color: %4; font-size: 13px; font-weight: 600; }
QLabel[role="muted"] { color: %5; font-size: 13px; }
QLabel#viewerCounter { color: white; font-size: 12px; }
QToolButton { background: transparent; border: none; border-radius: 6px; padding: 4px; }
QToolButton:hover { background: %3; }
)")
                      .arg(c(theme.viewerBar), c(theme.surface), c(theme.border), c(theme.text), c(theme.mutedText)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    layout->addWidget(buildPictureArea(), 1);

    // With a single item, m_strip and m_stripModel stay null, and later code tests for that.
    if (m_items.size() >= 2) {
        auto *stripBox = new QWidget(this);
        stripBox->setObjectName(QStringLiteral("thumbStrip"));
        stripBox->setAttribute(Qt::WA_StyledBackground);
        stripBox->setFixedHeight(62);
        auto *stripLayout = new QVBoxLayout(stripBox);
        // The 1 px top margin keeps the strip's border-top from being covered by the list.
        stripLayout->setContentsMargins(0, 1, 0, 0);
        m_strip = new ThumbStripView(stripBox);
        m_stripModel = new ThumbStripModel(int(m_items.size()), m_strip);
        m_strip->setModel(m_stripModel);
        m_strip->setItemDelegate(new ThumbStripDelegate(theme, m_strip));
        m_stripModel->setCurrent(m_index);
        stripLayout->addWidget(m_strip);
        layout->addWidget(stripBox);
        // Each scroll of the strip reports its visible rows, which drive address lookups and
        // thumbnail loads.
        connect(m_strip, &ThumbStripView::visibleRowsChanged, this, &ImageViewer::thumbsVisible);
        connect(m_strip, &QListView::clicked, this, [this](const QModelIndex &index) { showPicture(index.row()); });
    }

    installKeys();
    // This order matters: the labels are filled, the first address lookup starts, then
    // refreshPicture shows the spinner or whatever the lookup already produced.
    syncChrome();
    if (!m_items.isEmpty())
        resolve(m_index);
    refreshPicture();
}

ImageViewer::~ImageViewer()
{
    *m_alive = false;
    // Aborting finishes the replies at once; their coroutines see the flag and end.
    if (m_pictureReply)
        m_pictureReply->abort();
    // The loop runs over a copy so the hash cannot change under it while replies finish.
    const auto thumbs = m_thumbReplies;
    for (const QPointer<QNetworkReply> &reply : thumbs) {
        if (reply)
            reply->abort();
    }
}

QWidget *ImageViewer::buildToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("viewerToolbar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(42);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(8);
    m_name = new ElidedLabel(bar);
    m_name->setObjectName(QStringLiteral("viewerName"));
    row->addWidget(m_name, 0);
    m_size = new QLabel(bar);
    m_size->setProperty("role", QStringLiteral("muted"));
    row->addWidget(m_size);
    row->addStretch(1);
    const QColor iconColour = m_theme.viewerIcon;
    //: tooltip of the image viewer's button that turns the picture a quarter turn
    auto *rotateButton = toolbarButton(QStringLiteral("rotate_right"), tr("旋转"), iconColour, bar);
    connect(rotateButton, &QToolButton::clicked, this, &ImageViewer::rotate);
    row->addWidget(rotateButton);
    m_zoomLabel = new QLabel(bar);
    m_zoomLabel->setProperty("role", QStringLiteral("muted"));
    // A minimum width keeps the row from shifting as the text grows, for example from "20%" to
    // "600%".
    m_zoomLabel->setMinimumWidth(40);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(m_zoomLabel);
    //: tooltip of the image viewer's close button
    auto *closeButton = toolbarButton(QStringLiteral("close"), tr("关闭"), iconColour, bar);
    // Closing only emits the signal; the owner decides what closing means.
    connect(closeButton, &QToolButton::clicked, this, &ImageViewer::closeRequested);
    row->addWidget(closeButton);
    return bar;
}

QWidget *ImageViewer::buildPictureArea()
{
    m_pictureArea = new QWidget(this);
    auto *stack = new QVBoxLayout(m_pictureArea);
    stack->setContentsMargins(0, 0, 0, 0);
    m_canvas = new ImageCanvas(m_theme, m_pictureArea);
    stack->addWidget(m_canvas);
    // The canvas also changes zoom on its own through the wheel, so its signal keeps the
    // percentage label current.
    connect(m_canvas, &ImageCanvas::zoomChanged, this, &ImageViewer::syncChrome);
    connect(m_canvas, &ImageCanvas::doubleClicked, this, &ImageViewer::toggleZoom);

    //: tooltip: the previous picture in the folder
    m_previous = new RoundNavButton(QStringLiteral("chevron_left"), tr("上一张"), m_pictureArea);
    connect(m_previous, &QToolButton::clicked, this, [this] { go(-1); });
    //: tooltip: the next picture in the folder
    m_next = new RoundNavButton(QStringLiteral("chevron_right"), tr("下一张"), m_pictureArea);
    connect(m_next, &QToolButton::clicked, this, [this] { go(+1); });
    m_counter = new CounterPill(m_pictureArea);
    m_counter->setObjectName(QStringLiteral("viewerCounter"));
    return m_pictureArea;
}

void ImageViewer::installKeys()
{
    const auto bind = [this](const QKeySequence &keys, auto action) {
        auto *shortcut = new QShortcut(keys, this);
        // Shortcuts work while the viewer or any of its children has focus, and holding an arrow
        // key steps through pictures repeatedly.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(QKeySequence(Qt::Key_Left), [this] { go(-1); });
    bind(QKeySequence(Qt::Key_Right), [this] { go(+1); });
    bind(QKeySequence(Qt::Key_Escape), [this] { emit closeRequested(); });
    // Ctrl+= is the plus key pressed without Shift.
    bind(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomBy(kZoomStep); });
    // The same key with Shift held, and the keypad's plus.
    bind(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomBy(kZoomStep); });
    // Steps down by 1/1.2, about 0.833, so one step in and one step out return to the start.
    bind(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomBy(1 / kZoomStep); });
}

qreal ImageViewer::zoom() const
{
    return m_canvas->zoom();
}

qreal ImageViewer::rotation() const
{
    return m_canvas->rotation();
}

QString ImageViewer::zoomText() const
{
    // The integer part; the small nudge keeps 1.2 × 1/1.2 from reading 99 %.
    return QString::number(int(std::floor(zoom() * 100 + 1e-6))) + QLatin1Char('%');
}

QString ImageViewer::counterText() const
{
    // The counter is one-based: index 2 of 5 reads "3 / 5".
    return QStringLiteral("%1 / %2").arg(m_index + 1).arg(m_items.size());
}

// Counts every running reply owned by the manager, including any started by other users of the
// same manager.
int ImageViewer::requestsInFlight() const
{
    int count = 0;
    if (m_network) {
        for (const QNetworkReply *reply : m_network->findChildren<QNetworkReply *>())
            count += reply->isRunning() ? 1 : 0;
    }
    return count;
}

// The arrow buttons are QToolButtons too, so they can be found by tooltip. Returns nullptr when
// nothing matches.
QToolButton *ImageViewer::toolButton(const QString &toolTip) const
{
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

void ImageViewer::go(int delta)
{
    const int target = m_index + delta;
    // At either end nothing happens; syncChrome hides the matching arrow there anyway.
    if (target < 0 || target >= count())
        return;
    showPicture(target);
}

void ImageViewer::showPicture(int position)
{
    if (position < 0 || position >= count())
        return;
    m_index = position;
    // Each picture starts unturned, at zoom 1, and unpanned.
    m_canvas->setRotation(0);
    m_canvas->setZoom(1.0);
    m_canvas->resetView();
    if (m_stripModel) {
        m_stripModel->setCurrent(position);
        // Scrolling the strip can change its visible rows, which starts more thumbnail loads.
        m_strip->scrollTo(m_stripModel->index(position));
    }
    resolve(position);
    refreshPicture();
    syncChrome();
}

void ImageViewer::rotate()
{
    // The angle keeps growing and is never wrapped; four turns give about 6.2832.
    m_canvas->setRotation(m_canvas->rotation() + kQuarterTurn);
}

void ImageViewer::zoomBy(qreal factor)
{
    // Clamped to the range 0.2 to 6.0, so 5.5 × 1.2 = 6.6 becomes 6.0.
    m_canvas->setZoom(qBound(kMinZoom, m_canvas->zoom() * factor, kMaxZoom));
}

void ImageViewer::toggleZoom()
{
    // A zoom of 1.6 goes back to 1.0, while a zoom of exactly 1.5 goes to 2.0.
    m_canvas->setZoom(m_canvas->zoom() > 1.5 ? 1.0 : 2.0);
}

void ImageViewer::resolve(int position)
{
    // A position that failed is neither stored nor still marked as resolving, so a later call asks
    // for it again.
    if (position < 0 || position >= count() || m_addresses.contains(position) || m_resolving.contains(position))
        return;
    m_resolving.insert(position);
    m_resolveRequests.append(position);
    fireAndForget(resolveTask(position));
}

QCoro::Task<> ImageViewer::resolveTask(int position)
{
    // These are copied into the coroutine frame before the wait, since the viewer may be gone by
    // the time it resumes.
    const std::shared_ptr<bool> alive = m_alive;
    const ResolveUrl resolveUrl = m_resolveUrl;
    const FileItem item = m_items.at(position);
    try {
        const QString address = co_await resolveUrl(item);
        if (!*alive)
            co_return;
        m_resolving.remove(position);
        // An address that is already stored is kept.
        if (!m_addresses.contains(position))
            m_addresses.insert(position, address);
        // m_error is shared by all positions: any success clears it and any failure, including a
        // thumbnail's, sets it. refreshPicture shows it only when the current picture has no
        // address.
        m_error.reset();
    } catch (const std::exception &failure) {
        if (!*alive)
            co_return;
        m_resolving.remove(position);
        m_error = errorText(failure);
    }
    // This refreshes the current picture, which need not be the position that was just resolved.
    refreshPicture();
    // Only rows still in view load; before the strip's first report the range is -1..-1, which
    // matches nothing.
    if (m_stripModel && position >= m_visibleThumbs.first && position <= m_visibleThumbs.second)
        startThumbLoad(position);
}

void ImageViewer::refreshPicture()
{
    const int position = m_index;
    // A picture no longer shown is not worth its bytes.
    if (m_pictureLoading >= 0 && m_pictureLoading != position) {
        // The marker is reset before the abort, so the old loadPicture sees a mismatch and leaves
        // the canvas alone.
        m_pictureLoading = -1;
        if (m_pictureReply)
            m_pictureReply->abort();
    }
    if (!m_addresses.contains(position)) {
        // The canvas now shows a message or spinner rather than this picture, so its bytes must
        // load again once the address arrives.
        m_pictureShown = -1;
        if (m_error)
            m_canvas->showMessage(*m_error);
        else
            m_canvas->showSpinner();
        return;
    }
    // The picture is already on screen, for example when resolveTask finishes for a thumbnail and
    // calls this again.
    if (m_pictureShown == position)
        return;
    // A failed position shows the broken icon without retrying.
    if (m_pictureFailed.contains(position)) {
        m_canvas->showBroken();
        return;
    }
    m_canvas->showSpinner();
    if (m_pictureLoading != position)
        startPictureLoad(position, m_addresses.value(position));
}

void ImageViewer::startPictureLoad(int position, const QString &url)
{
    // An empty address or a vanished network manager counts as a failed picture.
    if (url.isEmpty() || !m_network) {
        m_pictureFailed.insert(position);
        m_canvas->showBroken();
        return;
    }
    m_pictureLoading = position;
    fireAndForget(loadPicture(position, url));
}

QCoro::Task<> ImageViewer::loadPicture(int position, QString url)
{
    const std::shared_ptr<bool> alive = m_alive;
    ReplyPtr reply(m_network->get(QNetworkRequest(QUrl(url))));
    // Kept so that refreshPicture and the destructor can abort the request.
    m_pictureReply = reply.get();
    co_await reply.get();
    // Returns if the viewer is gone or another picture has taken over in the meantime.
    if (!*alive || m_pictureLoading != position)
        co_return;
    m_pictureLoading = -1;
    // A bad status and bytes that do not decode are both recorded as failures.
    if (!answeredWithPicture(reply.get()) || !m_canvas->showBytes(reply->readAll())) {
        m_pictureFailed.insert(position);
        m_canvas->showBroken();
        co_return;
    }
    // The position is marked as shown only after the bytes have decoded.
    m_pictureShown = position;
}

void ImageViewer::thumbsVisible(int first, int last)
{
    // Stored so that resolveTask can tell whether a row is still in view.
    m_visibleThumbs = {first, last};
    // Thumbnails scrolled out of view stop loading; they start again when seen.
    const QList<int> loading = m_thumbReplies.keys();
    for (int position : loading) {
        if (position < first || position > last) {
            const QPointer<QNetworkReply> reply = m_thumbReplies.take(position);
            if (reply)
                reply->abort();
        }
    }
    // When a row has no address and no small image, startThumbLoad returns, and resolveTask calls
    // it again once the address arrives.
    for (int position = first; position <= last; ++position) {
        resolve(position);
        startThumbLoad(position);
    }
}

void ImageViewer::startThumbLoad(int position)
{
    if (!m_stripModel || !m_network || m_stripModel->hasThumb(position) || m_thumbReplies.contains(position)
        || m_thumbFailed.contains(position))
        return;
    // The server's own small image when there is one; else the picture, decoded small.
    std::optional<QString> url = m_thumbUrl ? m_thumbUrl(m_items.at(position)) : std::nullopt;
    if (!url || url->isEmpty()) {
        if (!m_addresses.contains(position))
            return;
        url = m_addresses.value(position);
    }
    // A resolved address can itself be empty, and that marks the thumbnail as failed.
    if (url->isEmpty()) {
        m_thumbFailed.insert(position);
        return;
    }
    fireAndForget(loadThumb(position, *url));
}

QCoro::Task<> ImageViewer::loadThumb(int position, QString url)
{
    const std::shared_ptr<bool> alive = m_alive;
    ReplyPtr reply(m_network->get(QNetworkRequest(QUrl(url))));
    // The reply is registered before the wait so that thumbsVisible can abort it.
    m_thumbReplies.insert(position, reply.get());
    co_await reply.get();
    if (!*alive)
        co_return;
    // The entry is removed only if it is still this reply, since thumbsVisible may already have
    // taken it.
    if (m_thumbReplies.value(position) == reply.get())
        m_thumbReplies.remove(position);
    // A cancelled load is not a failure, so the row can load again once it scrolls back into view.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        co_return;
    // The side is in device pixels; for example, a ratio of 1.5 gives one and a half times
    // kThumbSize, rounded up.
    const int side = qCeil(ThumbStripModel::kThumbSize * devicePixelRatioF());
    const QImage thumb = answeredWithPicture(reply.get()) ? decodeThumb(reply->readAll(), side) : QImage();
    if (thumb.isNull()) {
        m_thumbFailed.insert(position);
        co_return;
    }
    QImage shown = thumb;
    // With the ratio set, the image paints at the logical thumbnail size.
    shown.setDevicePixelRatio(devicePixelRatioF());
    m_stripModel->setThumb(position, shown);
}

void ImageViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void ImageViewer::placeOverlays()
{
    // The arrows sit 16 px in from the sides, centred vertically, and the counter sits 16 px in
    // from the bottom-left corner.
    const QRect area = m_pictureArea->rect();
    m_previous->move(16, (area.height() - m_previous->height()) / 2);
    m_next->move(area.width() - 16 - m_next->width(), (area.height() - m_next->height()) / 2);
    // The pill is resized to fit its current text plus margins before it is positioned.
    m_counter->adjustSize();
    m_counter->move(16, area.height() - 16 - m_counter->height());
    // Raised above the canvas so they paint on top of it and the arrows get clicks first.
    m_previous->raise();
    m_next->raise();
    m_counter->raise();
}

void ImageViewer::syncChrome()
{
    // With no items there is no entry to read, so the name and size labels stay as they were.
    if (!m_items.isEmpty()) {
        const FileItem &item = m_items.at(m_index);
        m_name->setFullText(item.displayName());
        m_size->setText(formatSize(item.size()));
    }
    m_zoomLabel->setText(zoomText());
    m_counter->setText(counterText());
    m_previous->setVisible(m_index > 0);
    m_next->setVisible(m_index < count() - 1);
    // The counter's width follows its new text, so the overlays are placed again.
    placeOverlays();
}
