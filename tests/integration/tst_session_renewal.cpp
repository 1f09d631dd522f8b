// A session outlives the tokens the server issues it: expired or forgotten tokens are renewed
// with one login, and only a login the server refuses sends the user back to the login screen.

#include "api_fixture.h"
#include "coro_test.h"

#include "models/errors.h"
#include "state/app_state.h"
#include "storage/window_memory.h"
#include "transfers/transfer_manager.h"

#include <QCryptographicHash>
#include <QtTest>

Q_DECLARE_METATYPE(qovtest::Profile)

using namespace qovtest;

namespace {

QStringList paths(const QList<RecordedRequest> &requests)
{
    QStringList list;
    for (const RecordedRequest &r : requests)
        list << r.decodedPath;
    return list;
}

QCoro::Task<QStringList> listAll(AlistApi *api, int times)
{
    // Started together, so every one of them is refused before any renewal is done.
    std::vector<QCoro::Task<FileListResult>> running;
    for (int i = 0; i < times; ++i)
        running.push_back(api->list(QStringLiteral("/files")));
    QStringList failures;
    for (auto &task : running) {
        try {
            co_await task;
        } catch (const std::exception &error) {
            failures << errorText(error);
        }
    }
    co_return failures;
}

} // namespace

class TstSessionRenewal : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private slots:
    void expiredTokenIsRenewedWithOneLogin_data() { addProfiles(); }
    void expiredTokenIsRenewedWithOneLogin()
    {
        QFETCH(Profile, profile);
        ApiFixture fixture(profile);
        fixture.write(QStringLiteral("/files/a.txt"), "a");
        fixture.server.setTokenLifetime(std::chrono::seconds(1));
        auto api = fixture.loggedIn(QStringLiteral("admin"));
        fixture.server.setTokenLifetime(std::chrono::hours(48));
        const QString first = api->token().value_or(QString());
        QTest::qWait(2100); // whole seconds count: past the first token's end

        fixture.server.clearRequests();
        const FileListResult listed = QCoro::waitFor(api->list(QStringLiteral("/files")));
        QCOMPARE(listed.content.size(), 1);
        const auto log = fixture.server.requests();
        QCOMPARE(paths(log), (QStringList{"/api/fs/list", "/api/auth/login", "/api/fs/list"}));
        QCOMPARE(log.first().header("Authorization"), first.toUtf8());
        QVERIFY(log.last().header("Authorization") != first.toUtf8());
        QVERIFY(!api->sessionLost());

        // The new token holds: no second login.
        QCoro::waitFor(api->list(QStringLiteral("/files")));
        QCOMPARE(requestCount(fixture.server.requests(), QStringLiteral("/api/auth/login")), 1);
    }

    void concurrentRefusalsShareOneLogin()
    {
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/a.txt"), "a");
        auto api = fixture.loggedIn(QStringLiteral("admin"));
        // Tokens are signed claims in whole seconds: a second later the renewed token differs
        // from the forgotten one, so every request sent with the old one is refused.
        QTest::qWait(1100);
        QVERIFY(fixture.server.restart()); // every token is forgotten
        fixture.server.clearRequests();

        QCOMPARE(QCoro::waitFor(listAll(api.get(), 10)), QStringList());
        const auto log = fixture.server.requests();
        QCOMPARE(requestCount(log, QStringLiteral("/api/auth/login")), 1);
        QCOMPARE(requestCount(log, QStringLiteral("/api/fs/list")), 20); // each refused one sent again once
    }

    // Each way a token reaches the server: JSON calls of every shape and the streamed upload.
    void everyTokenPathIsRenewed_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("list") << "list"
                              << "/api/fs/list";
        QTest::newRow("mkdir") << "mkdir"
                               << "/api/fs/mkdir";
        QTest::newRow("rename") << "rename"
                                << "/api/fs/rename";
        QTest::newRow("remove") << "remove"
                                << "/api/fs/remove";
        QTest::newRow("share link") << "share"
                                    << "/api/fs/link";
        QTest::newRow("preview link") << "preview"
                                      << "/api/fs/get";
        QTest::newRow("upload") << "upload"
                                << "/api/fs/put";
    }
    void everyTokenPathIsRenewed()
    {
        QFETCH(QString, operation);
        QFETCH(QString, endpoint);
        ApiFixture fixture;
        fixture.write(QStringLiteral("/files/a.txt"), "a");
        const QString upload = fixture.dir.filePath(QStringLiteral("up.bin"));
        {
            QFile file(upload);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pattern(300'000));
        }
        auto api = fixture.loggedIn(QStringLiteral("admin"));
        QVERIFY(fixture.server.restart());
        fixture.server.clearRequests();

        std::exception_ptr failure;
        if (operation == u"list")
            failure = waitForFailure(api->list(QStringLiteral("/files")));
        else if (operation == u"mkdir")
            failure = waitForFailure(api->mkdir(QStringLiteral("/files"), QStringLiteral("new")));
        else if (operation == u"rename")
            failure = waitForFailure(api->rename(QStringLiteral("/files/a.txt"), QStringLiteral("b.txt")));
        else if (operation == u"remove")
            failure = waitForFailure(api->remove(QStringLiteral("/files"), QStringList{"a.txt"}));
        else if (operation == u"share")
            failure = waitForFailure(api->shareLink(QStringLiteral("/files/a.txt")));
        else if (operation == u"preview")
            failure = waitForFailure(api->previewLink(QStringLiteral("/files/a.txt")));
        else
            failure = waitForFailure(
                api->uploadFile(upload, QStringLiteral("/files"), QStringLiteral("up.bin"), {}, nullptr));
        QVERIFY2(!failure, qPrintable(failure ? messageOf(failure) : QString()));

        const auto log = fixture.server.requests();
        QCOMPARE(paths(log), (QStringList{endpoint, "/api/auth/login", endpoint}));
        if (operation == u"upload") {
            QCOMPARE(log.last().bodySize, qint64(300'000));
            QCOMPARE(fixture.read(QStringLiteral("/files/up.bin")), pattern(300'000));
        }
    }

    // A server that is still starting (or has locked the address out) cannot renew now; the
    // session stays, and the next refused request renews it.
    void loginThatCannotBeServedNowKeepsTheSession()
    {
        ApiFixture fixture;
        auto api = fixture.loggedIn(QStringLiteral("admin"));
        bool lost = false;
        api->setSessionLostHandler([&lost] { lost = true; });
        QVERIFY(fixture.server.restart());
        fixture.server.addFault(Fault::jsonError(500, QStringLiteral("Loading storage, please wait"))
                                    .on(QStringLiteral("POST"), QStringLiteral("^/api/auth/login$"))
                                    .times(1));

        const auto failure = waitForFailure(api->list(QStringLiteral("/files")));
        QCOMPARE(messageOf(failure), QStringLiteral("Loading storage, please wait"));
        QVERIFY(!api->sessionLost());
        QCoro::waitFor(api->list(QStringLiteral("/files")));
        QCoreApplication::processEvents();
        QVERIFY(!lost);
    }

    void refusedRenewalEndsTheSession_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<bool>("changePassword");
        QTest::addColumn<int>("lists"); // the listings asked for: never more than one renewal each
        // The login itself is refused: 400 for AList, 401 for OpenList; the listing is not sent again.
        QTest::newRow("password changed, classic") << Profile::Classic << true << 1;
        QTest::newRow("password changed, alist-new") << Profile::AlistNew << true << 1;
        QTest::newRow("password changed, openlist") << Profile::OpenList << true << 1;
        // The login works, yet the request is refused again with the new token: sent twice.
        QTest::newRow("refused again") << Profile::Classic << false << 2;
    }
    void refusedRenewalEndsTheSession()
    {
        QFETCH(Profile, profile);
        QFETCH(bool, changePassword);
        QFETCH(int, lists);
        ApiFixture fixture(profile);
        auto api = fixture.loggedIn(QStringLiteral("ann"));
        int lost = 0;
        api->setSessionLostHandler([&lost] { ++lost; });
        if (changePassword) {
            fixture.server.addUser(
                makeUser(QStringLiteral("ann"), QStringLiteral("new456"), QStringLiteral("/home/ann")));
        } else {
            fixture.server.addFault(Fault::jsonError(401, QStringLiteral("token is invalidated"))
                                        .on(QStringLiteral("POST"), QStringLiteral("^/api/fs/list$"))
                                        .times(2));
        }
        fixture.server.clearRequests();

        QCOMPARE(messageOf(waitForFailure(api->list(QStringLiteral("/")))), QStringLiteral("登录已失效，请重新登录"));
        QVERIFY(api->sessionLost());
        QVERIFY(!api->token());
        QVERIFY(api->config().password.isEmpty());
        QTRY_COMPARE(lost, 1);

        // Later refusals fail at once: no second login, the owner is told only once.
        QCOMPARE(messageOf(waitForFailure(api->mkdir(QStringLiteral("/"), QStringLiteral("x")))),
                 QStringLiteral("登录已失效，请重新登录"));
        // One renewal in all, whichever way it failed.
        QCOMPARE(requestCount(fixture.server.requests(), QStringLiteral("/api/auth/login")), 1);
        QCOMPARE(requestCount(fixture.server.requests(), QStringLiteral("/api/fs/list")), lists);
        QCoreApplication::processEvents();
        QCOMPARE(lost, 1);
    }

    void uploadAcrossRestartCompletesByteExact()
    {
        ApiFixture fixture;
        auto api = std::shared_ptr<AlistApi>(fixture.loggedIn(QStringLiteral("admin")).release());
        TransferManager manager(api);
        for (auto &delay : manager.timings.retryDelays)
            delay = std::chrono::milliseconds(50);
        const QString local = fixture.dir.filePath(QStringLiteral("big.bin"));
        {
            QFile file(local);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // More than the connection's buffers hold (up to 32 MiB received, 4 MiB sent here):
            // the restart must find the body still going out.
            file.write(pattern(64'000'000));
        }
        // The server holds the upload long enough for the restart to hit it mid-way.
        fixture.server.addFault(
            Fault::latency(3000).on(QStringLiteral("PUT"), QStringLiteral("^/api/fs/put$")).times(1));
        QCoro::waitFor(manager.enqueueUpload({local}, QStringLiteral("/files")));
        const auto task = manager.tasks().first();
        QTRY_COMPARE(requestCount(fixture.server.requests(), QStringLiteral("/api/fs/put")), 1);
        QCOMPARE(task->state, TransferState::Transferring);
        QVERIFY(fixture.server.restart());

        QTRY_COMPARE_WITH_TIMEOUT(task->state, TransferState::Success, 20000);
        QCOMPARE(sha256(fixture.local(QStringLiteral("/files/big.bin"))), sha256(local));
        // The cut connection may cost one retry; the refused token costs none: the refused
        // upload itself is sent again right after the renewal.
        QVERIFY2(task->attempts <= 1, qPrintable(QString::number(task->attempts)));
        const QStringList log = paths(fixture.server.requests());
        QCOMPARE(log.count(QStringLiteral("/api/auth/login")), 2); // the first login and the renewal
        const qsizetype renewal = log.lastIndexOf(QStringLiteral("/api/auth/login"));
        QCOMPARE(log.mid(renewal - 1), (QStringList{"/api/fs/put", "/api/auth/login", "/api/fs/put"}));
        // The token of the renewal (the server may issue the same string within one second).
        QCOMPARE(fixture.server.requests().last().header("Authorization"), api->token().value_or(QString()).toUtf8());
        QVERIFY(!api->sessionLost());
    }

    void changedPasswordReturnsToLoginWithAddressAndUser()
    {
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        auto prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("prefs.ini")));
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        const ConfigStore store(m_home.filePath(QStringLiteral("config.json")));
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/a.txt"), "a");
        const QString partial = fixture.dir.filePath(QStringLiteral("down/keep.bin.qovpart"));
        QDir().mkpath(QFileInfo(partial).absolutePath());
        {
            QFile file(partial);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half");
        }

        AppState state(store, prefs);
        const ServerConfig ann{fixture.server.url(), QStringLiteral("ann"), QStringLiteral("ann123")};
        QCoro::waitFor(state.login(ann));
        QVERIFY(state.loggedIn());
        // A download waiting in the queue, with the partial file of an earlier run.
        state.transferManager()->setMaxConcurrent(0);
        state.transferManager()->enqueueDownload({{QStringLiteral("keep.bin"), 1000}}, QStringLiteral("/"),
                                                 QFileInfo(partial).absolutePath());
        QCOMPARE(state.transferManager()->tasks().first()->state, TransferState::Waiting);

        fixture.server.addUser(makeUser(QStringLiteral("ann"), QStringLiteral("new456"), QStringLiteral("/home/ann")));
        QCoro::waitFor(state.refresh());
        QTRY_VERIFY(!state.loggedIn());
        QCOMPARE(state.error().value_or(QString()), QStringLiteral("登录已失效，请重新登录"));
        QVERIFY(!state.api());
        QVERIFY(!state.transferManager());
        QVERIFY(!state.config()); // the password is gone with the session
        QVERIFY(state.expiredLogin());
        QCOMPARE(state.expiredLogin()->baseUrl, fixture.server.url());
        QCOMPARE(state.expiredLogin()->username, QStringLiteral("ann"));
        QVERIFY(state.expiredLogin()->password.isEmpty());
        QVERIFY(QFileInfo::exists(partial)); // nothing lost

        // Saved without the password: the next start offers address and user name and does not
        // try the old password.
        const auto saved = QCoro::waitFor(store.load());
        QVERIFY(saved);
        QCOMPARE(saved->baseUrl, fixture.server.url());
        QCOMPARE(saved->username, QStringLiteral("ann"));
        QVERIFY(saved->password.isEmpty());
        fixture.server.clearRequests();
        AppState next(store, prefs);
        QCoro::waitFor(next.bootstrap());
        QVERIFY(!next.loggedIn());
        QCOMPARE(next.expiredLogin()->username, QStringLiteral("ann"));
        QVERIFY(fixture.server.requests().isEmpty());

        // Signing in with the new password starts a fresh session and saves it.
        const ServerConfig renewed{fixture.server.url(), QStringLiteral("ann"), QStringLiteral("new456")};
        QCoro::waitFor(state.login(renewed));
        QVERIFY(state.loggedIn());
        QVERIFY(!state.error());
        QVERIFY(!state.expiredLogin());
        QCOMPARE(QCoro::waitFor(store.load())->password, QStringLiteral("new456"));
        WindowMemoryStore::detach();
    }
};

QTEST_GUILESS_MAIN(TstSessionRenewal)
#include "tst_session_renewal.moc"
