#pragma once

#include "alist_test_server.h"
#include "state/app_state.h"
#include "ui/theme/qov_theme.h"

#include <QColor>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <source_location>
#include <utility>

namespace qovtest {

/// Writes `content` to `path`, making its folders; false when the file cannot be written.
inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

/// A PNG picture of one colour at `path`, making its folders.
inline bool writePicture(const QString &path, const QColor &color, QSize size = {320, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QDir().mkpath(QFileInfo(path).path());
    return image.save(path, "PNG");
}

/// A state signed in to `server` as "admin", its login saved in `home` under the running test
/// function's name.
inline std::unique_ptr<AppState> signedInAsAdmin(const QTemporaryDir &home, const AlistTestServer &server,
                                                 std::shared_ptr<PreferenceStore> prefs)
{
    auto state = std::make_unique<AppState>(
        ConfigStore(home.filePath(QStringLiteral("%1.json").arg(QTest::currentTestFunction()))), std::move(prefs));
    QCoro::waitFor(state->login({server.url(), QStringLiteral("admin"), QStringLiteral("admin123")}));
    return state;
}

/// What went wrong while rendering screens for review: a wait that ran out, a picture with
/// nothing drawn or one not saved. A screenshot program exits with screenResult().
inline int &screenFaults()
{
    static int faults = 0;
    return faults;
}

/// 0 when every wait was met and every picture saved; 1 otherwise.
inline int screenResult()
{
    if (screenFaults() > 0)
        std::fprintf(stderr, "screenshots: %d problem(s), see above\n", screenFaults());
    return screenFaults() == 0 ? 0 : 1;
}

/// Waits up to `ms` for `done`; a wait that runs out is a fault, named on stderr by its line.
template<typename Done>
bool waitOrFault(Done done, int ms, std::source_location where = std::source_location::current())
{
    if (QTest::qWaitFor(done, ms))
        return true;
    std::fprintf(stderr, "screenshots: %s:%u: gave up waiting after %d ms\n", where.file_name(), unsigned(where.line()),
                 ms);
    ++screenFaults();
    return false;
}

/// Saves `image` at `path`, printing the path. A picture of one colour (nothing drawn) or one
/// that cannot be written is a fault.
inline bool saveShot(const QImage &image, const QString &path)
{
    bool drawn = false;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = pixels.isNull() ? 0 : pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height() && !drawn; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width() && !drawn; ++x)
            drawn = line[x] != first;
    }
    if (!drawn || !image.save(path)) {
        std::fprintf(stderr, "screenshots: %s %s\n", qPrintable(path), drawn ? "not saved" : "is blank");
        ++screenFaults();
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}
inline bool saveShot(const QPixmap &pixmap, const QString &path)
{
    return saveShot(pixmap.toImage(), path);
}

/// Opens `path` and waits until its listing has arrived; false (and a fault) when it did not
/// within 10 s.
inline bool openAndWait(AppState &state, const QString &path)
{
    QCoro::waitFor(state.open(path));
    return waitOrFault([&state] { return !state.loading(); }, 10000);
}

/// The folder the screenshots go to (the first argument), made when missing.
inline QString screenshotFolder(int argc, char **argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    return folder;
}

/// The two themes under the names their screenshots carry ("light", "dark").
inline QList<std::pair<QString, QovTheme>> namedThemes()
{
    return {{QStringLiteral("light"), QovTheme::light()}, {QStringLiteral("dark"), QovTheme::darkTheme()}};
}

/// Points the user's folders into `home`, seeds the demo tree there and serves it.
inline void serveDemo(const QTemporaryDir &home, AlistTestServer &server)
{
    qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toUtf8());
    qputenv("LOCALAPPDATA", home.filePath(QStringLiteral("local")).toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qputenv("USERPROFILE", home.path().toUtf8());
    const QString demo = home.filePath(QStringLiteral("demo"));
    AlistTestServer::seedDemo(demo);
    server.addDemoUsersAndStorages(demo);
    server.start();
}

} // namespace qovtest
