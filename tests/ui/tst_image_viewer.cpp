// The image viewer against the test server: navigation, zoom, rotation, the strip with its lazy
// address resolution, decoding at the size needed, server thumbnails and dropped requests.

#include "api_fixture.h"
#include "models/errors.h"
#include "platform/window_fullscreen.h"
#include "ui/dialogs/full_preview_dialog.h"
#include "ui/previews/image_canvas.h"
#include "ui/previews/image_viewer.h"
#include "ui/previews/thumb_strip.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace qovtest;

namespace {

// Runs ImageViewer end to end against an ApiFixture test server, using solid-colour JPEGs written
// under /files/pics. Each test slot gets a fresh fixture and a logged-in AlistApi from init.
// Viewers are built through open, which takes a ResolveUrl that turns a FileItem into an address
// (normally resolver, via previewLink) and, optionally, a ThumbUrl for server thumbnails. Every
// viewer shares one QNetworkAccessManager, so a test can watch each reply end. Tests check canvas
// state, zoom text, the strip model and the server's recorded requests, waiting with QTRY_ macros
// because loading is asynchronous.
QByteArray jpeg(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// Builds a non-folder FileItem of the given size, with the remaining constructor arguments fixed
// for every test picture.
FileItem picture(const QString &name, qint64 size = 1536)
{
    return FileItem(name, size, false, QString(), QString(), QString(), QStringLiteral("5"));
}

// The co_return makes this a coroutine, so the exception surfaces when the viewer awaits the task,
// not when the resolver calls it.
QCoro::Task<QString> refusal(QString message)
{
    throw AlistApiException(message);
    co_return QString();
}

// Wraps a ready address in a task so that a fixed string fits the ResolveUrl signature.
QCoro::Task<QString> constant(QString text)
{
    co_return text;
}

} // namespace

class TestImageViewer : public QObject
{
    Q_OBJECT

private:
    // Recreated for each slot by init; stripUsesServerThumbnails swaps in one with server
    // thumbnails enabled.
    std::unique_ptr<ApiFixture> m_fixture;
    // Logged in against m_fixture, so it is reset before the fixture whenever both go.
    std::unique_ptr<AlistApi> m_api;
    // Shared by every viewer a test opens; pictureNoLongerShownIsDropped listens to its finished
    // signal to see a reply being cancelled.
    QNetworkAccessManager m_network;

    /// `count` pictures in /files/pics named p00.jpg, p01.jpg, …
    QList<FileItem> writePictures(int count, int width = 320, int height = 200)
    {
        // Each item's size is the real encoded byte count, so it matches what the server serves.
        QList<FileItem> items;
        for (int i = 0; i < count; ++i) {
            // Two-digit zero padding keeps names sorted by index, e.g. 7 gives p07.jpg and the
            // thirtieth picture is p29.jpg.
            const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            // Hues step by 37 degrees and wrap at 360, so neighbouring pictures differ in colour,
            // e.g. index 10 gives 370 % 360 = 10.
            const QByteArray bytes = jpeg(width, height, QColor::fromHsv((i * 37) % 360, 160, 220));
            m_fixture->write("/files/pics/" + name, bytes);
            items.append(picture(name, bytes.size()));
        }
        return items;
    }

    ImageViewer::ResolveUrl resolver()
    {
        // The raw pointer stays valid only while m_api lives, which covers the whole slot because
        // cleanup runs after the viewer is gone.
        AlistApi *api = m_api.get();
        return [api](FileItem item) {
            return api->previewLink("/files/pics/" + item.name());
        };
    }

    std::unique_ptr<ImageViewer> open(const QList<FileItem> &items, int index, ImageViewer::ResolveUrl resolve,
                                      ImageViewer::ThumbUrl thumbs = {}, QSize size = {900, 640})
    {
        // Shown, activated and focused so that key clicks sent to the viewer reach its shortcuts.
        auto viewer = std::make_unique<ImageViewer>(items, index, std::move(resolve), std::move(thumbs), &m_network,
                                                    QovTheme::light());
        viewer->resize(size);
        viewer->show();
        viewer->activateWindow();
        viewer->setFocus();
        return viewer;
    }

