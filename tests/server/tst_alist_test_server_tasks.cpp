// The test server's background tasks: copies and moves between storages, offline downloads and
// upload tasks, watched through /api/task/* the way a client polls them.

#include "alist_test_server.h"
#include "test_peer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

namespace {

// Builds /api/task/<kind>/<action> and appends ?tid=<id> when an id is given, so kind "copy",
// action "info", id "7" becomes POST /api/task/copy/info?tid=7. Only "undone" and "done" go as GET
// and every other action as POST. The routes test relies on this split: undone by POST and info by
// GET both reach the web page instead of JSON.
Reply taskCall(Peer &peer, const QString &kind, const QString &action, const QString &token, const QString &id = {},
               const QByteArray &json = {})
{
    httplib::Headers headers;
    // An empty token sends no Authorization header at all, which is how the 401 cases below are
    // produced.
    if (!token.isEmpty())
        headers.emplace("Authorization", token.toStdString());
    // The JSON content type is set only when a body is passed, which here means the cancel_some
    // and delete_some batch calls.
    if (!json.isEmpty())
        headers.emplace("Content-Type", "application/json");
    QByteArray target = "/api/task/" + kind.toUtf8() + '/' + action.toUtf8();
    // The id is not percent-encoded; ids are used exactly as the server returned them.
    if (!id.isEmpty())
        target += "?tid=" + id.toUtf8();
    const bool read = action == QLatin1String("undone") || action == QLatin1String("done");
    return peer.send(read ? "GET" : "POST", target, headers, json);
}

// Non-array data, such as an error reply, becomes an empty array, so a failed call and an empty
// list look alike to callers.
QJsonArray taskList(Peer &peer, const QString &kind, const QString &which, const QString &token)
{
    return taskCall(peer, kind, which, token).data().toArray();
}

QJsonObject taskInfo(Peer &peer, const QString &kind, const QString &id, const QString &token)
{
    return taskCall(peer, kind, QStringLiteral("info"), token, id).data().toObject();
}

// Defaults to -1 when the reply has no state, for example a 404 reply, so a missing task is never
// mistaken for state 0 (pending).
int taskState(Peer &peer, const QString &kind, const QString &id, const QString &token)
{
    return taskInfo(peer, kind, id, token).value("state").toInt(-1);
}

// Ids keep the order of the list; an entry without an id contributes an empty string.
QStringList taskIds(const QJsonArray &tasks)
{
    QStringList ids;
    for (const QJsonValue task : tasks)
        ids.append(task["id"].toString());
    return ids;
}

// Returns the marker "<missing>" instead of an empty array, so a missing file can never compare
// equal to expected content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The signed /d/ link of a file of the peer, as raw_url gives it.
QString signedLink(Peer &peer, const QString &absPath)
{
    // The path goes through encoded() and the signature is percent-encoded on its own, so both
    // survive as a path and a query value.
    return peer.server.url() + "/d" + QString::fromLatin1(encoded(absPath))
         + "?sign=" + QString::fromLatin1(QUrl::toPercentEncoding(peer.server.sign(absPath)));
}

Reply addDownloads(Peer &peer, const QStringList &urls, const QString &path, const QString &token,
                   const QString &tool = QStringLiteral("SimpleHttp"))
{
    // Every request uses the same delete policy; only the URLs, target folder, tool and token vary
    // between callers.
    return peer.api("/api/fs/add_offline_download",
                    {{"urls", QJsonArray::fromStringList(urls)},
                     {"path", path},
                     {"tool", tool},
                     {"delete_policy", "delete_on_upload_succeed"}},
                    token);
}

// Files nobody reads but the tasks: none of them, nor a temporary, in the folder.
QStringList leftovers(const QString &localDir, const QStringList &names)
{
    // The ".upload-*" temporaries begin with a dot, so QDir::Hidden is needed or entryList would
    // skip them on Unix.
    QStringList found = QDir(localDir).entryList(QStringList{".upload-*"}, QDir::Files | QDir::Hidden);
    // The names given are files that must not exist, such as the targets of a failed or canceled
    // task.
    for (const QString &name : names) {
        if (QFile::exists(localDir + '/' + name))
            found.append(name);
    }
    return found;
}

// Six tasks of the kind, each taking ten seconds at 20,000 bytes per second: five run, one waits.
QStringList startSixSlowTasks(Peer &peer, const QString &kind)
{
    // 200,000 bytes at 20,000 bytes per second gives ten seconds per task, long enough to cancel
    // or restart mid-run.
    peer.server.setTaskRate(20000);
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        names.append(QStringLiteral("c%1.bin").arg(i));
        writeFile(peer.local("files/" + names.last()), pattern(200000));
    }
    Reply reply;
    // A copy is one request naming all six files; an offline download gets one signed link per
    // file, pointing back at the same server.
    if (kind == QLatin1String("copy")) {
        reply =
            peer.asAdmin("/api/fs/copy",
                         {{"src_dir", "/files"}, {"dst_dir", "/backup"}, {"names", QJsonArray::fromStringList(names)}});
    } else {
        QStringList urls;
        for (const QString &name : names)
            urls.append(signedLink(peer, "/files/" + name));
        reply = addDownloads(peer, urls, "/backup", peer.adminToken);
    }
    // Ids come back in request order, so ids[5] belongs to c5.bin, the task expected to wait while
    // five run.
    return taskIds(reply.data()["tasks"].toArray());
}

