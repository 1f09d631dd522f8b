#include "drop_queue.h"
#include "host_window.h"
#include "ui/views/drop_zone.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>

// Files dropped anywhere in the host's window reach the queue once, even where a widget of the
// application (the drop zone) takes the drop.
class TstHostDrops : public QObject
{
    Q_OBJECT

private:
    static QStringList takeAll()
    {
        const std::int32_t count = qov::processDropQueue().count();
        std::vector<const char16_t *> out(static_cast<std::size_t>(qMax(count, 1)));
        const std::int32_t taken = qov::processDropQueue().take(out.data(), count);
        QStringList paths;
        for (std::int32_t i = 0; i < taken; ++i)
            paths << QString::fromUtf16(out[i]);
        qov::processDropQueue().freeHandedOut();
        return paths;
    }

    // Qt delivers a real drop to the widget that took the drag, passing the application's event
    // filters on the way; a synthetic drop sent with sendEvent is dropped by Qt 6, so the test
    // hands the event to the window's filter as that delivery would.
    static void drop(HostWindow &window, QWidget *target, const QList<QUrl> &urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        window.eventFilter(target, &event);
    }

private slots:
    void dropsAreQueuedOnceWhereverTheyLand()
    {
        HostWindow window;
        auto *layout = new QVBoxLayout(&window);
        auto *zone = new DropZone(new QWidget, QovTheme::light(), {});
        layout->addWidget(zone);
        window.resize(640, 400);
        window.show();

        const QUrl local = QUrl::fromLocalFile(QStringLiteral("/home/ann/照片 1.jpg"));
        drop(window, zone, {local, QUrl(QStringLiteral("https://example.org/x"))});
        QCOMPARE(takeAll(), QStringList{"/home/ann/照片 1.jpg"});
        // With the place in the window, where the application tells the folder it landed on.
        const std::optional<qov::DropPoint> at = qov::processDropQueue().lastPoint();
        QVERIFY(at);
        QCOMPARE(QPoint(at->x, at->y), zone->mapTo(&window, QPoint(5, 5)));

        drop(window, &window, {QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
        QCOMPARE(takeAll(), QStringList{"/tmp/a.txt"});

        // A widget of another window is not ours.
        QWidget other;
        drop(window, &other, {local});
        QCOMPARE(takeAll(), QStringList());
    }
};

QTEST_MAIN(TstHostDrops)
#include "tst_host_drops.moc"
