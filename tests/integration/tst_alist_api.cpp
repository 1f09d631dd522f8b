/*
 * Integration tests of AlistApi against the in-process test server that ApiFixture starts; some
 * tests run once per server profile. A test builds its fixture, signs in, may add faults matched
 * by method, path pattern or body, and calls the API synchronously through QCoro::waitFor or
 * waitForFailure. It then checks both the result and the requests the server recorded. Recorded
 * requests pile up across a test, so several tests clear them before the step whose requests they
 * count. Refusals are read with messageOf, and transport failures with transportMessage.
 */
#include "api_fixture.h"
#include "coro_test.h"
#include "session_home.h"

#include "models/errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace qovtest;

// Registers the fixture's types with the meta-type system so that QFETCH can carry them in data
// columns.
Q_DECLARE_METATYPE(qovtest::Profile)
Q_DECLARE_METATYPE(qovtest::Fault)

namespace {

// Pages the size the capped servers use, so that a few thousand files span several pages.
constexpr int kSmallPage = 500;

// The text of a transport failure (time-outs, oversized replies).
QString transportMessage(std::exception_ptr error)
{
    // Any other exception, or none at all, gives one fixed text, so a comparison against a
    // transport message fails visibly.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const TransportError &e) {
        return errorText(e);
    } catch (...) { }
    return QStringLiteral("not a TransportError");
}

QJsonObject jsonBody(const RecordedRequest &request)
{
    // A body that is not a JSON object gives an empty object, whose lookups return undefined
    // values instead of throwing.
    return QJsonDocument::fromJson(request.body).object();
}

QList<RecordedRequest> requestsTo(const AlistTestServer &server, const QString &path)
{
    QList<RecordedRequest> found;
    // Matches on the decoded path, so an escaped path compares by its plain text.
    for (const RecordedRequest &request : server.requests()) {
        if (request.decodedPath == path)
            found.append(request);
    }
    return found;
}

} // namespace

