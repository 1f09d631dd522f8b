// The test server's chunked, resumable uploads (/api/fs/multipart/*, OpenList only): sessions,
// chunks out of order, resuming, the refusals a client has to handle, and the faults on them.

#include "alist_test_server.h"
#include "test_peer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A chunked upload as a client drives it, as one user.
class Chunked
{
public:
    Chunked(Peer &peer, QString token)
        : m_peer(peer)
        , m_token(std::move(token))
    { }

    Reply init(const QByteArray &filePath, qint64 size, qint64 chunkSize, httplib::Headers extra = {})
    {
        extra.emplace("File-Path", filePath.toStdString());
        if (size >= 0)
            extra.emplace("X-File-Size", std::to_string(size));
        extra.emplace("X-Chunk-Size", std::to_string(chunkSize));
        return m_peer.send("POST", "/api/fs/multipart/init", withToken(extra));
    }

    Reply chunk(const QString &id, const QString &index, const QByteArray &body)
    {
        return m_peer.send("PUT", "/api/fs/multipart/chunk",
                           withToken({{"X-Upload-Id", id.toStdString()},
                                      {"X-Chunk-Index", index.toStdString()},
                                      {"Content-Type", "application/octet-stream"}}),
                           body);
    }

    Reply chunk(const QString &id, int index, const QByteArray &body)
    {
        return chunk(id, QString::number(index), body);
    }

    Reply complete(const QString &id)
    {
        return m_peer.send("POST", "/api/fs/multipart/complete", withToken({{"X-Upload-Id", id.toStdString()}}));
    }

    Reply abort(const QString &id)
    {
        return m_peer.send("POST", "/api/fs/multipart/abort", withToken({{"X-Upload-Id", id.toStdString()}}));
    }

    Reply status(const QByteArray &query)
    {
        return m_peer.send("GET", "/api/fs/multipart/status?" + query, withToken({}));
    }

    httplib::Headers withToken(httplib::Headers headers) const
    {
        if (!m_token.isEmpty())
            headers.emplace("Authorization", m_token.toStdString());
        return headers;
    }

private:
    Peer &m_peer;
    QString m_token;
};

QJsonArray ranges(std::initializer_list<std::pair<int, int>> held)
{
    QJsonArray array;
    for (const auto &[first, last] : held)
        array.append(QJsonArray{first, last});
    return array;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The request log's latest chunk request: how much of its body the server has read.
qint64 chunkBodyRead(Peer &peer)
{
    qint64 read = -1;
    for (const qovtest::RecordedRequest &request : peer.server.requests()) {
        if (request.path == QLatin1String("/api/fs/multipart/chunk"))
            read = request.bodySize;
    }
    return read;
}

} // namespace

class TstAlistTestServerMultipart : public QObject
{
    Q_OBJECT

private slots:
    void routesAndSettingsPerProfile_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void routesAndSettingsPerProfile();
    void uploadCompletes();
    void initTakesUpAnUnfinishedSession();
    void initRefusals_data();
    void initRefusals();
    void chunkRefusals_data();
    void chunkRefusals();
    void chunkInFlightIsRefused();
    void cutChunkIsNotCounted();
    void faultsOnChunks_data();
    void faultsOnChunks();
    void missingChunksAbortAndOverwrite();
};

