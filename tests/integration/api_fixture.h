#pragma once

#include "alist_test_server.h"
#include "test_users.h"
#include "net/alist_api.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace qovtest {

/// A test server on real folders: /files and /home (with /home/ann, the base path of "ann"),
/// an administrator "admin" and the user "ann".
class ApiFixture
{
public:
    explicit ApiFixture(Profile profile = Profile::Classic, StorageOptions filesOptions = {})
        : server(profile)
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("files"));
        root.mkpath(QStringLiteral("home/ann"));
        server.addStorage(QStringLiteral("/files"), root.filePath(QStringLiteral("files")), filesOptions);
        server.addStorage(QStringLiteral("/home"), root.filePath(QStringLiteral("home")));
        server.addUser(makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
        server.addUser(makeUser(QStringLiteral("ann"), QStringLiteral("ann123"), QStringLiteral("/home/ann")));
        server.start();
    }

    /// The local path behind a server-absolute path (mount paths match folder names).
    QString local(const QString &absPath) const { return dir.path() + absPath; }

    QString write(const QString &absPath, const QByteArray &content)
    {
        const QString path = local(absPath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }
    QByteArray read(const QString &absPath) const
    {
        QFile file(local(absPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<AlistApi> api(const QString &user, const QString &password)
    {
        ServerConfig config{server.url(), user, password};
        return std::make_unique<AlistApi>(config);
    }
    std::unique_ptr<AlistApi> loggedIn(const QString &user)
    {
        auto client = api(user, user == u"admin" ? QStringLiteral("admin123") : QStringLiteral("ann123"));
        QCoro::waitFor(client->login());
        return client;
    }

    QTemporaryDir dir;
    AlistTestServer server;
};

/// Bytes 0, 1, …, 250, 0, 1, … so that a misplaced range shows.
inline QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

} // namespace qovtest
