#pragma once

#include "alist_test_server.h"
#include "state/app_state.h"

#include <QColor>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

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
