/*
 * Checks that entering fullscreen twice counts as one transition. Only one activeChanged signal
 * fires for the pair, and exit puts back the geometry from before the first enter, not the one set
 * between the two enters.
 */
#include "platform/window_fullscreen.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

class TstFullscreen : public QObject
{
    Q_OBJECT

private slots:
    void enterTwiceThenExitRestoresTheFirstGeometry()
    {
        WindowFullscreen &fullscreen = WindowFullscreen::instance();
        // Called before any window exists: with nothing fullscreen, exit must still report
        // success, and the shared controller starts the test in the windowed state.
        QVERIFY(fullscreen.exit()); // not fullscreen: nothing to do

        QWidget window;
        window.setWindowTitle(QStringLiteral("Nuvra网盘"));
        window.setGeometry(10, 10, 640, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();
        QSignalSpy changes(&fullscreen, &WindowFullscreen::activeChanged);

        QVERIFY(fullscreen.enter());
        QVERIFY(fullscreen.active());
        QTRY_VERIFY(window.isFullScreen());
        window.setGeometry(0, 0, 300, 200); // moved meanwhile: a second enter must not save this
        QVERIFY(fullscreen.enter());
        QCOMPARE(changes.count(), 1);

        QVERIFY(fullscreen.exit());
        QVERIFY(!fullscreen.active());
        QTRY_COMPARE(window.geometry(), before);
        QCOMPARE(changes.count(), 2);
    }
};

// QTEST_MAIN provides main with a QApplication, which the QWidget under test needs.
QTEST_MAIN(TstFullscreen)
#include "tst_fullscreen.moc"