// Tasks of the kind running with some progress made.
int runningTasks(Peer &peer, const QString &kind)
{
    int running = 0;
    // A task counts only in state 1 with progress above zero, so one just switched to running with
    // no bytes moved is not yet counted; the bool adds 0 or 1.
    for (const QJsonValue task : taskList(peer, kind, "undone", peer.adminToken))
        running += task["state"].toInt() == 1 && task["progress"].toDouble() > 0;
    return running;
}

} // namespace

// Qt Test class. Each *_data slot fills the rows that QFETCH reads in the slot of the same name,
// and every row builds a fresh Peer.
class TstAlistTestServerTasks : public QObject
{
    Q_OBJECT

private slots:
    void transferRunsInBackground_data();
    void transferRunsInBackground();
    void failedTaskRetries_data();
    void failedTaskRetries();
    void cancelAndClear_data();
    void cancelAndClear();
    void tasksBelongToTheirCreators_data()
    {
        QTest::addColumn<Profile>("profile");
        // A single profile column, with one row added per profile by addProfileRows.
        addProfileRows();
    }
    void tasksBelongToTheirCreators();
    void taskRoutesPerProfile_data();
    void taskRoutesPerProfile();
    void restartFailsRunningTasks();
    void offlineDownload_data();
    void offlineDownload();
    void offlineDownloadRequests_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void offlineDownloadRequests();
};

void TstAlistTestServerTasks::transferRunsInBackground_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("move");
    QTest::addColumn<QJsonValue>("adminRole");
    // creator_role is a plain integer in two profiles but a one-element array in
    // Profile::AlistNew, so it is compared as a QJsonValue.
    QTest::newRow("classic copy") << Profile::Classic << false << QJsonValue(2);
    QTest::newRow("alist-new copy") << Profile::AlistNew << false << QJsonValue(QJsonArray{2});
    QTest::newRow("openlist copy") << Profile::OpenList << false << QJsonValue(2);
    QTest::newRow("openlist move") << Profile::OpenList << true << QJsonValue(2);
}