    static void keys(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers, int times)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(target, key, modifiers);
    }

private slots:
    void init()
    {
        // A fresh server per slot keeps recorded requests and installed faults from leaking
        // between tests.
        m_fixture = std::make_unique<ApiFixture>();
        m_api = m_fixture->loggedIn(QStringLiteral("admin"));
    }
    void cleanup()
    {
        // The API goes first because it was logged in against this fixture.
        m_api.reset();
        m_fixture.reset();
    }

    void onePicture()
    {
        const QList<FileItem> items = writePictures(1);
        auto viewer = open(items, 0, resolver());
        // Loading is asynchronous, so the state is polled. With a single picture there are no
        // arrows and no strip at all.
        QTRY_COMPARE(viewer->canvas()->state(), ImageCanvas::State::Picture);
        QCOMPARE(viewer->counterText(), QStringLiteral("1 / 1"));
        QVERIFY(!viewer->previousButton()->isVisible());
        QVERIFY(!viewer->nextButton()->isVisible());
        QVERIFY(!viewer->strip());
        QCOMPARE(viewer->zoomText(), QStringLiteral("100%"));
    }

    void navigationResetsRotationAndZoom()
    {
        const QList<FileItem> items = writePictures(3);
        auto viewer = open(items, 0, resolver());
        // Key clicks are only handled once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(viewer.get()));
        QVERIFY(viewer->strip() && viewer->strip()->isVisible());
        QVERIFY(!viewer->previousButton()->isVisible());
        QVERIFY(viewer->nextButton()->isVisible());

        QTest::keyClick(viewer.get(), Qt::Key_Left); // at the first picture: nothing
        QCOMPARE(viewer->index(), 0);
        QToolButton *rotate = viewer->toolButton(QStringLiteral("旋转"));
        // Four quarter turns land within 1e-9 of 6.2832, so rotation keeps adding rather than
        // wrapping back to 0 at a full turn.
        for (int i = 0; i < 4; ++i)
            rotate->click();
        QVERIFY(qAbs(viewer->rotation() - 6.2832) < 1e-9);
        // Each Ctrl+= multiplies the zoom by 1.2: 1.0 becomes 1.2 and then 1.44, which is shown as
        // 144%.
        keys(viewer.get(), Qt::Key_Equal, Qt::ControlModifier, 2);
        QCOMPARE(viewer->zoomText(), QStringLiteral("144%"));

        QTest::keyClick(viewer.get(), Qt::Key_Right);
        QCOMPARE(viewer->index(), 1);
        // Moving to another picture discards both the rotation and the zoom that were set above.
        QCOMPARE(viewer->rotation(), 0.0);
        QCOMPARE(viewer->zoom(), 1.0);
        QCOMPARE(viewer->counterText(), QStringLiteral("2 / 3"));
        QVERIFY(viewer->previousButton()->isVisible());

        viewer->nextButton()->click();
        QCOMPARE(viewer->index(), 2);
        QVERIFY(!viewer->nextButton()->isVisible());
        QTest::keyClick(viewer.get(), Qt::Key_Right); // at the last picture: nothing
        QCOMPARE(viewer->index(), 2);
        QTRY_COMPARE(viewer->canvas()->state(), ImageCanvas::State::Picture);

        // A thumbnail's click makes it current.
        ThumbStripView *strip = viewer->strip();
        // Clicks the centre of the first thumbnail's cell in viewport coordinates.
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {},
                          strip->visualRect(viewer->stripModel()->index(0)).center());
        QCOMPARE(viewer->index(), 0);
        QCOMPARE(viewer->stripModel()->current(), 0);