void TstAlistTestServerMultipart::routesAndSettingsPerProfile()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    Chunked upload(peer, peer.adminToken);
    const QJsonValue settings = peer.get("/api/public/settings").data();
    if (profile != Profile::OpenList) {
        QVERIFY(!settings.toObject().contains("multipart_enabled"));
        QVERIFY(!settings.toObject().contains("multipart_chunk_size"));
        const Reply init = upload.init("/files/x.bin", 3 * kMiB, kMiB);
        QCOMPARE(init.status, 200);
        QVERIFY(init.body.contains("<!DOCTYPE html>")); // no such route
        QCOMPARE(upload.chunk("x", 0, "data").status, 405);
        return;
    }
    QCOMPARE(settings["multipart_enabled"].toString(), "true");
    QCOMPARE(settings["multipart_chunk_size"].toString(), "10485760");

    peer.server.setMultipart(false, 4 * kMiB);
    const QJsonValue off = peer.get("/api/public/settings").data();
    QCOMPARE(off["multipart_enabled"].toString(), "false");
    QCOMPARE(off["multipart_chunk_size"].toString(), "4194304");
    for (const Reply &refused : {upload.init("/files/x.bin", 3 * kMiB, kMiB), upload.chunk("x", 0, "data"),
                                 upload.complete("x"), upload.abort("x"), upload.status("upload_id=x")}) {
        QCOMPARE(refused.code(), 403);
        QCOMPARE(refused.message(), "multipart upload is disabled");
    }
    peer.server.setMultipart(true, 4 * kMiB);
    QCOMPARE(upload.init("/files/x.bin", 9 * kMiB, 4 * kMiB).code(), 200);
    QCOMPARE(upload.init("/files/x.bin", 9 * kMiB, 5 * kMiB).message(), "invalid chunk size");
}

void TstAlistTestServerMultipart::uploadCompletes()
{
    qovtest::StorageOptions cached;
    cached.listingCache = true;
    Peer peer(Profile::OpenList, cached);
    Chunked upload(peer, peer.adminToken);
    const QByteArray data = pattern(int(2 * kMiB + kMiB / 2));
    QCOMPARE(peer.names("/files", peer.adminToken).contains("up load.bin"), false); // the listing is kept

    const Reply init = upload.init("/files/up%20load.bin", data.size(), kMiB, {{"Last-Modified", "1700000000123"}});
    QCOMPARE(init.code(), 200);
    const QString id = init.data()["upload_id"].toString();
    QVERIFY(!id.isEmpty());
    QCOMPARE(init.data().toObject(), (QJsonObject{{"upload_id", id},
                                                  {"state", "uploading"},
                                                  {"attempt", 1},
                                                  {"path", "/files/up load.bin"},
                                                  {"size", data.size()},
                                                  {"chunk_size", kMiB},
                                                  {"total_chunks", 3},
                                                  {"received", QJsonArray()},
                                                  {"received_bytes", 0},
                                                  {"frontier", 0},
                                                  {"storage_progress", 0},
                                                  {"error", ""},
                                                  {"resumed", false}}));

    // Out of order; each reply tells what the server holds.
    const Reply last = upload.chunk(id, 2, data.mid(2 * kMiB));
    QCOMPARE(last.code(), 200);
    QCOMPARE(last.data()["received"].toArray(), ranges({{2, 2}}));
    QCOMPARE(last.data()["received_bytes"].toInteger(), kMiB / 2);
    QCOMPARE(last.data()["frontier"].toInt(), 0);
    const Reply first = upload.chunk(id, 0, data.left(kMiB));
    QCOMPARE(first.data()["received"].toArray(), ranges({{0, 0}, {2, 2}}));
    QCOMPARE(first.data()["frontier"].toInt(), 1);
    const Reply again = upload.chunk(id, 0, data.left(kMiB)); // a chunk held already is taken again
    QCOMPARE(again.code(), 200);
    QCOMPARE(again.data()["received"].toArray(), ranges({{0, 0}, {2, 2}}));
    const Reply middle = upload.chunk(id, 1, data.mid(kMiB, kMiB));
    QCOMPARE(middle.data()["received"].toArray(), ranges({{0, 2}}));
    QCOMPARE(middle.data()["frontier"].toInt(), 3);
    QCOMPARE(middle.data()["received_bytes"].toInteger(), data.size());
    QCOMPARE(upload.status("upload_id=" + id.toUtf8()).data(), middle.data());
    QVERIFY(!QFile::exists(peer.local("files/up load.bin"))); // staged elsewhere until complete

    const Reply done = upload.complete(id);
    QCOMPARE(done.code(), 200);
    QCOMPARE(done.data().toObject(), (QJsonObject{{"success", true}}));
    QCOMPARE(readAll(peer.local("files/up load.bin")), data);
    QCOMPARE(QFileInfo(peer.local("files/up load.bin")).lastModified().toMSecsSinceEpoch(), 1700000000123);
    QVERIFY(peer.names("/files", peer.adminToken).contains("up load.bin"));
    QCOMPARE(upload.status("upload_id=" + id.toUtf8()).code(), 404);
    const Reply twice = upload.complete(id);
    QCOMPARE(twice.code(), 404);
    QCOMPARE(twice.message(), "upload session not found or expired");
    QCOMPARE(QDir(peer.local("files")).entryList(QStringList{".upload-*"}, QDir::Files | QDir::Hidden), QStringList());
}