void TstAlistTestServerTasks::transferRunsInBackground()
{
    QFETCH(Profile, profile);
    QFETCH(bool, move);
    QFETCH(QJsonValue, adminRole);
    Peer peer(profile);
    QVERIFY(peer.started);
    // 400,000 plus 200,000 bytes make the 600,000 that the rate below moves in about a second.
    writeFile(peer.local("files/album/a.bin"), pattern(400000));
    writeFile(peer.local("files/album/sub/b.bin"), pattern(300000).right(200000));
    peer.server.setTaskRate(600000); // a second for the 600,000 bytes
    const QString kind = move ? "move" : "copy";

    QElapsedTimer clock;
    clock.start();
    const Reply reply = peer.asAdmin(move ? "/api/fs/move" : "/api/fs/copy",
                                     {{"src_dir", "/files"}, {"dst_dir", "/backup"}, {"names", QJsonArray{"album"}}});
    QCOMPARE(reply.code(), 200);
    const QJsonArray created = reply.data()["tasks"].toArray();
    QCOMPARE(created.size(), 1);
    const QJsonObject task = created.first().toObject();
    // The task name puts the source storage in brackets and the relative path in parentheses, here
    // [/files](/album) and [/backup](/).
    QCOMPARE(task["name"].toString(), kind + " [/files](/album) to [/backup](/)");
    // A new task is pending (state 0) with null start and end times until a worker picks it up.
    QCOMPARE(task["state"].toInt(), 0);
    QCOMPARE(task["creator"].toString(), "admin");
    QCOMPARE(task["creator_role"], adminRole);
    QVERIFY(task["start_time"].isNull());
    QVERIFY(task["end_time"].isNull());
    QCOMPARE(task["error"].toString(), QString());
    const QString id = task["id"].toString();
    QVERIFY(!id.isEmpty());

    // Polled like a client: running with growing progress, then gone from undone.
    QList<double> progress;
    QSet<int> states;
    qint64 total = -1;
    // Each poll returns true only once undone is empty. While the task is listed it records its
    // state and progress; a different task at the head just means waiting. The timeout is 30
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QJsonArray undone = taskList(peer, kind, "undone", peer.adminToken);
            if (undone.isEmpty())
                return true;
            const QJsonObject now = undone.first().toObject();
            if (now["id"].toString() != id)
                return false;
            states.insert(now["state"].toInt());
            progress.append(now["progress"].toDouble());
            // total_bytes is read only while the task is running (state 1), so the check below
            // proves it is known before completion.
            if (now["state"].toInt() == 1)
                total = now["total_bytes"].toInteger();
            return false;
        }(),
        30000);
    // 900 ms rather than 1,000 leaves slack for timer granularity while still showing that the
    // rate limit applied.
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(states.contains(1));
    QCOMPARE(total, 600000);
    // is_sorted demands non-decreasing progress across polls; equal values in a row are allowed.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QVERIFY2(std::any_of(progress.begin(), progress.end(), [](double p) { return p > 0 && p < 100; }),
             "no progress between 0 and 100 was seen");

    // After leaving undone, the same id must be the only entry in done, in state 2 at 100%.
    const QJsonArray done = taskList(peer, kind, "done", peer.adminToken);
    QCOMPARE(taskIds(done), QStringList{id});
    const QJsonObject finished = done.first().toObject();
    QCOMPARE(finished["state"].toInt(), 2);
    QCOMPARE(finished["progress"].toDouble(), 100.0);
    QCOMPARE(finished["total_bytes"].toInteger(), 600000);
    QVERIFY(!finished["start_time"].toString().isEmpty());
    QVERIFY(!finished["end_time"].toString().isEmpty());
    QCOMPARE(readAll(peer.local("backup/album/a.bin")), pattern(400000));
    QCOMPARE(readAll(peer.local("backup/album/sub/b.bin")), pattern(300000).right(200000));
    // A move removes the source folder and a copy keeps it; the row's move flag selects which
    // outcome is expected.
    QCOMPARE(QFile::exists(peer.local("files/album")), !move);
    // An empty name list checks only for temporaries left in the copied folder.
    QVERIFY(leftovers(peer.local("backup/album"), {}).isEmpty());
    QCOMPARE(peer.names("/backup/album", peer.adminToken), (QStringList{"a.bin", "sub"}));
}

void TstAlistTestServerTasks::failedTaskRetries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("retryAction");
    QTest::newRow("copy, retry") << "copy"
                                 << "retry";
    QTest::newRow("offline download, retry_failed") << "offline_download"
                                                    << "retry_failed";
}

