// What `--self-test` checks once the host has loaded this library: the pieces an installed copy
// needs that a missing package or a broken install would take away, each reported on one line.

#include "ui/theme/app_language.h"
#include "ui/theme/qt_translations.h"
#include "ui/video/video_screen.h"

#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <exception>

namespace {

void report(bool ok, const QString &what)
{
    std::fprintf(ok ? stdout : stderr, "self-test: %s %s\n", ok ? "ok" : "FAILED", qPrintable(what));
}

// Every icon is drawn: an SVG the renderer cannot read, or one that draws nothing, fails.
bool checkIcons()
{
    int drawn = 0;
    QStringList broken;
    QDirIterator icons(QStringLiteral(":/icons"), {QStringLiteral("*.svg")});
    while (icons.hasNext()) {
        const QString file = icons.next();
        QSvgRenderer renderer(file);
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            renderer.render(&painter);
        }
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y) {
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) != 0;
        }
        if (renderer.isValid() && painted)
            ++drawn;
        else
            broken << file;
    }
    const bool ok = drawn > 0 && broken.isEmpty();
    report(ok, ok ? QStringLiteral("%1 icons drawn").arg(drawn)
                  : QStringLiteral("icons not drawn: %1")
                        .arg(broken.isEmpty() ? QStringLiteral("none found") : broken.join(u", ")));
    return ok;
}

bool checkPictures()
{
    bool ok = true;
    for (const QString &picture : {QStringLiteral(":/assets/logo.png"), QStringLiteral(":/assets/cloud_icon.png")}) {
        QImageReader reader(picture, "png");
        if (reader.read().isNull()) {
            report(false, QStringLiteral("picture %1: %2").arg(picture, reader.errorString()));
            ok = false;
        }
    }
    if (ok)
        report(true, QStringLiteral("pictures read"));
    return ok;
}

bool checkVideo()
{
    QString error;
    const bool ok = VideoScreen::load(&error);
    report(ok, ok ? QStringLiteral("video library loaded") : QStringLiteral("video library: %1").arg(error));
    return ok;
}

} // namespace

// Called by the host for `--self-test`, offscreen, instead of qov_app_main. 0 when all is there.
extern "C" Q_DECL_EXPORT int qov_app_self_test()
{
    try {
        const bool icons = checkIcons();
        const bool pictures = checkPictures();
        const bool video = checkVideo();
        // The English translation is part of the program: without it English systems get Chinese.
        const bool english = AppLanguage::apply(UiLanguage::English);
        report(english, english ? QStringLiteral("English translation loaded")
                                : QStringLiteral("English translation missing in %1").arg(AppLanguage::folder()));
        AppLanguage::apply(UiLanguage::Chinese);
        // Missing Chinese texts for Qt's own dialogs are a shortcoming, not a failure.
        std::printf("self-test: %s Qt's Chinese texts\n", loadQtTranslations() ? "found" : "did not find");
        return icons && pictures && video && english ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "self-test: FAILED %s\n", error.what());
        return 1;
    }
}
