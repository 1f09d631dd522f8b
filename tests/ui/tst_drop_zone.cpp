/*
 * Checks that DropZone shows its overlay and reports hovering only while a drag carrying local
 * file URLs is over it, and not for a web link or plain text. Each row builds mime data, sends a
 * drag enter and then a drag leave directly to the zone, and expects the overlay hidden afterwards
 * and the drop callback never called.
 */
#include "ui/views/drop_zone.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

class TstDropZone : public QObject
{
    Q_OBJECT

private slots:
    void overlayShowsWhileFilesHover_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("local files") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))} << QString()
                                     << true;
        QTest::newRow("web link") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))} << QString() << false;
        QTest::newRow("plain text") << QList<QUrl>{} << QStringLiteral("hello") << false;
    }
    void overlayShowsWhileFilesHover()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QStringList dropped;
        // The callback records any paths it is handed, so the final check can prove that hovering
        // alone delivers nothing.
        DropZone zone(new QWidget, QovTheme::light(), [&dropped](const QStringList &paths) { dropped = paths; });
        zone.resize(800, 600);
        zone.show();
        QVERIFY(!zone.overlay()->isVisible());

        QMimeData mime;
        // Only the parts a row has are set, so the web link row carries no text and the plain text
        // row no URLs.
        if (!urls.isEmpty())
            mime.setUrls(urls);
        if (!text.isEmpty())
            mime.setText(text);
        // The event is sent with sendEvent rather than through a real drag, so the zone handles it
        // before the next line checks hovering and the overlay.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&zone, &enter);
        QCOMPARE(zone.hovering(), accepted);
        QCOMPARE(zone.overlay()->isVisible(), accepted);

        QDragLeaveEvent leave;
        QApplication::sendEvent(&zone, &leave);
        QVERIFY(!zone.overlay()->isVisible());
        QVERIFY(dropped.isEmpty()); // files come through the host's queue
    }
};

QTEST_MAIN(TstDropZone)
#include "tst_drop_zone.moc"