void TstAlistTestServerTasks::failedTaskRetries()
{
    QFETCH(QString, kind);
    QFETCH(QString, retryAction);
    Peer peer(Profile::OpenList);
    // big.bin holds 100,000 bytes (see the final comparison), so at 200,000 bytes per second a
    // full run takes half a second.
    peer.server.setTaskRate(200000);
    // Tasks on big.bin are made to fail with this error. The checks below expect the failure after
    // at least 40% progress and only on the first run.
    peer.server.failTasks("big.bin", "disk quota exceeded");
    const Reply reply =
        kind == "copy" ? peer.asAdmin("/api/fs/copy",
                                      {{"src_dir", "/files"}, {"dst_dir", "/backup"}, {"names", QJsonArray{"big.bin"}}})
                       : addDownloads(peer, {signedLink(peer, "/files/big.bin")}, "/backup", peer.adminToken);
    const QString id = reply.data()["tasks"][0]["id"].toString();
    QVERIFY(!id.isEmpty());

    // 7 is the failed state; QTRY_COMPARE polls until the worker reaches it.
    QTRY_COMPARE(taskState(peer, kind, id, peer.adminToken), 7);
    const QJsonObject failed = taskInfo(peer, kind, id, peer.adminToken);
    QCOMPARE(failed["error"].toString(), "disk quota exceeded");
    QVERIFY2(failed["progress"].toDouble() >= 40 && failed["progress"].toDouble() < 100,
             qPrintable(QString::number(failed["progress"].toDouble())));
    QVERIFY(!failed["end_time"].toString().isEmpty());
    // A failed task must leave neither a partial big.bin nor a temporary in the target folder.
    QCOMPARE(leftovers(peer.local("backup"), {"big.bin"}), QStringList());

    // "retry" needs the task id, while "retry_failed" takes none and acts on every failed task of
    // the kind.
    const Reply retried = taskCall(peer, kind, retryAction, peer.adminToken, retryAction == "retry" ? id : QString());
    QCOMPARE(retried.code(), 200);
    const QJsonObject again = taskInfo(peer, kind, id, peer.adminToken);
    // The retry reply does not wait for the run, so pending (0) or running (1) are both valid, and
    // the old error must already be cleared.
    QVERIFY2(again["state"].toInt() == 0 || again["state"].toInt() == 1,
             qPrintable(QString::number(again["state"].toInt())));
    QCOMPARE(again["error"].toString(), QString());
    QTRY_COMPARE(taskState(peer, kind, id, peer.adminToken), 2);
    QCOMPARE(readAll(peer.local("backup/big.bin")), pattern(100000));
    QCOMPARE(taskInfo(peer, kind, id, peer.adminToken)["error"].toString(), QString());
}

void TstAlistTestServerTasks::cancelAndClear_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("copy") << "copy";
    QTest::newRow("offline download") << "offline_download";
}