void TstAlistTestServerMultipart::initTakesUpAnUnfinishedSession()
{
    Peer peer(Profile::OpenList);
    Chunked upload(peer, peer.annToken);
    const QByteArray data = pattern(int(2 * kMiB + 100));
    const Reply init = upload.init("/drafts/report.bin", data.size(), kMiB);
    const QString id = init.data()["upload_id"].toString();
    QCOMPARE(upload.chunk(id, 0, data.left(kMiB)).code(), 200);
    QCOMPARE(upload.chunk(id, 2, data.mid(2 * kMiB)).code(), 200);

    const Reply resumed = upload.init("/drafts/report.bin", data.size(), kMiB);
    QCOMPARE(resumed.code(), 200);
    QCOMPARE(resumed.data()["upload_id"].toString(), id);
    QCOMPARE(resumed.data()["resumed"].toBool(), true);
    QCOMPARE(resumed.data()["attempt"].toInt(), 2);
    QCOMPARE(resumed.data()["received"].toArray(), ranges({{0, 0}, {2, 2}}));
    QCOMPARE(resumed.data()["received_bytes"].toInteger(), kMiB + 100);
    QCOMPARE(resumed.data()["frontier"].toInt(), 1);
    // Asked by target: the path is joined with ann's base path like any other.
    QCOMPARE(upload.status("path=%2Fdrafts%2Freport.bin&size=" + QByteArray::number(data.size())).data(),
             resumed.data());
    QCOMPARE(upload.status("path=%2Fdrafts%2Freport.bin&size=5").code(), 404);
    // Another chunk size, or another user, is another upload.
    QVERIFY(upload.init("/drafts/report.bin", data.size(), 2 * kMiB).data()["upload_id"].toString() != id);
    Chunked admin(peer, peer.adminToken);
    QCOMPARE(admin.init("/home/ann/drafts/report.bin", data.size(), kMiB).data()["resumed"].toBool(), false);
    QCOMPARE(admin.chunk(id, 1, data.mid(kMiB, kMiB)).code(), 404); // not admin's session

    const Reply missing = upload.complete(id);
    QCOMPARE(missing.code(), 400);
    QCOMPARE(missing.message(), "missing chunks: 1");
    QCOMPARE(upload.chunk(id, 1, data.mid(kMiB, kMiB)).code(), 200);
    QCOMPARE(upload.complete(id).code(), 200);
    QCOMPARE(readAll(peer.local("ann/drafts/report.bin")), data);
}

