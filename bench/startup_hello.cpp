// The yardstick for bench/startup: a bare Qt window with one label, the size of the client's, that
// prints "first frame <ms>" (since main() began) once its first frame is painted, then quits.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

// Measured like the client's trace: the first paint event, reported once the frame is done.
class FirstFrame final : public QObject
{
public:
    FirstFrame(QWidget *window, const QElapsedTimer &started)
        : m_window(window)
        , m_started(started)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] {
                std::printf("first frame %lld ms\n", static_cast<long long>(m_started.elapsed()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    const QElapsedTimer &m_started;
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Hello"));
    window.resize(1280, 800);
    auto *layout = new QVBoxLayout(&window);
    // A text of one's own as the first argument ("你好，世界" shows what Chinese fonts cost).
    const QString text = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("Hello, world");
    layout->addWidget(new QLabel(text, &window), 0, Qt::AlignCenter);
    FirstFrame firstFrame(&window, started);
    application.installEventFilter(&firstFrame);
    window.show();
    return application.exec();
}