void TstAlistTestServerTasks::cancelAndClear()
{
    QFETCH(QString, kind);
    Peer peer(Profile::Classic);
    // Six files of 200,000 bytes each, ten seconds per task at the set rate.
    const QStringList ids = startSixSlowTasks(peer, kind);
    QCOMPARE(ids.size(), 6);
    // Five run at a time; the sixth waits.
    QTRY_COMPARE(runningTasks(peer, kind), 5);
    // The sixth task is still pending while five run.
    QCOMPARE(taskState(peer, kind, ids[5], peer.adminToken), 0);

    // A pending task is canceled at once.
    QCOMPARE(taskCall(peer, kind, "cancel", peer.adminToken, ids[5]).code(), 200);
    const QJsonObject pending = taskInfo(peer, kind, ids[5], peer.adminToken);
    // A pending task goes straight to state 4 (canceled) with an end time set, since no worker has
    // to stop.
    QCOMPARE(pending["state"].toInt(), 4);
    QVERIFY(!pending["end_time"].toString().isEmpty());

    // A running one ends when its worker notices, long before its ten seconds are up.
    QCOMPARE(taskCall(peer, kind, "cancel", peer.adminToken, ids[0]).code(), 200);
    // Right after the call a running task may still be canceling (3) or already canceled (4),
    // depending on when its worker next checks.
    const int canceling = taskState(peer, kind, ids[0], peer.adminToken);
    QVERIFY2(canceling == 3 || canceling == 4, qPrintable(QString::number(canceling)));
    QTRY_COMPARE(taskState(peer, kind, ids[0], peer.adminToken), 4);
    QCOMPARE(taskInfo(peer, kind, ids[0], peer.adminToken)["error"].toString(), "context canceled");

    // The rest in one call; unknown ids are reported, not refused.
    const QByteArray some = QJsonDocument(QJsonArray{ids[1], ids[2], ids[3], ids[4], "404404"}).toJson();
    const Reply batch = taskCall(peer, kind, "cancel_some", peer.adminToken, {}, some);
    QCOMPARE(batch.code(), 200);
    // Only ids that failed appear in the reply, each mapped to its error; the four valid ids are
    // absent.
    QCOMPARE(batch.data().toObject(), (QJsonObject{{"404404", "task not found"}}));
    QTRY_VERIFY(taskList(peer, kind, "undone", peer.adminToken).isEmpty());
    const QJsonArray done = taskList(peer, kind, "done", peer.adminToken);
    // All six tasks end up done and canceled, and none left a target file or temporary behind.
    QCOMPARE(done.size(), 6);
    for (const QJsonValue task : done)
        QCOMPARE(task["state"].toInt(), 4);
    QCOMPARE(leftovers(peer.local("backup"), {"c0.bin", "c1.bin", "c2.bin", "c3.bin", "c4.bin", "c5.bin"}),
             QStringList());

    // Canceling a finished task changes nothing.
    QCOMPARE(taskCall(peer, kind, "cancel", peer.adminToken, ids[0]).code(), 200);
    QCOMPARE(taskState(peer, kind, ids[0], peer.adminToken), 4);

    // A canceled task runs again on retry.
    peer.server.setTaskRate(0);
    QCOMPARE(taskCall(peer, kind, "retry", peer.adminToken, ids[5]).code(), 200);
    QTRY_COMPARE(taskState(peer, kind, ids[5], peer.adminToken), 2);
    QCOMPARE(readAll(peer.local("backup/c5.bin")), pattern(200000));

    // clear_succeeded takes only the succeeded one, delete one more, clear_done the rest.
    QCOMPARE(taskCall(peer, kind, "clear_succeeded", peer.adminToken).code(), 200);
    // Of six done tasks only ids[5] succeeded, so clear_succeeded leaves five.
    QCOMPARE(taskIds(taskList(peer, kind, "done", peer.adminToken)).size(), 5);
    QCOMPARE(taskCall(peer, kind, "delete", peer.adminToken, ids[0]).code(), 200);
    const Reply gone = taskCall(peer, kind, "info", peer.adminToken, ids[0]);
    // A deleted task is gone entirely: info answers 404 with "task not found".
    QCOMPARE(gone.code(), 404);
    QCOMPARE(gone.message(), "task not found");
    // With ids[5] cleared and ids[0] deleted, ids[1] to ids[4] remain in their original order.
    QCOMPARE(taskIds(taskList(peer, kind, "done", peer.adminToken)), (QStringList{ids[1], ids[2], ids[3], ids[4]}));
    QCOMPARE(taskCall(peer, kind, "clear_done", peer.adminToken).code(), 200);
    QVERIFY(taskList(peer, kind, "done", peer.adminToken).isEmpty());
}

