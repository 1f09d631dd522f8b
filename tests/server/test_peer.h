/*
 * Shared helpers for the test server's own tests: Reply unpacks what a plain HTTP client got back,
 * and Peer builds a fixed tree in a temporary folder, mounts it as three storages, adds four
 * users, starts the server and holds a loopback client and two tokens. Every request goes through
 * Peer::send, which get, api and upload wrap with the right method and headers. The free helpers
 * make the file contents the tests compare against, and add one data row per profile.
 */
#pragma once

// What the test server's own tests share: a plain HTTP client's view of a reply, and a server
// over three storages with users of every kind (Peer).

#include "alist_test_server.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <httplib.h>

#include <memory>

using qovtest::AlistTestServer;
using qovtest::Fault;
using qovtest::Profile;

// Without these declarations Profile and Fault could not be QTest data columns or be read back
// with QFETCH.
Q_DECLARE_METATYPE(qovtest::Profile)
Q_DECLARE_METATYPE(qovtest::Fault)

struct Reply
{
    int status = 0; ///< 0: no complete response
    QByteArray body;
    httplib::Headers headers;

    // Each accessor parses the body again; a body that is not a JSON object gives an empty object,
    // so code() is 0 and message() is "".
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    int code() const { return json().value("code").toInt(); }
    QString message() const { return json().value("message").toString(); }
    QJsonValue data() const { return json().value("data"); }
    // header() returns "" both for a missing header and for an empty one; has() tells the two
    // apart.
    bool has(const char *name) const { return headers.find(name) != headers.end(); }
    QByteArray header(const char *name) const
    {
        const auto it = headers.find(name);
        // Where a name occurs more than once, the first match found is returned.
        return it == headers.end() ? QByteArray() : QByteArray::fromStdString(it->second);
    }
};

inline QByteArray encoded(const QString &path)
{
    // Every byte but '/' is escaped, with text taken as UTF-8: "/files/a b" becomes
    // "/files/a%20b", and "电" becomes "%E7%94%B5".
    return QUrl::toPercentEncoding(path, "/");
}

inline QString profileName(Profile profile)
{
    switch (profile) {
    case Profile::Classic:
        return QStringLiteral("classic");
    case Profile::AlistNew:
        return QStringLiteral("alist-new");
    case Profile::OpenList:
        return QStringLiteral("openlist");
    }
    // Reached only for a value outside the three named profiles, giving an empty name.
    return {};
}

inline qovtest::UserSpec user(const QString &name, const QString &password,
                              const QString &basePath = QStringLiteral("/"), bool admin = false)
{
    qovtest::UserSpec wanted;
    wanted.name = name;
    wanted.password = password;
    wanted.basePath = basePath;
    wanted.admin = admin;
    return wanted;
}

inline QList<Profile> profiles()
{
    return {Profile::Classic, Profile::AlistNew, Profile::OpenList};
}

// A failed open records a QTest failure and leaves this helper; the calling test carries on.
inline void writeFile(const QString &path, const QByteArray &data)
{
    // Parent folders are made first, so a deep path such as "files/电影/片段.mp4" can be written into
    // an empty folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Deterministic bytes that tests compare bodies and ranges against: index 0 gives 'a', 1 gives
// 'h', 2 gives 'o', hence the "aho" the fault tests expect. The i / 251 term shifts the cycle
// every 251 bytes, so the sequence does not repeat with period 26: at i = 251 it gives 'q' where
// 'p' would follow otherwise.
inline QByteArray pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + (i * 7 + i / 251) % 26);
    return data;
}

