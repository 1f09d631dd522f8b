// Shows one text file from a URL in the text preview and prints how long it took from the last
// byte to the text on the screen, and the memory above idle:
//   qov_text_preview_bench <url> [runs]

#include "ui/theme/qov_theme.h"
#include "ui/previews/text_preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <ctime>

namespace {

QCoro::Task<QString> constant(QString text)
{
    co_return text;
}

/// Resident memory of this process in KiB.
qint64 rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qov_text_preview_bench <url> [runs]\n");
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

    // Warm the fonts (the CJK font too), styles and the network stack with a small text, so
    // idle includes what any preview costs once.
    {
        const QString sample = QStringLiteral("data:text/plain;charset=utf-8,")
                             + QString::fromLatin1(QUrl::toPercentEncoding(
                                 QStringLiteral("文件传输完成，已保存到本地文件夹。\n2026-12-16 [INFO] transfer\n")));
        TextPreview::Resolver tiny = [sample] {
            return constant(sample);
        };
        TextPreview warm(QStringLiteral("warm"), tiny, QovTheme::light());
        warm.resize(1000, 700);
        QSignalSpy done(&warm, &TextPreview::loadFinished);
        warm.show();
        if (done.isEmpty())
            done.wait(5000);
        warm.view()->viewport()->repaint();
        QTest::qWait(200);
    }
    QTest::qWait(200);

    for (int run = 1; run <= runs; ++run) {
        const qint64 idle = rssKiB();
        TextPreview::Resolver resolver = [url] {
            return constant(url);
        };
        auto *preview = new TextPreview(QStringLiteral("big.txt"), resolver, QovTheme::light());
        preview->resize(1000, 700);
        QElapsedTimer sinceLastByte;
        std::clock_t cpuAtLastByte = 0;
        qint64 bytes = 0;
        QObject::connect(preview, &TextPreview::bodyRead, [&](qint64 count) {
            bytes = count;
            sinceLastByte.start();
            cpuAtLastByte = std::clock();
        });
        QSignalSpy finished(preview, &TextPreview::loadFinished);
        preview->show();
        if (finished.isEmpty() && !finished.wait(120000)) {
            std::fprintf(stderr, "no answer\n");
            return 1;
        }
        // Shown means painted: draw the visible part of the text once.
        preview->view()->viewport()->repaint();
        const qint64 shownMs = sinceLastByte.elapsed();
        // The processor time of the same span: what the machine's load does not inflate.
        const double cpuMs = double(std::clock() - cpuAtLastByte) * 1000.0 / CLOCKS_PER_SEC;
        QTest::qWait(300); // let deferred deletions of the read buffers run
        const qint64 used = rssKiB() - idle;
        if (preview->error()) {
            std::fprintf(stderr, "error: %s\n", qPrintable(*preview->error()));
            return 1;
        }
        std::printf("run %d: %.1f MiB read, last byte -> text shown %lld ms (%.0f ms of processor "
                    "time), memory above idle %.1f MiB (%.2f x the text)\n",
                    run, bytes / 1048576.0, static_cast<long long>(shownMs), cpuMs, used / 1024.0,
                    (used * 1024.0) / double(bytes));
        std::fflush(stdout);
        delete preview;
        QTest::qWait(300);
    }
    return 0;
}