void TstAlistTestServerTasks::tasksBelongToTheirCreators()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    // The guest user exists only for the 403 check at the end.
    peer.server.addUser(user("guest", "guestpw"));
    // The As-Task header makes the upload reply carry a task. Ann's "/mine.txt" resolves under her
    // home, as the task name [/home/ann](/) shows.
    const Reply mine = peer.upload("/mine.txt", "ann's", peer.annToken, {{"As-Task", "true"}});
    const Reply theirs = peer.upload("/files/theirs.txt", "admin's", peer.adminToken, {{"As-Task", "true"}});
    const QJsonObject annTask = mine.data()["task"].toObject();
    const QString annId = annTask["id"].toString();
    const QString adminId = theirs.data()["task"]["id"].toString();
    QCOMPARE(annTask["name"].toString(), "upload mine.txt to [/home/ann](/)");
    // Upload tasks are already succeeded (state 2) when the reply arrives, with total_bytes equal
    // to the 5 bytes of "ann's".
    QCOMPARE(annTask["state"].toInt(), 2);
    QCOMPARE(annTask["total_bytes"].toInteger(), 5);
    QCOMPARE(annTask["creator"].toString(), "ann");
    QCOMPARE(annTask["creator_role"],
             profile == Profile::AlistNew ? QJsonValue(QJsonArray{3}) : QJsonValue(0)); // a general user

    // The administrator sees every task, a user her own.
    QCOMPARE(taskIds(taskList(peer, "upload", "done", peer.adminToken)), (QStringList{annId, adminId}));
    QCOMPARE(taskIds(taskList(peer, "upload", "done", peer.annToken)), QStringList{annId});
    QCOMPARE(taskInfo(peer, "upload", annId, peer.adminToken)["creator"].toString(), "ann");
    // Every action on another user's task answers 404, exactly as for an unknown id, so foreign
    // tasks are indistinguishable from missing ones.
    for (const char *action : {"info", "cancel", "delete", "retry"}) {
        const Reply foreign = taskCall(peer, "upload", action, peer.annToken, adminId);
        QCOMPARE(foreign.code(), 404);
        QCOMPARE(foreign.message(), "task not found");
    }
    // The batch form also reports the foreign id as not found instead of failing the whole call.
    const Reply some =
        taskCall(peer, "upload", "delete_some", peer.annToken, {}, QJsonDocument(QJsonArray{adminId}).toJson());
    QCOMPARE(some.data().toObject(), (QJsonObject{{adminId, "task not found"}}));
    // Ann's clear_done empties only her own list; the administrator's task survives.
    QCOMPARE(taskCall(peer, "upload", "clear_done", peer.annToken).code(), 200);
    QVERIFY(taskList(peer, "upload", "done", peer.annToken).isEmpty());
    QCOMPARE(taskIds(taskList(peer, "upload", "done", peer.adminToken)), QStringList{adminId});

    // The guest account is refused, no token at all too; other kinds are empty lists.
    const Reply guest = taskCall(peer, "upload", "undone", peer.server.issueToken("guest"));
    QCOMPARE(guest.code(), 403);
    QCOMPARE(guest.message(), "You are a guest");
    QCOMPARE(taskCall(peer, "upload", "undone", QString()).code(), 401);
    // A kind with no tasks here still answers 200 with an array, unlike the unknown kinds in the
    // routes test.
    const Reply empty = taskCall(peer, "decompress", "undone", peer.annToken);
    QCOMPARE(empty.code(), 200);
    QVERIFY(empty.data().isArray());
    // A JSON object where an array of ids is expected is rejected with 400.
    const Reply badBatch = taskCall(peer, "upload", "cancel_some", peer.annToken, {}, "{\"id\":1}");
    QCOMPARE(badBatch.code(), 400);
    QCOMPARE(badBatch.message(), "invalid request format");
}

void TstAlistTestServerTasks::taskRoutesPerProfile_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("json"); // else the web app's page: no such route
    for (Profile profile : profiles()) {
        // The profile name prefixes each row name so rows stay unique across profiles.
        const QString p = profileName(profile) + ' ';
        const bool openList = profile == Profile::OpenList;
        QTest::newRow(qPrintable(p + "copy undone")) << profile << "GET"
                                                     << "/api/task/copy/undone" << true;
        QTest::newRow(qPrintable(p + "move undone")) << profile << "GET"
                                                     << "/api/task/move/undone" << openList;
        QTest::newRow(qPrintable(p + "unknown kind")) << profile << "GET"
                                                      << "/api/task/nope/undone" << false;
        QTest::newRow(qPrintable(p + "info by GET")) << profile << "GET"
                                                     << "/api/task/copy/info?tid=1" << false;
        QTest::newRow(qPrintable(p + "undone by POST")) << profile << "POST"
                                                        << "/api/task/copy/undone" << false;
        QTest::newRow(qPrintable(p + "transfer clear_done"))
            << profile << "POST"
            << "/api/task/offline_download_transfer/clear_done" << true;
    }
}

void TstAlistTestServerTasks::taskRoutesPerProfile()
{
    QFETCH(Profile, profile);
    QFETCH(QString, method);
    QFETCH(QString, route);
    QFETCH(bool, json);
    Peer peer(profile);
    const Reply reply =
        peer.send(method.toStdString(), route.toUtf8(), {{"Authorization", peer.adminToken.toStdString()}});
    // Every route answers HTTP 200. Only the body differs: JSON with code 200 for real routes, the
    // web app's HTML page for all others.
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.code() == 200, json);
    QCOMPARE(reply.body.contains("<!DOCTYPE html>"), !json);
}