// Each slot builds its own fixture, so no server, folders or faults carry over from one test to
// the next.
class TstAlistApi : public QObject
{
    Q_OBJECT

private slots:
    // Rows of user, path and expected result. The admin's base path is "/" and ann's is
    // "/home/ann".
    void absMapsIntoTheBasePath_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root base: root") << "admin"
                                         << "/"
                                         << "/";
        QTest::newRow("root base: path") << "admin"
                                         << "/docs"
                                         << "/docs";
        QTest::newRow("ann: root") << "ann"
                                   << "/"
                                   << "/home/ann";
        // An empty path counts as the root.
        QTest::newRow("ann: empty") << "ann"
                                    << ""
                                    << "/home/ann";
        QTest::newRow("ann: child") << "ann"
                                    << "/docs"
                                    << "/home/ann/docs";
        // A path already under the base is kept as is, not joined a second time.
        QTest::newRow("ann: already inside") << "ann"
                                             << "/home/ann/x"
                                             << "/home/ann/x";
        QTest::newRow("ann: the base itself") << "ann"
                                              << "/home/ann"
                                              << "/home/ann";
        // Only whole path segments match the base: "/home/annex" merely shares its first
        // characters with "/home/ann", so it is joined under the base.
        QTest::newRow("ann: same prefix, other folder") << "ann"
                                                        << "/home/annex"
                                                        << "/home/ann/home/annex";
    }
    void absMapsIntoTheBasePath()
    {
        QFETCH(QString, user);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // A fresh fixture per row, so each row signs in on a new server.
        ApiFixture fixture;
        auto api = fixture.loggedIn(user);
        QCOMPARE(api->abs(path), expected);
    }

    void loginLearnsTheUser_data() { addProfiles(); }
    void loginLearnsTheUser()
    {
        QFETCH(Profile, profile);
        ApiFixture fixture(profile);

        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        QVERIFY(admin->token().has_value());
        QVERIFY(admin->isAdmin()); // a number in classic and OpenList, a list in newer AList
        QCOMPARE(admin->basePath(), QStringLiteral("/"));

        auto ann = fixture.loggedIn(QStringLiteral("ann"));
        QVERIFY(!ann->isAdmin());
        QCOMPARE(ann->basePath(), QStringLiteral("/home/ann"));

        // The token goes raw, without a scheme word; the login itself carries none.
        const auto me = requestsTo(fixture.server, QStringLiteral("/api/me"));
        QVERIFY(!me.isEmpty());
        QCOMPARE(QString::fromUtf8(me.last().header("Authorization")), *ann->token());
        const auto logins = requestsTo(fixture.server, QStringLiteral("/api/auth/login"));
        // last() is ann's login, the second one in this test; the admin's came first.
        QVERIFY(!logins.last().hasHeader("Authorization"));
        QCOMPARE(jsonBody(logins.last()).value("username").toString(), QStringLiteral("ann"));
    }

    // Each profile words its refusal differently, and the client passes that text on unchanged.
    void loginFailures_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        QTest::newRow("classic: wrong password") << Profile::Classic << "ann"
                                                 << "password is incorrect";
        QTest::newRow("classic: unknown user") << Profile::Classic << "bob"
                                               << "failed find user: record not found";
        QTest::newRow("alist-new") << Profile::AlistNew << "ann"
                                   << "username or password is incorrect";
        QTest::newRow("openlist") << Profile::OpenList << "bob"
                                  << "Invalid username or password";
    }
    void loginFailures()
    {
        QFETCH(Profile, profile);
        QFETCH(QString, user);
        ApiFixture fixture(profile);
        auto api = fixture.api(user, QStringLiteral("wrong"));
        QFETCH(QString, message);
        QCOMPARE(messageOf(waitForFailure(api->login())), message);
        // A failed login leaves the administrator flag unset.
        QVERIFY(!api->isAdmin());
    }

    void loginWithoutServerIsATransportError()
    {
        ApiFixture fixture;
        const QString url = fixture.server.url();
        // The URL is read before stopping, which leaves an address that nothing answers.
        fixture.server.stop();
        AlistApi api(ServerConfig{url, QStringLiteral("ann"), QStringLiteral("ann123")});
        const auto error = waitForFailure(api.login());
        QVERIFY(error);
        // Passes only for a TransportError with a non-empty text; any other exception fails the
        // test.
        try {
            std::rethrow_exception(error);
        } catch (const TransportError &e) {
            QVERIFY(!e.text().isEmpty());
        } catch (...) {
            QFAIL("expected a TransportError");
        }
    }

    // A body that is not the JSON envelope becomes a parse failure naming the HTTP status, while a
    // JSON error envelope's message is passed through.
    void envelopeRules_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("HTML from a proxy") << Fault::htmlError(502) << "响应解析失败（HTTP 502）";
        QTest::newRow("status 500, empty body") << Fault::status(500) << "响应解析失败（HTTP 500）";
        QTest::newRow("code 500 with a message")
            << Fault::jsonError(500, QStringLiteral("failed get storage: storage not found"))
            << "failed get storage: storage not found";
    }
    void envelopeRules()
    {
        QFETCH(Fault, fault);
        ApiFixture fixture;
        auto api = fixture.loggedIn(QStringLiteral("admin"));
        // times(1) limits the fault to a single reply, which lets the next call show the recovery.
        fixture.server.addFault(fault.on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$")).times(1));
        QFETCH(QString, message);
        QCOMPARE(messageOf(waitForFailure(api->list(QStringLiteral("/files")))), message);
        // The next reply is a success again.
        QCOMPARE(QCoro::waitFor(api->list(QStringLiteral("/files"))).content.size(), 0);
    }

    void listingReadsEveryPage_data() { addProfiles(); }
    void listingReadsEveryPage()
    {
        QFETCH(Profile, profile);
        ApiFixture fixture(profile);
        constexpr int kEntries = 2345; // five pages of 500, the last one short
        // Four-digit zero-padded names make name order agree with number order, which the
        // comparison loop below relies on.
        for (int i = 0; i < kEntries; ++i)
            fixture.write(QStringLiteral("/home/ann/many/f%1.txt").arg(i, 4, 10, QLatin1Char('0')), "x");
        QDir().mkpath(fixture.local(QStringLiteral("/home/ann/empty")));
        auto ann = fixture.loggedIn(QStringLiteral("ann"));
        ann->listPageSize = kSmallPage;
        // Slow pages, so that those fetched together overlap at the server.
        fixture.server.addFault(Fault::latency(150).on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$")));

        const FileListResult many = QCoro::waitFor(ann->list(QStringLiteral("/many")));
        QCOMPARE(many.content.size(), kEntries);
        for (int i = 0; i < kEntries; ++i)
            QCOMPARE(many.content[i].value("name").toString(),
                     QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0')));

        // The server joins the base path itself: the client's own path goes on the wire.
        const auto lists = requestsTo(fixture.server, QStringLiteral("/api/fs/list"));
        // 2345 entries at 500 a page make four full pages and a fifth with 345, so five requests.
        QCOMPARE(lists.size(), 5);
        QSet<int> pages;
        int overlap = 0;
        for (const RecordedRequest &request : lists) {
            const QJsonObject body = jsonBody(request);
            QCOMPARE(body.value("path").toString(), QStringLiteral("/many"));
            QCOMPARE(body.value("per_page").toInt(), kSmallPage);
            pages.insert(body.value("page").toInt());
            // The highest concurrency the server recorded across the listing's requests.
            overlap = qMax(overlap, request.concurrent);
        }
        QCOMPARE(pages, (QSet<int>{1, 2, 3, 4, 5}));
        // The first page is sent alone, with a concurrency of 1, before any other page is asked
        // for.
        QCOMPARE(jsonBody(lists.first()).value("page").toInt(), 1); // the first page alone
        QCOMPARE(lists.first().concurrent, 1);
        // A value above 1 shows that pages overlapped, and kPagesInFlight caps how many are
        // outstanding at once.
        QVERIFY2(overlap > 1 && overlap <= AlistApi::kPagesInFlight, qPrintable(QString::number(overlap)));

        // One page refused: the listing fails as a whole, never short.
        fixture.server.clearFaults();
        // withBody restricts the fault to requests whose body holds "page":3, so pages 1, 2, 4 and
        // 5 still succeed.
        fixture.server.addFault(Fault::jsonError(500, QStringLiteral("page lost"))
                                    .on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$"))
                                    .withBody(QStringLiteral("\"page\":3")));
        QCOMPARE(messageOf(waitForFailure(ann->list(QStringLiteral("/many")))), QStringLiteral("page lost"));

        fixture.server.clearFaults();
        QCOMPARE(QCoro::waitFor(ann->list(QStringLiteral("/empty"))).content.size(), 0);
        // A folder that does not exist is a refusal whose text ends with the server's "object not
        // found".
        QVERIFY(messageOf(waitForFailure(ann->list(QStringLiteral("/missing"))))
                    .endsWith(QStringLiteral("object not found")));
    }

    // listPageSize keeps its default here. Classic and OpenList return all 1200 entries in one
    // reply; alist-new caps a reply at 500, so 500 + 500 + 200 takes three requests.
    void bigPagesWhereTheServerAllowsThem_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<int>("requests");
        QTest::newRow("classic: one reply") << Profile::Classic << 1;
        QTest::newRow("alist-new: capped at 500, the rest at that size") << Profile::AlistNew << 3;
        QTest::newRow("openlist: one reply") << Profile::OpenList << 1;
    }
    void bigPagesWhereTheServerAllowsThem()
    {
        QFETCH(Profile, profile);
        QFETCH(int, requests);
        ApiFixture fixture(profile);
        constexpr int kEntries = 1200;
        for (int i = 0; i < kEntries; ++i)
            fixture.write(QStringLiteral("/home/ann/many/f%1.txt").arg(i, 4, 10, QLatin1Char('0')), "x");
        auto ann = fixture.loggedIn(QStringLiteral("ann"));
        // Clears the login's requests so that only this listing's requests are counted.
        fixture.server.clearRequests();
        const FileListResult many = QCoro::waitFor(ann->list(QStringLiteral("/many")));
        QCOMPARE(many.content.size(), kEntries);
        for (int i = 0; i < kEntries; ++i)
            QCOMPARE(many.content[i].value("name").toString(),
                     QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0')));
        QCOMPARE(requestsTo(fixture.server, QStringLiteral("/api/fs/list")).size(), requests);
    }

    void listingStopsOnPagesThatAddNothing_data() { addProfiles(); }
    void listingStopsOnPagesThatAddNothing()
    {
        QFETCH(Profile, profile);
        ApiFixture fixture(profile);
        for (int i = 0; i < 600; ++i)
            fixture.write(QStringLiteral("/files/loop/f%1.txt").arg(i, 3, 10, QLatin1Char('0')), "x");
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        admin->listPageSize = kSmallPage;
        // A server that ignores "page" and claims a huge folder: the second page repeats the first.
        fixture.server.addFault(
            Fault::repeatPage(100'000'000).on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$")));
        fixture.server.clearRequests();
        const FileListResult listed = QCoro::waitFor(admin->list(QStringLiteral("/files/loop")));
        // Exactly one page's 500 entries: the second page brings no new names, so the listing
        // stops.
        QCOMPARE(listed.content.size(), kSmallPage);
        // One look-ahead window at most, never the hundreds of thousands of pages "total" names.
        QVERIFY(requestsTo(fixture.server, QStringLiteral("/api/fs/list")).size() <= 1 + AlistApi::kPagesInFlight);
    }

    void newerBrowseListingStopsTheOlder()
    {
        ApiFixture fixture;
        // 3000 entries are six pages of 500, and the 300 ms latency keeps the older listing busy
        // long enough to be overtaken.
        for (int i = 0; i < 3000; ++i)
            fixture.write(QStringLiteral("/files/big/f%1.txt").arg(i, 4, 10, QLatin1Char('0')), "x");
        fixture.write(QStringLiteral("/files/small/one.txt"), "1");
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        admin->listPageSize = kSmallPage;
        fixture.server.addFault(Fault::latency(300).on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$")));
        fixture.server.clearRequests();

        // Reports whether the older browse listing ran to the end or was cut off with a
        // TransportError.
        auto older = [](AlistApi *api) -> QCoro::Task<QString> {
            try {
                co_await api->list(QStringLiteral("/files/big"), AlistApi::ListMode::Browse);
                co_return QStringLiteral("finished");
            } catch (const TransportError &) {
                co_return QStringLiteral("overtaken");
            }
        };
        QCoro::Task<QString> first = older(admin.get());
        const auto bigPagesAsked = [&fixture] {
            int asked = 0;
            for (const RecordedRequest &request : requestsTo(fixture.server, QStringLiteral("/api/fs/list")))
                asked += jsonBody(request).value("path").toString() == u"/files/big";
            return asked;
        };
        // The first page is in and the next ones are on their way.
        QTRY_VERIFY_WITH_TIMEOUT(bigPagesAsked() > 1, 10000);
        // A newer browse listing of another folder, started while the older one is still fetching.
        const FileListResult small =
            QCoro::waitFor(admin->list(QStringLiteral("/files/small"), AlistApi::ListMode::Browse));
        QCOMPARE(small.content.size(), 1);
        QCOMPARE(QCoro::waitFor(first), QStringLiteral("overtaken"));
        const int bigPages = bigPagesAsked();
        // Fewer than all six pages of /files/big were asked for, so the older listing stopped
        // fetching instead of finishing unseen.
        QVERIFY2(bigPages < 6, qPrintable(QString::number(bigPages))); // six pages in all

        // A walk's listing is no browse listing: it is never stopped by one.
        const FileListResult walked = QCoro::waitFor(admin->list(QStringLiteral("/files/big")));
        // The default mode is a walk; over the same folder, it reads all 3000 entries.
        QCOMPARE(walked.content.size(), 3000);
    }

    void jsonCallsHaveTimeLimitsAndASizeCap()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/a.txt"), "a");
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        admin->jsonLimits.headers = std::chrono::milliseconds(300); // stands in for 60 s
        // One fs/get is delayed by 3 s, longer than the 300 ms header limit, so previewLink fails
        // with the time-out text.
        fixture.server.addFault(
            Fault::latency(3000).on(QStringLiteral("POST"), QStringLiteral("^/api/fs/get$")).times(1));
        QCOMPARE(transportMessage(waitForFailure(admin->previewLink(QStringLiteral("/files/a.txt")))),
                 QStringLiteral("等待服务器响应超时"));

        // 2000 bytes is less than the listing of 40 long names, so the reply is refused as too
        // large; the default limit lets the same listing through.
        admin->jsonLimits.maxBody = 2000;
        for (int i = 0; i < 40; ++i)
            fixture.write(QStringLiteral("/files/many/entry-with-a-long-name-%1.txt").arg(i), "x");
        QCOMPARE(transportMessage(waitForFailure(admin->list(QStringLiteral("/files/many")))),
                 QStringLiteral("服务器的响应过大"));
        admin->jsonLimits.maxBody = AlistApi::kMaxJsonBody;
        QCOMPARE(QCoro::waitFor(admin->list(QStringLiteral("/files/many"))).content.size(), 40);
    }

    void storages_data() { addProfiles(); }
    void storages()
    {
        QFETCH(Profile, profile);
        ApiFixture fixture(profile);
        // Only folders of ann's root count: note.txt is left out, and so is the recycle bin's
        // .qov-trash.
        QDir().mkpath(fixture.local(QStringLiteral("/home/ann/相册")));
        QDir().mkpath(fixture.local(QStringLiteral("/home/ann/.qov-trash/1"))); // the recycle bin's
        fixture.write(QStringLiteral("/home/ann/note.txt"), "n");

        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        QList<QString> mounts;
        for (const StorageEntry &entry : QCoro::waitFor(admin->storages()))
            mounts.append(entry.mountPath);
        QCOMPARE(mounts, (QList<QString>{"/files", "/home"}));

        // Not an administrator: the folders of the user's own root, the recycle bin's left out.
        auto ann = fixture.loggedIn(QStringLiteral("ann"));
        const auto own = QCoro::waitFor(ann->storages());
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first().mountPath, QStringLiteral("/相册"));

        // A refused storage list falls back the same way; nothing at all gives an empty list.
        Fault refused = Fault::jsonError(403, QStringLiteral("You are not an admin"));
        // The admin's storage list is refused once, so the fallback lists the folders of the
        // admin's root "/", which are files and home: 2 entries.
        refused.on(QString(), QStringLiteral("^/api/admin/storage/list$")).times(1);
        fixture.server.addFault(refused);
        QCOMPARE(QCoro::waitFor(admin->storages()).size(), 2);
        // With the server stopped, storages() gives an empty list instead of failing.
        fixture.server.stop();
        QCOMPARE(QCoro::waitFor(admin->storages()).size(), 0);
    }

    // A call that carries the token never follows a redirect: another host (or the same one)
    // never sees the token, the body is not sent again, and the call fails instead.
    void callsWithTheTokenNeverFollowRedirects_data()
    {
        // Rows of method, endpoint and status. 307 is the redirect that keeps the method and the
        // body.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<int>("status");
        QTest::newRow("listing, 302") << "POST"
                                      << "/api/fs/list" << 302;
        QTest::newRow("listing, 307 keeps the method") << "POST"
                                                       << "/api/fs/list" << 307;
        QTest::newRow("upload, 307") << "PUT"
                                     << "/api/fs/put" << 307;
    }
    void callsWithTheTokenNeverFollowRedirects()
    {
        QFETCH(QString, method);
        QFETCH(QString, endpoint);
        QFETCH(int, status);
        ApiFixture fixture;
        // A second listener that a followed redirect would reach; everything it receives is
        // appended to `heard`.
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress::LocalHost));
        QByteArray heard;
        connect(&elsewhere, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = elsewhere.nextPendingConnection()) {
                heard += "connection\n";
                connect(socket, &QTcpSocket::readyRead, socket, [socket, &heard] { heard += socket->readAll(); });
            }
        });
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        // The redirect points at the listener's port with the same endpoint path, so following it
        // would look like a genuine call.
        Fault away = Fault::redirect(QStringLiteral("http://127.0.0.1:%1%2").arg(elsewhere.serverPort()).arg(endpoint));
        away.httpStatus = status;
        fixture.server.addFault(away.on(method, QStringLiteral("^%1$").arg(endpoint)));
        fixture.server.clearRequests();
        std::exception_ptr error;
        if (method == u"PUT") {
            QTemporaryDir local;
            // The PUT rows upload a 70,000-byte patterned file; the other rows run a listing.
            writeFileAt(local.filePath(QStringLiteral("a.bin")), pattern(70'000));
            error = waitForFailure(admin->uploadFile(local.filePath(QStringLiteral("a.bin")), QStringLiteral("/files"),
                                                     QStringLiteral("a.bin"), {}, nullptr));
        } else {
            error = waitForFailure(admin->list(QStringLiteral("/files")));
        }
        QVERIFY(error);
        QTest::qWait(300); // a followed redirect would have connected by now
        QCOMPARE(heard, QByteArray());
        // Exactly one request reached the endpoint, so the call was not repeated against the same
        // server either.
        QCOMPARE(requestCount(fixture.server.requests(), endpoint), 1);
    }

    // A storage that hands out something other than a web address: neither the preview link nor
    // the direct link passes it on, so nothing opens, plays or fetches a local file or a program.
    void onlyWebLinksArePassedOn_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("refusal"); // "" when the link passes
        const QString refused = QStringLiteral("服务器给出的文件链接%1，不会打开它（只打开 http 和 https 地址）");
        QTest::newRow("local file") << "file:///etc/passwd" << refused.arg(QStringLiteral("是 file: 链接"));
        QTest::newRow("windows path") << "C:\\Windows\\notepad.exe" << refused.arg(QStringLiteral("是本机路径"));
        QTest::newRow("share") << "smb://nas/share/x.mp4" << refused.arg(QStringLiteral("是 smb: 链接"));
        QTest::newRow("another program") << "ms-settings:display"
                                         << refused.arg(QStringLiteral("是 ms-settings: 链接"));
        QTest::newRow("no host") << "http:///x.mp4" << refused.arg(QStringLiteral("是 http: 链接"));
        QTest::newRow("relative") << "/p/x.mp4" << refused.arg(QStringLiteral("不是网址"));
        QTest::newRow("a cloud drive's link") << "https://cdn.example.com/x.mp4?sig=1" << QString();
    }
    void onlyWebLinksArePassedOn()
    {
        QFETCH(QString, link);
        QFETCH(QString, refusal);
        ApiFixture fixture;
        QTemporaryDir hostile;
        writeFileAt(hostile.filePath(QStringLiteral("x.mp4")), "x");
        // A storage whose every link is the row's value, standing beside the fixture's two
        // storages.
        fixture.server.addStorage(QStringLiteral("/hostile"), hostile.path(), StorageOptions{false, false, link});
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        // The preview link and the direct link are held to the same rule.
        for (const bool direct : {false, true}) {
            auto asked = direct ? admin->rawLink(QStringLiteral("/hostile/x.mp4"))
                                : admin->previewLink(QStringLiteral("/hostile/x.mp4"));
            if (refusal.isEmpty()) {
                QCOMPARE(QCoro::waitFor(std::move(asked)), link);
            } else {
                QCOMPARE(messageOf(waitForFailure(std::move(asked))), refusal);
            }
        }
    }

    void previewLinksAreCachedUpTo65()
    {
        ApiFixture fixture;
        for (int i = 0; i < 66; ++i)
            fixture.write(QStringLiteral("/files/p%1.txt").arg(i), "x");
        auto admin = fixture.loggedIn(QStringLiteral("admin"));

        const QString first = QCoro::waitFor(admin->previewLink(QStringLiteral("/files/p0.txt")));
        QVERIFY2(first.startsWith(fixture.server.url() + QStringLiteral("/p/files/p0.txt?sign=")), qPrintable(first));
        fixture.server.clearRequests();
        // The second request for the same path is answered from the cache, with no fs/get sent.
        QCOMPARE(QCoro::waitFor(admin->previewLink(QStringLiteral("/files/p0.txt"))), first);
        QCOMPARE(requestsTo(fixture.server, QStringLiteral("/api/fs/get")).size(), 0);
        // `true` bypasses the cache, so exactly one fs/get goes out.
        QCoro::waitFor(admin->previewLink(QStringLiteral("/files/p0.txt"), true));
        QCOMPARE(requestsTo(fixture.server, QStringLiteral("/api/fs/get")).size(), 1);

        for (int i = 1; i < 65; ++i)
            QCoro::waitFor(admin->previewLink(QStringLiteral("/files/p%1.txt").arg(i)));
        // p0 to p64 fill the cache with 65 entries.
        QCOMPARE(admin->linkCacheSize(), 65);
        QCoro::waitFor(admin->previewLink(QStringLiteral("/files/p65.txt")));
        // The 66th link empties the cache rather than evicting one entry, so only the new link
        // remains.
        QCOMPARE(admin->linkCacheSize(), 1);
    }

    void shareLinks()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/a b.txt"), "x");
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        const QString adminLink = QCoro::waitFor(admin->shareLink(QStringLiteral("/home/ann/a b.txt")));
        // Checks only up to the space in "a b", so the result does not depend on how the admin's
        // link encodes it.
        QVERIFY2(adminLink.contains(QStringLiteral("/p/home/ann/a")), qPrintable(adminLink));

        // /api/fs/link takes the server-absolute path; it refuses non-administrators, who get
        // the preview link of the same file instead.
        auto ann = fixture.loggedIn(QStringLiteral("ann"));
        const QString annLink = QCoro::waitFor(ann->shareLink(QStringLiteral("/a b.txt")));
        const auto links = requestsTo(fixture.server, QStringLiteral("/api/fs/link"));
        // ann's relative "/a b.txt" goes out as the server-absolute "/home/ann/a b.txt".
        QCOMPARE(jsonBody(links.last()).value("path").toString(), QStringLiteral("/home/ann/a b.txt"));
        QVERIFY2(annLink.startsWith(fixture.server.url() + QStringLiteral("/p/home/ann/a%20b.txt?sign=")),
                 qPrintable(annLink));

        // Both failing: the link's refusal is what the user sees.
        QCOMPARE(messageOf(waitForFailure(ann->shareLink(QStringLiteral("/gone.txt")))),
                 QStringLiteral("You are not an admin"));
        // An administrator's refusal is final: no preview link stands in.
        fixture.server.addFault(Fault::jsonError(500, QStringLiteral("failed get link"))
                                    .on(QString(), QStringLiteral("^/api/fs/link$"))
                                    .times(1));
        // With the fault on fs/link, the admin's call fails with that text rather than falling
        // back to a preview link.
        QCOMPARE(messageOf(waitForFailure(admin->shareLink(QStringLiteral("/home/ann/a b.txt")))),
                 QStringLiteral("failed get link"));
    }

    void fileOperations_data() { addProfiles(); }
    void fileOperations()
    {
        QFETCH(Profile, profile);
        ApiFixture fixture(profile);
        fixture.write(QStringLiteral("/home/ann/docs/a.txt"), "A");
        fixture.write(QStringLiteral("/home/ann/docs/b.txt"), "B");
        auto ann = fixture.loggedIn(QStringLiteral("ann"));

        QCoro::waitFor(ann->mkdir(QStringLiteral("/"), QStringLiteral("新建文件夹")));
        QVERIFY(QFileInfo(fixture.local(QStringLiteral("/home/ann/新建文件夹"))).isDir());
        QCoro::waitFor(ann->mkdir(QStringLiteral("/docs"), QStringLiteral("sub")));
        QVERIFY(QFileInfo(fixture.local(QStringLiteral("/home/ann/docs/sub"))).isDir());

        QCoro::waitFor(ann->rename(QStringLiteral("/docs/a.txt"), QStringLiteral("a2.txt")));
        QCOMPARE(fixture.read(QStringLiteral("/home/ann/docs/a2.txt")), QByteArray("A"));

        const QStringList both{"a2.txt", "b.txt"};
        QCoro::waitFor(ann->copy(QStringLiteral("/docs"), QStringLiteral("/新建文件夹"), both));
        QCOMPARE(fixture.read(QStringLiteral("/home/ann/新建文件夹/b.txt")), QByteArray("B"));
        // Moving both names into the subfolder leaves neither in /docs; b.txt is checked as gone.
        QCoro::waitFor(ann->move(QStringLiteral("/docs"), QStringLiteral("/docs/sub"), both));
        QCOMPARE(fixture.read(QStringLiteral("/home/ann/docs/sub/a2.txt")), QByteArray("A"));
        QVERIFY(!QFile::exists(fixture.local(QStringLiteral("/home/ann/docs/b.txt"))));

        QVERIFY(QCoro::waitFor(ann->exists(QStringLiteral("/docs/sub/b.txt"))));
        // remove takes the parent folder and the names in it.
        QCoro::waitFor(ann->remove(QStringLiteral("/docs/sub"), QStringList{"b.txt"}));
        QVERIFY(!QCoro::waitFor(ann->exists(QStringLiteral("/docs/sub/b.txt"))));

        // A name taken already is the server's refusal, with its text.
        fixture.write(QStringLiteral("/home/ann/docs/taken.txt"), "T");
        fixture.write(QStringLiteral("/home/ann/docs/other.txt"), "O");
        QCOMPARE(messageOf(waitForFailure(ann->rename(QStringLiteral("/docs/other.txt"), QStringLiteral("taken.txt")))),
                 QStringLiteral("file [taken.txt] exists"));
    }

    void folderHelpers()
    {
        ApiFixture fixture;
        QDir().mkpath(fixture.local(QStringLiteral("/home/ann/a")));
        auto ann = fixture.loggedIn(QStringLiteral("ann"));
        fixture.server.clearRequests();

        QCoro::waitFor(ann->ensureDir(QStringLiteral("/a/b/c")));
        QVERIFY(QFileInfo(fixture.local(QStringLiteral("/home/ann/a/b/c"))).isDir());
        QStringList made;
        for (const auto &request : requestsTo(fixture.server, QStringLiteral("/api/fs/mkdir")))
            made << jsonBody(request).value("path").toString();
        // A mkdir is sent for every level, /a included even though it already exists, and the
        // paths are relative to ann's base.
        QCOMPARE(made, (QStringList{"/a", "/a/b", "/a/b/c"}));

        QCoro::waitFor(ann->removeDir(QStringLiteral("/a/b")));
        QVERIFY(!QFileInfo::exists(fixture.local(QStringLiteral("/home/ann/a/b"))));
        // removeDir refuses the root with its own message.
        QCOMPARE(messageOf(waitForFailure(ann->removeDir(QStringLiteral("/")))), QStringLiteral("不能删除根目录"));

        // A server that refuses every mkdir: ensureDir still completes quietly.
        fixture.server.addFault(Fault::jsonError(403, QStringLiteral("permission denied"))
                                    .on(QString(), QStringLiteral("^/api/fs/mkdir$")));
        // waitForFailure gives a null exception_ptr when the call succeeded.
        QVERIFY(!waitForFailure(ann->ensureDir(QStringLiteral("/x/y"))));
    }

    // Needs no server: thumbUrl only builds addresses from the item and the configured URL.
    void thumbUrl()
    {
        AlistApi api(ServerConfig{QStringLiteral("http://nas:5244"), {}, {}});
        const auto item = [](const QString &thumb, const QString &modified = QStringLiteral("2026-01-02T03:04:05Z")) {
            return FileItem(QStringLiteral("a.jpg"), 1, false, modified, {}, thumb, QStringLiteral("5"));
        };
        // An item without a thumbnail has no URL.
        QCOMPARE(api.thumbUrl(item(QString())), std::nullopt);
        QCOMPARE(api.thumbUrl(item(QStringLiteral("https://cdn/x.jpg"))),
                 QStringLiteral("https://cdn/x.jpg#v=1-2026-01-02T03:04:05Z"));
        // A server-relative thumbnail is joined to the server's URL, and a version fragment
        // carrying the modified time is appended.
        QCOMPARE(api.thumbUrl(item(QStringLiteral("/d/a.jpg?type=thumb"))),
                 QStringLiteral("http://nas:5244/d/a.jpg?type=thumb#v=1-2026-01-02T03:04:05Z"));
        // The same address for new content is another picture; one with a fragment of its own stays.
        QVERIFY(api.thumbUrl(item(QStringLiteral("/d/a.jpg"), QStringLiteral("2026-12-17T00:00:00Z")))
                != api.thumbUrl(item(QStringLiteral("/d/a.jpg"))));
        // A thumbnail that already carries a fragment is returned unchanged.
        QCOMPARE(api.thumbUrl(item(QStringLiteral("https://cdn/x.jpg#t=1"))), QStringLiteral("https://cdn/x.jpg#t=1"));
    }

    void disposeFailsRequestsInFlight()
    {
        ApiFixture fixture;
        auto admin = fixture.loggedIn(QStringLiteral("admin"));
        // A 30 s delay keeps the listing outstanding, and the 100 ms wait lets it reach the server
        // before dispose().
        fixture.server.addFault(Fault::latency(30000).on(QString(), QStringLiteral("^/api/fs/list$")));
        auto pending = failureOf(admin->list(QStringLiteral("/files")));
        QTest::qWait(100);
        admin->dispose();
        const auto error = QCoro::waitFor(std::move(pending)).error;
        QVERIFY(error);
        // Disposing fails the outstanding call with a TransportError rather than leaving it
        // waiting.
        QVERIFY_THROWS_EXCEPTION(TransportError, std::rethrow_exception(error));
        fixture.server.clearFaults();
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstAlistApi)
#include "tst_alist_api.moc"