void TstAlistTestServerMultipart::initRefusals_data()
{
    QTest::addColumn<QString>("user"); // "" for no token
    QTest::addColumn<QByteArray>("filePath");
    QTest::addColumn<qint64>("size"); // -1: no X-File-Size
    QTest::addColumn<qint64>("chunkSize");
    QTest::addColumn<QByteArray>("overwrite");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const qint64 m = kMiB;
    QTest::newRow("no token") << "" << QByteArray("/files/x.bin") << 3 * m << m << QByteArray() << 401
                              << "Guest user is disabled, login please";
    QTest::newRow("no write bit") << "viewer" << QByteArray("/files/x.bin") << 3 * m << m << QByteArray() << 403
                                  << "permission denied";
    QTest::newRow("no size") << "admin" << QByteArray("/files/x.bin") << qint64(-1) << m << QByteArray() << 400
                             << "invalid or missing X-File-Size header";
    QTest::newRow("empty file") << "admin" << QByteArray("/files/x.bin") << qint64(0) << m << QByteArray() << 400
                                << "invalid or missing X-File-Size header";
    QTest::newRow("chunk below 1 MiB") << "admin" << QByteArray("/files/x.bin") << 3 * m << m - 1 << QByteArray() << 400
                                       << "invalid chunk size";
    QTest::newRow("chunk over the ceiling")
        << "admin" << QByteArray("/files/x.bin") << 30 * m << 10 * m + 1 << QByteArray() << 400 << "invalid chunk size";
    QTest::newRow("existing, no overwrite")
        << "admin" << QByteArray("/files/big.bin") << 3 * m << m << QByteArray("false") << 403 << "file exists";
    QTest::newRow("no storage") << "admin" << QByteArray("/nowhere/x.bin") << 3 * m << m << QByteArray() << 500
                                << "failed get storage: storage not found; rawPath: /nowhere";
    QTest::newRow("bad escape") << "admin" << QByteArray("/files/%zz.bin") << 3 * m << m << QByteArray() << 400
                                << "invalid URL escape \"%zz\"";
    QTest::newRow("climbing out") << "admin" << QByteArray("/files/../x.bin") << 3 * m << m << QByteArray() << 403
                                  << "using relative path is not allowed";
}

void TstAlistTestServerMultipart::initRefusals()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, filePath);
    QFETCH(qint64, size);
    QFETCH(qint64, chunkSize);
    QFETCH(QByteArray, overwrite);
    QFETCH(int, code);
    QFETCH(QString, message);
    Peer peer(Profile::OpenList);
    Chunked upload(peer, user.isEmpty() ? QString() : peer.server.issueToken(user));
    httplib::Headers extra;
    if (!overwrite.isEmpty())
        extra.emplace("Overwrite", overwrite.toStdString());
    const Reply reply = upload.init(filePath, size, chunkSize, extra);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.code(), code);
    QCOMPARE(reply.message(), message);
    QVERIFY(reply.data().isNull());
}

void TstAlistTestServerMultipart::chunkRefusals_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QString>("uploadId"); // "" for the session's own
    QTest::addColumn<bool>("expire");
    QTest::addColumn<QString>("index");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const qint64 m = kMiB;
    const QString gone = "upload session not found or expired";
    QTest::newRow("unknown session") << 3 * m << "0123456789abcdef" << false << "0" << int(m) << 404 << gone;
    QTest::newRow("expired session") << 3 * m << "" << true << "0" << int(m) << 404 << gone;
    QTest::newRow("index past the end") << 3 * m << "" << false << "3" << int(m) << 400 << "invalid chunk index";
    QTest::newRow("negative index") << 3 * m << "" << false << "-1" << int(m) << 400 << "invalid chunk index";
    QTest::newRow("index not a number") << 3 * m << "" << false << "one" << int(m) << 400 << "invalid chunk index";
    QTest::newRow("past the window") << 10 * m << "" << false << "8" << int(m) << 429
                                     << "upload window is full, retry later";
    QTest::newRow("short chunk") << 3 * m << "" << false << "0" << int(m - 1) << 400 << "chunk size mismatch";
    QTest::newRow("long chunk") << 3 * m << "" << false << "1" << int(m + 1) << 400 << "chunk size mismatch";
    QTest::newRow("last chunk full size") << 3 * m - 10 << "" << false << "2" << int(m) << 400 << "chunk size mismatch";
}

void TstAlistTestServerMultipart::chunkRefusals()
{
    QFETCH(qint64, fileSize);
    QFETCH(QString, uploadId);
    QFETCH(bool, expire);
    QFETCH(QString, index);
    QFETCH(int, bodySize);
    QFETCH(int, code);
    QFETCH(QString, message);
    Peer peer(Profile::OpenList);
    Chunked upload(peer, peer.adminToken);
    const QString id = upload.init("/files/x.bin", fileSize, kMiB).data()["upload_id"].toString();
    QVERIFY(!id.isEmpty());
    if (expire)
        peer.server.expireUploadSessions();

    const Reply refused = upload.chunk(uploadId.isEmpty() ? id : uploadId, index, pattern(bodySize));
    QCOMPARE(refused.code(), code);
    QCOMPARE(refused.message(), message);
    if (code == 404) {
        QCOMPARE(upload.status("upload_id=" + id.toUtf8()).code(), expire ? 404 : 200);
        return;
    }
    // Nothing was counted, and the window's edge itself is taken.
    QCOMPARE(upload.status("upload_id=" + id.toUtf8()).data()["received"].toArray(), QJsonArray());
    if (code == 429)
        QCOMPARE(upload.chunk(id, 7, pattern(int(kMiB))).code(), 200);
}