        QSignalSpy close(viewer.get(), &ImageViewer::closeRequested);
        QTest::keyClick(viewer.get(), Qt::Key_Escape);
        QCOMPARE(close.size(), 1);
    }

    void zoomBoundsAndDoubleClick()
    {
        const QList<FileItem> items = writePictures(1);
        auto viewer = open(items, 0, resolver());
        QVERIFY(QTest::qWaitForWindowActive(viewer.get()));
        // Twenty steps overshoot. Ten steps of 1.2 already give about 6.19, so the zoom clamps at
        // 6.0, and going down clamps at 0.2.
        keys(viewer.get(), Qt::Key_Equal, Qt::ControlModifier, 20);
        QCOMPARE(viewer->zoom(), 6.0);
        QCOMPARE(viewer->zoomText(), QStringLiteral("600%"));
        keys(viewer.get(), Qt::Key_Minus, Qt::ControlModifier, 20);
        QCOMPARE(viewer->zoom(), 0.2);
        QCOMPARE(viewer->zoomText(), QStringLiteral("20%"));

        // Resets to a known zoom so the next step gives exactly 120%.
        viewer->canvas()->setZoom(1.0);
        QTest::keyClick(viewer.get(), Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(viewer->zoomText(), QStringLiteral("120%"));
        // A double click jumps from 120% to 200%, and a second one returns to 100%.
        QTest::mouseDClick(viewer->canvas(), Qt::LeftButton);
        QCOMPARE(viewer->zoomText(), QStringLiteral("200%"));
        QTest::mouseDClick(viewer->canvas(), Qt::LeftButton);
        QCOMPARE(viewer->zoomText(), QStringLiteral("100%"));

        // The wheel scales the view within its own bounds, without touching the zoom factor.
        QTRY_COMPARE(viewer->canvas()->state(), ImageCanvas::State::Picture);
        // Forty wheel events of one notch (120) each are far more than needed to reach the
        // canvas's own upper scale bound.
        for (int i = 0; i < 40; ++i) {
            QWheelEvent wheel(QPointF(100, 100), viewer->canvas()->mapToGlobal(QPointF(100, 100)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewer->canvas(), &wheel);
        }
        // The exact comparison shows that the wheel clamps at kMaxScale.
        QCOMPARE(viewer->canvas()->viewScale(), ImageCanvas::kMaxScale);
        QCOMPARE(viewer->zoomText(), QStringLiteral("100%"));
    }

    void addressesResolvedLazilyAndOnce()
    {
        const QList<FileItem> items = writePictures(30, 64, 48);
        // Thirty 64×48 pictures in a 500×400 window give more thumbnails than the strip can show,
        // so the last one starts off screen.
        auto viewer = open(items, 0, resolver(), {}, QSize(500, 400));
        QTRY_COMPARE(viewer->canvas()->state(), ImageCanvas::State::Picture);
        const auto [first, last] = viewer->strip()->visibleRows();
        QVERIFY(last < 29);
        // Only the visible rows are resolved, first to last inclusive, e.g. rows 0 to 7 give 8
        // requests.
        QTRY_COMPARE(viewer->resolveRequests().size(), last - first + 1);
        QTRY_VERIFY(viewer->stripModel()->hasThumb(last));

        // Scrolling to the end brings row 29 into view, which alone triggers its resolution.
        viewer->strip()->horizontalScrollBar()->setValue(viewer->strip()->horizontalScrollBar()->maximum());
        QTRY_VERIFY(viewer->resolveRequests().contains(29));
        QTRY_VERIFY(viewer->stripModel()->hasThumb(29));
        // Showing pictures whose addresses are already known must reuse them rather than ask
        // again.
        viewer->showPicture(29);
        viewer->showPicture(0);
        const QList<int> asked = viewer->resolveRequests();
        QCOMPARE(QSet<int>(asked.begin(), asked.end()).size(), asked.size()); // none twice
        // Rows in the middle that never scrolled into view stay unresolved.
        QVERIFY(asked.size() < 30);
    }

    void resolutionFailureShownUntilLaterSuccess()
    {
        const QList<FileItem> items = writePictures(2);
        // The counter is shared so that every copy of the lambda sees the same count. Only the
        // first call fails.
        auto calls = std::make_shared<int>(0);
        AlistApi *api = m_api.get();
        ImageViewer::ResolveUrl flaky = [calls, api](FileItem item) {
            if ((*calls)++ == 0)
                return refusal(QStringLiteral("获取播放地址失败"));
            return api->previewLink("/files/pics/" + item.name());
        };
        auto viewer = open(items, 0, flaky, {}, QSize(900, 640));
        // The thrown message is shown on the canvas and also kept as the viewer's error.
        QTRY_COMPARE(viewer->canvas()->state(), ImageCanvas::State::Message);
        QCOMPARE(viewer->canvas()->message(), QStringLiteral("获取播放地址失败"));
        QCOMPARE(viewer->error().value_or(QString()), QStringLiteral("获取播放地址失败"));

        // Showing it again asks again; the success clears the error.
        viewer->showPicture(0);
        QTRY_COMPARE(viewer->canvas()->state(), ImageCanvas::State::Picture);
        QVERIFY(!viewer->error());
    }

    void addressWithoutPicture_data()
    {
        // Rows: an empty address, the address of a text file named .jpg, and the address of a file
        // the server lacks. Each must end Broken.
        QTest::addColumn<QString>("address");
        QTest::newRow("nobody logged in") << QString();
        QTest::newRow("not a picture") << QStringLiteral("notes");
        QTest::newRow("missing file") << QStringLiteral("missing");
    }
    void addressWithoutPicture()
    {
        QFETCH(QString, address);
        // Text stored under a picture's name, so the download succeeds but decoding fails.
        m_fixture->write("/files/pics/notes.jpg", "plain text, no picture");
        QString url;
        // For the first row url stays empty.
        if (address == u"notes")
            url = QCoro::waitFor(m_api->previewLink("/files/pics/notes.jpg"));
        else if (address == u"missing")
            url = m_fixture->server.url() + QStringLiteral("/d/files/pics/none.jpg");
        ImageViewer::ResolveUrl fixed = [url](FileItem) {
            return constant(url);
        };
        auto viewer = open({picture("notes.jpg")}, 0, fixed);
        QTRY_COMPARE(viewer->canvas()->state(), ImageCanvas::State::Broken);
    }

    void decodedAtTheSizeNeeded()
    {
        // A 4000×3000 picture in an 800×600 window is shown well below its natural size.
        const QList<FileItem> items = writePictures(1, 4000, 3000);
        auto viewer = open(items, 0, resolver(), {}, QSize(800, 600));
        QTRY_COMPARE(viewer->canvas()->state(), ImageCanvas::State::Picture);
        ImageCanvas *canvas = viewer->canvas();
        QCOMPARE(canvas->naturalSize(), QSize(4000, 3000));
        const QSize first = canvas->decodedSize();
        const qreal dpr = canvas->devicePixelRatioF();
        // At fit size the decode stays within 1.3 times the canvas width in device pixels, e.g. at
        // most 1040 pixels for an 800-wide canvas at ratio 1.
        QVERIFY2(first.width() <= canvas->width() * dpr * 1.3, qPrintable(QString::number(first.width())));

        // Zooming in decodes more pixels, never more than the picture has.
        viewer->canvas()->setZoom(3.0);
        QTRY_VERIFY(canvas->decodedSize().width() > first.width());
        QVERIFY(canvas->decodedSize().width() <= 4000);
        // At 6× the needed width exceeds the picture, so decoding is capped at its full 4000×3000.
        viewer->canvas()->setZoom(6.0);
        QTRY_COMPARE(canvas->decodedSize(), QSize(4000, 3000));
    }

    void stripUsesServerThumbnails()
    {
        StorageOptions options;
        options.thumbnails = true;
        // The old API is dropped before the fixture it was logged in to is replaced.
        m_api.reset();
        m_fixture = std::make_unique<ApiFixture>(Profile::Classic, options);
        m_api = m_fixture->loggedIn(QStringLiteral("admin"));
        writePictures(4, 1200, 900);
        QList<FileItem> items;
        // Listed from the server so that each item carries the thumb field the server fills in.
        for (const QJsonObject &entry : QCoro::waitFor(m_api->list("/files/pics")).content)
            items.append(FileItem::fromJson(entry));
        QCOMPARE(items.size(), 4);
        QVERIFY(!items.at(1).thumb().isEmpty());
        AlistApi *api = m_api.get();
        // Cleared so that only the viewer's own requests are counted below.
        m_fixture->server.clearRequests();
        auto viewer = open(items, 0, resolver(), [api](const FileItem &item) { return api->thumbUrl(item); });
        for (int i = 0; i < 4; ++i)
            QTRY_VERIFY(viewer->stripModel()->hasThumb(i));
        QTRY_COMPARE(viewer->canvas()->state(), ImageCanvas::State::Picture);
        int thumbs = 0;
        QSet<QString> whole;
        for (const RecordedRequest &request : m_fixture->server.requests()) {
            // Requests outside /d/ and /p/ are ignored. Of the rest, a type=thumb query marks a
            // thumbnail and anything else a whole file.
            if (!request.decodedPath.startsWith(u"/d/") && !request.decodedPath.startsWith(u"/p/"))
                continue;
            if (request.query.contains(u"type=thumb"))
                ++thumbs;
            else
                whole.insert(request.decodedPath);
        }
        // Exactly one thumbnail request per picture, four in all.
        QCOMPARE(thumbs, 4);
        // Only the picture shown was fetched whole.
        QCOMPARE(whole.size(), 1);
        QVERIFY((*whole.begin()).endsWith(u"p00.jpg"));
    }

    void pictureNoLongerShownIsDropped()
    {
        const QList<FileItem> items = writePictures(2);
        // Made before the fault is installed, so this request is not caught by it.
        QCoro::waitFor(m_api->previewLink("/files/pics/p00.jpg"));
        // Every GET whose path ends in p00.jpg hangs, which covers both the whole picture and its
        // thumbnail.
        m_fixture->server.addFault(Fault::stall(100, 20000).on("GET", "p00\\.jpg$"));
        auto viewer = open(items, 0, resolver());
        // The picture and its thumbnail hang in the server.
        QTRY_COMPARE(viewer->requestsInFlight(), 2);
        QCOMPARE(viewer->canvas()->state(), ImageCanvas::State::Spinner);
        // Moving on means the stalled whole picture of p00 is no longer shown, so its request must
        // be abandoned.
        viewer->go(+1);
        QTRY_COMPARE(viewer->canvas()->state(), ImageCanvas::State::Picture);
        QTRY_VERIFY(viewer->stripModel()->hasThumb(1));
        // Only the thumbnail, still on the screen, keeps waiting.
        QCOMPARE(viewer->requestsInFlight(), 1);
        QList<QNetworkReply::NetworkError> ended;
        // A context object, so the connection ends when the test returns.
        QObject listening;
        connect(&m_network, &QNetworkAccessManager::finished, &listening,
                [&ended](QNetworkReply *reply) { ended << reply->error(); });
        viewer.reset(); // and closing drops it too: the request ends now, not when the server answers
        // Exactly one reply ends, and it ends cancelled rather than with the server's late answer.
        QTRY_COMPARE(ended, QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
        QTest::qWait(100); // nothing late reaches the freed viewer (checked under the sanitizers)
    }

    void previewDialogFollowsFullscreen()
    {
        // A plain top-level window that the dialog is laid over.
        QWidget window;
        window.setWindowTitle(QStringLiteral("Nuvra网盘"));
        window.setGeometry(20, 20, 1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<FileItem> items = writePictures(2);
        auto *viewer = new ImageViewer(items, 0, resolver(), {}, &m_network, QovTheme::light());
        // The guarded pointer becomes null if the dialog is deleted elsewhere before the final
        // delete.
        const QPointer<FullPreviewDialog> dialog(
            new FullPreviewDialog(viewer, QovTheme::light(), &window, WindowFullscreen::instance()));
        dialog->show();
        // The dialog covers the window exactly, at the window's global position.
        QCOMPARE(dialog->geometry(), QRect(window.mapToGlobal(QPoint(0, 0)), window.size()));
        // Outside fullscreen the preview frame keeps its 900×640 size, centred in the dialog.
        QCOMPARE(dialog->frame()->size(), QSize(900, 640));
        QCOMPARE(dialog->frame()->geometry().center(), dialog->rect().center());
        QVERIFY(!dialog->fillsWindow());

        // Entering fullscreen makes the frame fill the whole dialog, and leaving it restores the
        // fixed size.
        QVERIFY(WindowFullscreen::instance().enter());
        QVERIFY(dialog->fillsWindow());
        QTRY_COMPARE(dialog->size(), window.size());
        QTRY_COMPARE(dialog->frame()->geometry(), dialog->rect());
        QVERIFY(WindowFullscreen::instance().exit());
        QVERIFY(!dialog->fillsWindow());
        QTRY_COMPARE(dialog->frame()->size(), QSize(900, 640));

        // A small window keeps 24 around the preview.
        window.resize(700, 500);
        // Margins of 24 on each side: 700 − 48 = 652 by 500 − 48 = 452.
        QTRY_COMPARE(dialog->frame()->size(), QSize(700 - 48, 500 - 48));

        // The viewer's close button closes the dialog.
        viewer->toolButton(QStringLiteral("关闭"))->click();
        // The close button accepts the dialog rather than rejecting it.
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        delete dialog.data();
    }
};

QTEST_MAIN(TestImageViewer)
#include "tst_image_viewer.moc"
