#pragma once

#include "models/file_item.h"
#include "ui/theme/qov_theme.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ElidedLabel;
class ImageCanvas;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QToolButton;
class ThumbStripModel;
class ThumbStripView;

/// Shows a list of pictures one at a time, straight from their addresses on the server: next
/// and previous, a strip of thumbnails, quarter turns, zoom and pan. Addresses are asked for
/// lazily (the current picture, and thumbnails as they come into view), each at most once; a
/// picture's request is dropped once it is no longer shown.
class ImageViewer final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kMinZoom = 0.2;
    static constexpr qreal kMaxZoom = 6.0;
    static constexpr qreal kZoomStep = 1.2;
    /// A quarter turn as the viewer counts it.
    static constexpr qreal kQuarterTurn = 1.5708;

    /// The address the picture loads from; empty when nobody is logged in.
    using ResolveUrl = std::function<QCoro::Task<QString>(FileItem)>;
    /// The server's small image of an item, when it has one.
    using ThumbUrl = std::function<std::optional<QString>(const FileItem &)>;

    /// `items` holds at least one picture; `network` outlives the viewer.
    ImageViewer(QList<FileItem> items, int initialIndex, ResolveUrl resolveUrl, ThumbUrl thumbUrl,
                QNetworkAccessManager *network, const QovTheme &theme, QWidget *parent = nullptr);
    ~ImageViewer() override;

    int index() const { return m_index; }
    int count() const { return int(m_items.size()); }
    qreal zoom() const;
    qreal rotation() const;
    QString zoomText() const;
    QString counterText() const;
    const std::optional<QString> &error() const { return m_error; }
    /// The positions whose address was asked for, in order (each once unless it failed).
    const QList<int> &resolveRequests() const { return m_resolveRequests; }
    /// Requests running on the viewer's network manager (for tests of dropped requests).
    int requestsInFlight() const;

    ImageCanvas *canvas() const { return m_canvas; }
    ThumbStripView *strip() const { return m_strip; }
    ThumbStripModel *stripModel() const { return m_stripModel; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *toolButton(const QString &toolTip) const;

    /// Moves by `delta` pictures; outside the list nothing happens.
    void go(int delta);
    /// Makes a picture current (a thumbnail's click).
    void showPicture(int position);
    void rotate();
    void zoomBy(qreal factor);
    /// A double click: back to 1.0 above 1.5, else 2.0.
    void toggleZoom();

signals:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildPictureArea();
    void installKeys();
    void resolve(int position);
    QCoro::Task<> resolveTask(int position);
    void refreshPicture();
    void startPictureLoad(int position, const QString &url);
    QCoro::Task<> loadPicture(int position, QString url);
    void thumbsVisible(int first, int last);
    void startThumbLoad(int position);
    QCoro::Task<> loadThumb(int position, QString url);
    void placeOverlays();
    void syncChrome();

    QList<FileItem> m_items;
    ResolveUrl m_resolveUrl;
    ThumbUrl m_thumbUrl;
    QPointer<QNetworkAccessManager> m_network;
    QovTheme m_theme;
    /// Coroutines check it after each wait: false once the viewer is going away.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    int m_index = 0;
    QHash<int, QString> m_addresses;
    QSet<int> m_resolving;
    QList<int> m_resolveRequests;
    std::optional<QString> m_error;

    int m_pictureShown = -1; ///< the position whose bytes the canvas holds
    int m_pictureLoading = -1;
    QSet<int> m_pictureFailed;
    QPointer<QNetworkReply> m_pictureReply;
    QHash<int, QPointer<QNetworkReply>> m_thumbReplies;
    QSet<int> m_thumbFailed;
    std::pair<int, int> m_visibleThumbs{-1, -1};

    ElidedLabel *m_name = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QWidget *m_pictureArea = nullptr;
    ImageCanvas *m_canvas = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_counter = nullptr;
    ThumbStripView *m_strip = nullptr;
    ThumbStripModel *m_stripModel = nullptr;
};