void TstAlistTestServerMultipart::chunkInFlightIsRefused()
{
    Peer peer(Profile::OpenList);
    Chunked upload(peer, peer.adminToken);
    const QByteArray data = pattern(int(2 * kMiB));
    const QString id = upload.init("/files/x.bin", data.size(), kMiB).data()["upload_id"].toString();

    // Chunk 0 arrives slowly: half of it, then nothing until released.
    std::atomic<bool> release = false;
    std::atomic<int> slowCode = 0;
    std::thread slow([&] {
        httplib::Client client("127.0.0.1", peer.server.port());
        const auto result = client.Put(
            "/api/fs/multipart/chunk", upload.withToken({{"X-Upload-Id", id.toStdString()}, {"X-Chunk-Index", "0"}}),
            size_t(kMiB),
            [&](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset == 0)
                    return sink.write(data.constData(), size_t(kMiB / 2));
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return sink.write(data.constData() + offset, size_t(kMiB) - offset);
            },
            "application/octet-stream");
        slowCode = result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body))["code"].toInt() : -1;
    });
    QTRY_VERIFY(chunkBodyRead(peer) > 0); // the server holds chunk 0 now

    const Reply busy = upload.chunk(id, 0, data.left(kMiB));
    QCOMPARE(busy.code(), 409);
    QCOMPARE(busy.message(), "chunk 0 is already being uploaded");
    const Reply other = upload.chunk(id, 1, data.mid(kMiB));
    QCOMPARE(other.code(), 200);
    QCOMPARE(other.data()["received"].toArray(), ranges({{1, 1}}));
    release = true;
    slow.join();
    QCOMPARE(slowCode.load(), 200);
    QCOMPARE(upload.complete(id).code(), 200);
    QCOMPARE(readAll(peer.local("files/x.bin")), data);
}

void TstAlistTestServerMultipart::cutChunkIsNotCounted()
{
    Peer peer(Profile::OpenList);
    Chunked upload(peer, peer.adminToken);
    const QByteArray data = pattern(int(kMiB + 10));
    const QString id = upload.init("/files/x.bin", data.size(), kMiB).data()["upload_id"].toString();

    // The client goes away half-way through chunk 0.
    httplib::Client client("127.0.0.1", peer.server.port());
    const auto cut = client.Put(
        "/api/fs/multipart/chunk", upload.withToken({{"X-Upload-Id", id.toStdString()}, {"X-Chunk-Index", "0"}}),
        size_t(kMiB),
        [&](size_t offset, size_t, httplib::DataSink &sink) {
            return offset == 0 && sink.write(data.constData(), size_t(kMiB / 2));
        },
        "application/octet-stream");
    QVERIFY(!cut);

    // The server has taken the cut request in (it may not have when the client gave up) and
    // seen its body end.
    QTRY_VERIFY(std::any_of(peer.server.requests().cbegin(), peer.server.requests().cend(),
                            [](const auto &request) { return request.decodedPath == u"/api/fs/multipart/chunk"; }));
    QTRY_COMPARE(peer.server.requestsInFlight(), 0);
    QCOMPARE(upload.status("upload_id=" + id.toUtf8()).data()["received"].toArray(), QJsonArray());
    QCOMPARE(upload.chunk(id, 0, data.left(kMiB)).code(), 200);
    QCOMPARE(upload.chunk(id, 1, data.mid(kMiB)).code(), 200);
    QCOMPARE(upload.complete(id).code(), 200);
    QCOMPARE(readAll(peer.local("files/x.bin")), data);
}

