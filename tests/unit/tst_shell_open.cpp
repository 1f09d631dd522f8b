/*
 * Checks that ShellExecute::open passes a web address and an existing local file to the desktop
 * URL handlers, and rejects a file that does not exist. The test registers itself as the handler
 * for both schemes, so nothing is launched, and compares the URLs it received, in order.
 */
#include "platform/shell_execute.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QtTest>

class TstShellOpen : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it must stay a slot that
    // takes a const QUrl reference.
    void opened(const QUrl &url) { m_opened << url; }

private:
    QList<QUrl> m_opened;

private slots:
    void webAddressesAndFiles()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "opened");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "opened");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("clip.mp4"));
        QFile(file).open(QIODevice::WriteOnly);

        QVERIFY(ShellExecute::open(QStringLiteral("https://nas:5244/p/clip.mp4?sign=x")));
        QVERIFY(ShellExecute::open(file));
        // The missing file must fail before reaching a handler; otherwise m_opened would hold a
        // third URL and the comparison below would fail.
        QVERIFY(!ShellExecute::open(dir.filePath(QStringLiteral("missing.mp4"))));
        QCOMPARE(m_opened,
                 (QList<QUrl>{QUrl(QStringLiteral("https://nas:5244/p/clip.mp4?sign=x")), QUrl::fromLocalFile(file)}));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
};

QTEST_MAIN(TstShellOpen)
#include "tst_shell_open.moc"