// A real JPEG of the given size; Peer stores a 400 × 300 one as photo.jpg, which the thumbnail
// test expects to come back 144 × 108.
inline QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// A server over three storages with users of every kind, files in a temporary folder:
//   /files      docs/readme.md, docs/a b+c%.txt, 电影/片段.mp4, 电影/片段.srt, photo.jpg,
//               big.bin (100000 bytes), empty.bin, emptydir/, 视频.mp4/ (a folder)
//   /backup     old.zip
//   /home/ann   notes.txt
// Users: admin / adminpw (administrator), ann / annpw (base /home/ann),
//        viewer / viewerpw (permission 0), gone / gonepw (disabled).
class Peer
{
public:
    // filesOptions apply to /files only; the other two storages always use the defaults, which
    // tests rely on when they check that /backup has no thumbnails or cache.
    explicit Peer(Profile profile, qovtest::StorageOptions filesOptions = {})
        : server(profile)
    {
        // All files are written before addStorage and start, so the server sees the full tree from
        // its first request.
        const QString root = dir.path();
        writeFile(root + "/files/docs/readme.md", "# readme\n");
        writeFile(root + "/files/docs/a b+c%.txt", "odd name");
        writeFile(root + "/files/电影/片段.mp4", "not really a video");
        writeFile(root + "/files/电影/片段.srt", "1\n00:00:00,000 --> 00:00:01,000\nhi\n");
        writeFile(root + "/files/photo.jpg", jpeg(400, 300));
        writeFile(root + "/files/big.bin", pattern(100000));
        writeFile(root + "/files/empty.bin", QByteArray());
        QDir().mkpath(root + "/files/emptydir");
        QDir().mkpath(root + "/files/视频.mp4");
        writeFile(root + "/backup/old.zip", "PK");
        writeFile(root + "/ann/notes.txt", "ann's notes");
        server.addStorage("/files", root + "/files", filesOptions);
        server.addStorage("/backup", root + "/backup");
        server.addStorage("/home/ann", root + "/ann");
        server.addUser(user("admin", "adminpw", "/", true));
        server.addUser(user("ann", "annpw", "/home/ann"));
        qovtest::UserSpec viewer = user("viewer", "viewerpw");
        viewer.permission = 0;
        server.addUser(viewer);
        qovtest::UserSpec gone = user("gone", "gonepw");
        gone.disabled = true;
        server.addUser(gone);
        // started records whether the server came up; the constructor goes on either way, and
        // tests that care check it.
        started = server.start();
        http = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        // Targets are sent exactly as given, so each test decides what is percent-encoded, e.g.
        // "/dav/files/docs/a%20b%2Bc%25.txt".
        http->set_url_encode(false);
        // Both tokens come from the server object itself, with no request through http.
        adminToken = server.issueToken("admin");
        annToken = server.issueToken("ann");
    }

    // Declared before server, so the folder exists before the server is built and is removed only
    // after the server is destroyed.
    QTemporaryDir dir;
    AlistTestServer server;
    bool started = false;
    std::unique_ptr<httplib::Client> http;
    QString adminToken;
    QString annToken;

    // Maps a path below the temporary folder to an absolute one: local("files/big.bin") is the
    // file mounted as /files/big.bin.
    QString local(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }

    // The single path for every request; client lets a test reach another listener, such as the
    // redirect target, with the same Reply handling.
    Reply send(const std::string &method, const QByteArray &target, httplib::Headers headers = {},
               const QByteArray &body = {}, httplib::Client *client = nullptr)
    {
        httplib::Request request;
        request.method = method;
        request.path = target.toStdString();
        request.headers = std::move(headers);
        request.body = body.toStdString();
        auto result = (client ? client : http.get())->send(request);
        Reply reply;
        // No result means the connection failed or the response was incomplete; status then stays
        // 0.
        if (result) {
            reply.status = result->status;
            reply.body = QByteArray::fromStdString(result->body);
            reply.headers = result->headers;
        }
        return reply;
    }

    Reply get(const QByteArray &target, httplib::Headers headers = {})
    {
        return send("GET", target, std::move(headers));
    }

    Reply api(const QByteArray &endpoint, const QJsonObject &body, const QString &token)
    {
        httplib::Headers headers{{"Content-Type", "application/json"}};
        // An empty token sends no Authorization header at all, which is how login and guest calls
        // are made.
        if (!token.isEmpty())
            headers.emplace("Authorization", token.toStdString());
        return send("POST", endpoint, headers, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    Reply asAdmin(const QByteArray &endpoint, const QJsonObject &body) { return api(endpoint, body, adminToken); }

    // The headers are added to extra, so callers may pass more, such as Overwrite, Password or
    // As-Task; an empty token still sends the header, with an empty value.
    Reply upload(const QByteArray &filePath, const QByteArray &body, const QString &token, httplib::Headers extra = {})
    {
        extra.emplace("Authorization", token.toStdString());
        extra.emplace("File-Path", filePath.toStdString());
        extra.emplace("Content-Type", "application/octet-stream");
        return send("PUT", "/api/fs/put", extra, body);
    }

    // Only the names of one listing page as the server returns it by default; a listing whose
    // content is null gives an empty list.
    QStringList names(const QString &path, const QString &token)
    {
        QStringList result;
        for (const QJsonValue item : api("/api/fs/list", {{"path", path}}, token).data()["content"].toArray()) {
            result.append(item["name"].toString());
        }
        return result;
    }

    static httplib::Headers basic(const QByteArray &user, const QByteArray &password)
    {
        // "admin" and "adminpw" give "Basic " followed by the Base64 of "admin:adminpw".
        return {{"Authorization", ("Basic " + (user + ':' + password).toBase64()).toStdString()}};
    }
};

// Needs a "profile" column already added by the calling _data slot; rows are named "classic",
// "alist-new" and "openlist" plus the suffix.
inline void addProfileRows(const char *suffix = "")
{
    for (Profile profile : profiles())
        QTest::newRow(qPrintable(profileName(profile) + suffix)) << profile;
}
