#pragma once

#include "alist_test_server.h"
#include "test_users.h"
#include "net/alist_api.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <exception>

#include <algorithm>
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

/// The column of a test run once against each server profile.
inline void addProfiles()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("classic") << Profile::Classic;
    QTest::newRow("alist-new") << Profile::AlistNew;
    QTest::newRow("openlist") << Profile::OpenList;
}

/// How many of `requests` went to `path`.
inline int requestCount(const QList<RecordedRequest> &requests, const QString &path)
{
    return int(std::count_if(requests.cbegin(), requests.cend(),
                             [&path](const RecordedRequest &r) { return r.decodedPath == path; }));
}

/// The message of a refusal, or what else `error` was.
inline QString messageOf(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AlistApiException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QStringLiteral("not an AlistApiException: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("no error");
}

/// The SHA-256 of a file's bytes (of none when it cannot be read).
inline QByteArray sha256(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

/// Bytes 0, 1, …, 250, 0, 1, … so that a misplaced range shows.
inline QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

} // namespace qovtest
