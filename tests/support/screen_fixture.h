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
#include <QTemporaryDir>
#include <QTest>

#include <memory>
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
inline std::unique_ptr<AppState> signedInAsAdmin(const QTemporaryDir &home,
                                                 const AlistTestServer &server,
                                                 std::shared_ptr<PreferenceStore> prefs)
{
    auto state = std::make_unique<AppState>(
        ConfigStore(home.filePath(QStringLiteral("%1.json").arg(QTest::currentTestFunction()))),
        std::move(prefs));
    QCoro::waitFor(
        state->login({server.url(), QStringLiteral("admin"), QStringLiteral("admin123")}));
    return state;
}

/// Opens `path` and waits until its listing has arrived; false when it did not within 5 s.
inline bool openAndWait(AppState &state, const QString &path)
{
    QCoro::waitFor(state.open(path));
    return QTest::qWaitFor([&state] { return !state.loading(); }, 5000);
}

/// The folder the screenshots go to (the first argument), made when missing.
inline QString screenshotFolder(int argc, char **argv)
{
    const QString folder
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    return folder;
}

/// The two themes under the names their screenshots carry ("light", "dark").
inline QList<std::pair<QString, QovTheme>> namedThemes()
{
    return {{QStringLiteral("light"), QovTheme::light()},
            {QStringLiteral("dark"), QovTheme::darkTheme()}};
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