void TstAlistTestServerMultipart::faultsOnChunks_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("status"); // 0: no complete reply
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("counted");
    QTest::newRow("json error") << Fault::jsonError(429, "too many requests") << 200 << 429 << false;
    QTest::newRow("bad gateway") << Fault::htmlError(502) << 502 << 0 << false;
    QTest::newRow("cut reply") << Fault::cutBody(10) << 0 << 0 << true;
    QTest::newRow("slow reply") << Fault::latency(100) << 200 << 200 << true;
}

void TstAlistTestServerMultipart::faultsOnChunks()
{
    QFETCH(Fault, fault);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(bool, counted);
    Peer peer(Profile::OpenList);
    Chunked upload(peer, peer.adminToken);
    const QByteArray data = pattern(int(2 * kMiB));
    const QString id = upload.init("/files/x.bin", data.size(), kMiB).data()["upload_id"].toString();
    peer.server.addFault(fault.on("PUT", "^/api/fs/multipart/chunk$").times(1));

    const Reply hit = upload.chunk(id, 0, data.left(kMiB));
    QCOMPARE(hit.status, status);
    QCOMPARE(hit.code(), code);
    QCOMPARE(upload.status("upload_id=" + id.toUtf8()).data()["received"].toArray(),
             counted ? ranges({{0, 0}}) : QJsonArray());
    QCOMPARE(upload.chunk(id, 0, data.left(kMiB)).code(), 200);
    QCOMPARE(upload.chunk(id, 1, data.mid(kMiB)).code(), 200);
    QCOMPARE(upload.complete(id).code(), 200);
    QCOMPARE(readAll(peer.local("files/x.bin")), data);
}

void TstAlistTestServerMultipart::missingChunksAbortAndOverwrite()
{
    Peer peer(Profile::OpenList);
    Chunked upload(peer, peer.adminToken);
    const QByteArray data = pattern(int(3 * kMiB));

    const QString aborted = upload.init("/files/gone.bin", data.size(), kMiB).data()["upload_id"].toString();
    QCOMPARE(upload.chunk(aborted, 1, data.mid(kMiB, kMiB)).code(), 200);
    const Reply missing = upload.complete(aborted);
    QCOMPARE(missing.code(), 400);
    QCOMPARE(missing.message(), "missing chunks: 2");
    QCOMPARE(upload.abort(aborted).data().toObject(), (QJsonObject{{"success", true}}));
    for (const Reply &after :
         {upload.status("upload_id=" + aborted.toUtf8()), upload.chunk(aborted, 0, data.left(kMiB)),
          upload.complete(aborted), upload.abort(aborted)}) {
        QCOMPARE(after.code(), 404);
        QCOMPARE(after.message(), "upload session not found or expired");
    }
    QVERIFY(!QFile::exists(peer.local("files/gone.bin")));

    // "Overwrite: false" at init still holds when another upload takes the name meanwhile.
    const QString late =
        upload.init("/files/late.bin", data.size(), kMiB, {{"Overwrite", "false"}}).data()["upload_id"].toString();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(upload.chunk(late, i, data.mid(i * kMiB, kMiB)).code(), 200);
    QCOMPARE(peer.upload("/files/late.bin", "first", peer.adminToken).code(), 200);
    const Reply exists = upload.complete(late);
    QCOMPARE(exists.code(), 403);
    QCOMPARE(exists.message(), "file exists");
    QCOMPARE(readAll(peer.local("files/late.bin")), "first");

    // Without it the finished upload replaces the file.
    const QString replacing = upload.init("/files/late.bin", data.size(), kMiB).data()["upload_id"].toString();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(upload.chunk(replacing, i, data.mid(i * kMiB, kMiB)).code(), 200);
    QCOMPARE(upload.complete(replacing).code(), 200);
    QCOMPARE(readAll(peer.local("files/late.bin")), data);
}

QTEST_MAIN(TstAlistTestServerMultipart)
#include "tst_alist_test_server_multipart.moc"