void TstAlistTestServerTasks::restartFailsRunningTasks()
{
    Peer peer(Profile::OpenList);
    const QStringList ids = startSixSlowTasks(peer, "copy");
    QTRY_COMPARE(runningTasks(peer, "copy"), 5);
    // Rate 0 applies after the restart, so the pending sixth copy runs at once.
    peer.server.setTaskRate(0); // the one still waiting finishes quickly once it runs
    QVERIFY(peer.server.restart());
    const QString token = peer.server.issueToken("admin");
    for (int i = 0; i < 5; ++i) {
        // The five tasks running at restart are failed (7) with "context canceled", not canceled
        // (4).
        const QJsonObject ended = taskInfo(peer, "copy", ids[i], token);
        QCOMPARE(ended["state"].toInt(), 7);
        QCOMPARE(ended["error"].toString(), "context canceled");
    }
    // The task that was pending at restart is still run afterwards and completes.
    QTRY_COMPARE(taskState(peer, "copy", ids[5], token), 2);
    QCOMPARE(readAll(peer.local("backup/c5.bin")), pattern(200000));
    // The interrupted copies leave no partial targets or temporaries.
    QCOMPARE(leftovers(peer.local("backup"), {"c0.bin", "c1.bin", "c2.bin", "c3.bin", "c4.bin"}), QStringList());
}

void TstAlistTestServerTasks::offlineDownload_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("origin"); // "main", "redirect" or a URL origin
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("signedPath"); // "" for an unsigned URL
    QTest::addColumn<QString>("storedAs"); // under the backup storage; "" when it fails
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    QTest::newRow("signed link") << Profile::Classic << "main"
                                 << "/d/files/big.bin"
                                 << "/files/big.bin"
                                 << "big.bin" << pattern(100000) << "";
    // The route carries the encoded name while signedPath is the decoded path, because the
    // signature is computed over the plain path.
    QTest::newRow("encoded name") << Profile::AlistNew << "main"
                                  << "/d/files/docs/a%20b%2Bc%25.txt"
                                  << "/files/docs/a b+c%.txt"
                                  << "a b+c%.txt" << QByteArray("odd name") << "";
    // The fault redirects /moved/ to the signed big.bin link; the file is stored under the
    // requested name clip.bin, not under big.bin.
    QTest::newRow("redirected") << Profile::OpenList << "main"
                                << "/moved/clip.bin"
                                << ""
                                << "clip.bin" << pattern(100000) << "";
    // An unsigned URL on the redirect origin for a file that does not exist fails with the remote
    // 404 status in the error.
    QTest::newRow("not found") << Profile::Classic << "redirect"
                               << "/missing.bin"
                               << ""
                               << "" << QByteArray() << "failed to download: 404 Not Found";
    // A non-loopback origin is refused with an error instead of being fetched.
    QTest::newRow("not loopback") << Profile::OpenList << "http://192.0.2.1"
                                  << "/file.bin"
                                  << ""
                                  << "" << QByteArray() << "only loopback URLs are fetched by the test server";
}

void TstAlistTestServerTasks::offlineDownload()
{
    QFETCH(Profile, profile);
    QFETCH(QString, origin);
    QFETCH(QString, route);
    QFETCH(QString, signedPath);
    QFETCH(QString, storedAs);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    Peer peer(profile);
    // The redirect fault is added for every row but matches only GET requests whose path starts
    // with /moved/.
    peer.server.addFault(Fault::redirect(signedLink(peer, "/files/big.bin")).on("GET", "^/moved/"));
    // "main" and "redirect" pick one of the server's two origins; any other value is used as the
    // origin itself.
    const QString base = origin == "main"     ? peer.server.url()
                       : origin == "redirect" ? peer.server.redirectUrl()
                                              : origin;
    QString url = base + route;
    if (!signedPath.isEmpty())
        url += "?sign=" + QUrl::toPercentEncoding(peer.server.sign(signedPath));

    // The blank second entry must yield no task, so exactly one task is expected.
    const Reply reply = addDownloads(peer, {url, "  "}, "/backup", peer.adminToken);
    QCOMPARE(reply.code(), 200);
    const QJsonArray tasks = reply.data()["tasks"].toArray();
    QCOMPARE(tasks.size(), 1); // blank lines are skipped
    QCOMPARE(tasks[0]["name"].toString(), "download " + url + " to [/backup](/)");
    QCOMPARE(tasks[0]["state"].toInt(), 0);
    const QString id = tasks[0]["id"].toString();

    QTRY_VERIFY(taskList(peer, "offline_download", "undone", peer.adminToken).isEmpty());
    const QJsonObject finished = taskInfo(peer, "offline_download", id, peer.adminToken);
    QCOMPARE(finished["error"].toString(), error);
    // Failing rows end in state 7, leave no temporaries, and the backup storage still lists only
    // its existing old.zip.
    if (storedAs.isEmpty()) {
        QCOMPARE(finished["state"].toInt(), 7);
        QCOMPARE(leftovers(peer.local("backup"), {}), QStringList());
        QCOMPARE(peer.names("/backup", peer.adminToken), QStringList{"old.zip"});
        return;
    }
    QCOMPARE(finished["state"].toInt(), 2);
    // total_bytes equals the stored size, for example 100,000 for big.bin.
    QCOMPARE(finished["total_bytes"].toInteger(), content.size());
    QCOMPARE(readAll(peer.local("backup/" + storedAs)), content);
    QCOMPARE(peer.names("/backup", peer.adminToken), (QStringList{storedAs, "old.zip"}));
}

void TstAlistTestServerTasks::offlineDownloadRequests()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    // The tool list is public.
    const Reply tools = peer.get("/api/public/offline_download_tools");
    QCOMPARE(tools.code(), 200);
    // SimpleHttp is the only tool offered; any other name is refused below.
    QCOMPARE(tools.data(), QJsonValue(QJsonArray{"SimpleHttp"}));

    const QString url = signedLink(peer, "/files/big.bin");
    // Bit 2 is needed: the viewer has no bits, ann the default ones of a new user.
    for (const QString &token : {peer.server.issueToken("viewer"), peer.annToken}) {
        const Reply refused = addDownloads(peer, {url}, "/", token);
        QCOMPARE(refused.code(), 403);
        QCOMPARE(refused.message(), "permission denied");
    }
    // Without a token the request is refused with 401 before any permission check.
    QCOMPARE(addDownloads(peer, {url}, "/backup", QString()).code(), 401);

    // An unknown tool gives 500 with a message that differs by profile.
    const Reply tool = addDownloads(peer, {url}, "/backup", peer.adminToken, "aria2");
    QCOMPARE(tool.code(), 500);
    QCOMPARE(tool.message(), profile == Profile::OpenList ? "failed get offline download tool: tool aria2 not found"
                                                          : "failed get tool: tool aria2 not found");
    // A file as target folder, and a path on no storage, are both refused with 500 before any task
    // is created.
    const Reply file = addDownloads(peer, {url}, "/backup/old.zip", peer.adminToken);
    QCOMPARE(file.code(), 500);
    QCOMPARE(file.message(), "not a folder");
    const Reply nowhere = addDownloads(peer, {url}, "/nowhere", peer.adminToken);
    QCOMPARE(nowhere.code(), 500);
    QCOMPARE(nowhere.message(), "failed get storage: storage not found; rawPath: /nowhere");
    // None of the refused requests may have left a task behind, pending or done.
    QCOMPARE(taskList(peer, "offline_download", "undone", peer.adminToken).size()
                 + taskList(peer, "offline_download", "done", peer.adminToken).size(),
             0);

    // With bit 2 ann downloads into her own folders, a missing one is made.
    qovtest::UserSpec ann = user("ann", "annpw", "/home/ann");
    // 0x3FC is binary 1111111100, setting bits 2 through 9, which includes the bit 2 the viewer
    // and the default user lack.
    ann.permission = 0x3FC;
    peer.server.addUser(ann);
    // The path is relative to ann's home, so /new/deeper means /home/ann/new/deeper, stored
    // locally under ann/new/deeper.
    const Reply added = addDownloads(peer, {url}, "/new/deeper", peer.annToken);
    QCOMPARE(added.code(), 200);
    QCOMPARE(added.data()["tasks"][0]["name"].toString(), "download " + url + " to [/home/ann](/new/deeper)");
    const QString id = added.data()["tasks"][0]["id"].toString();
    // Success shows that the missing folders were created for the download.
    QTRY_COMPARE(taskState(peer, "offline_download", id, peer.annToken), 2);
    QCOMPARE(readAll(peer.local("ann/new/deeper/big.bin")), pattern(100000));
}

// QTEST_MAIN provides main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstAlistTestServerTasks)
#include "tst_alist_test_server_tasks.moc"
