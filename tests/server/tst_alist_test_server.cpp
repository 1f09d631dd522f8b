// The test server against the behaviour of the real peers (alist-peer.md): what a client sees
// on the wire, per profile, driven over loopback with a plain HTTP client.

#include "alist_test_server.h"
#include "test_peer.h"
#include "wire_format.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace {

// The sign the server should hand out: HMAC-SHA256 of the UTF-8 path followed by ":0", keyed with
// the site token, Base64url-encoded with padding, and ":0" appended. The 32-byte digest gives 44
// characters ending in one '=', which is why tests percent-encode the sign before putting it in a
// query.
QString expectedSign(const QString &key, const QString &path)
{
    return QString::fromLatin1(
               QMessageAuthenticationCode::hash(path.toUtf8() + ":0", key.toUtf8(), QCryptographicHash::Sha256)
                   .toBase64(QByteArray::Base64UrlEncoding))
         + QStringLiteral(":0");
}

// ann as the administrator makes a new user: every right the tests use but bit 1, so folder
// passwords are asked. Her tokens stay valid.
void askForFolderPasswords(Peer &peer)
{
    // Re-adding ann with the same password replaces her spec but keeps her tokens, as
    // expiredAndOutdatedTokensAreRefused checks.
    qovtest::UserSpec ann = user("ann", "annpw", "/home/ann");
    ann.permission = 0x3F8;
    peer.server.addUser(ann);
}

// A folder behind the password "1234" in ann's home: locked/secret.txt, locked/inner/deep.txt.
void addLockedFolder(Peer &peer, bool passwordSub)
{
    // The files are written straight to disk beside notes.txt; the meta below is what makes the
    // folder ask for a password.
    writeFile(peer.local("ann/locked/secret.txt"), "secret");
    writeFile(peer.local("ann/locked/inner/deep.txt"), "deep");
    qovtest::MetaSpec meta;
    meta.path = "/home/ann/locked";
    meta.password = "1234";
    // passwordSub decides whether folders and files below locked ask for the password too; without
    // it only locked itself is guarded.
    meta.passwordSub = passwordSub;
    peer.server.setMeta(meta);
}

// Search results as "<parent>/<name>".
QStringList foundPaths(const Reply &reply)
{
    QStringList paths;
    for (const QJsonValue item : reply.data()["content"].toArray()) {
        const QString parent = item["parent"].toString();
        // A result at the root has parent "/", which would otherwise give "//name": parent "/" and
        // name "files" give "/files", while parent "/files/电影" and name "片段.mp4" give
        // "/files/电影/片段.mp4".
        paths.append((parent == "/" ? QString() : parent) + '/' + item["name"].toString());
    }
    return paths;
}

} // namespace

// Each slot builds its own Peer, so no row sees another row's files, tokens, faults or lock-outs.
// Slots with a _data partner run once per row; the inline _data slots that only call
// addProfileRows run the test once per profile.
class TstAlistTestServer : public QObject
{
    Q_OBJECT

private slots:
    void loginReplies_data();
    void loginReplies();
    // A data slot defined inline because it has only the profile column.
    void lockOutAfterFiveFailures_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void lockOutAfterFiveFailures();
    void restartForgetsTokensAndLockOuts();
    void expiredAndOutdatedTokensAreRefused();
    void authorizationHeader_data();
    void authorizationHeader();
    void meRole_data();
    void meRole();

    void jsonTextAsQtWritesIt_data();
    void jsonTextAsQtWritesIt();
    void listItems_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void listItems();
    void listPaging_data();
    void listPaging();
    void listBodyNeedsJsonContentType();
    void virtualFoldersAndMissingPaths_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void virtualFoldersAndMissingPaths();
    void basePathIsJoinedServerSide_data();
    void basePathIsJoinedServerSide();
    void getObject_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void getObject();
    void linkIsAdminOnly();

    void fileOperations_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void fileOperations();
    void moveAndCopyCheckAllNamesFirst();
    void permissionDenied_data();
    void permissionDenied();

    void uploadFilePath_data();
    void uploadFilePath();
    void uploadHeaders_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void uploadHeaders();

    void downloadRanges_data();
    void downloadRanges();
    void downloadErrors_data();
    void downloadErrors();
    void webdav_data();
    void webdav();
    void webdavHead_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void webdavHead();
    void redirectingStorage();
    void thumbnails();
    void largeSparseFile();

    void faults_data();
    void faults();
    void faultCountsAndSeededChance();
    void stopEndsStalledAnswers();
    void bodyRates_data();
    void bodyRates();
    void requestLog();
    void unknownRoutes_data();
    void unknownRoutes();
    void settingsStoragesAndPing_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void settingsStoragesAndPing();

    void folderPasswords_data();
    void folderPasswords();
    void readmeAndHeader_data();
    void readmeAndHeader();
    void listingCache_data();
    void listingCache();
    void searchSetting_data()
    {
        QTest::addColumn<Profile>("profile");
        addProfileRows();
    }
    void searchSetting();
    void search_data();
    void search();
    void searchRequestChecks_data();
    void searchRequestChecks();
    void searchIndexGoesStale();
    void searchFilteredByBasePathAndPassword_data();
    void searchFilteredByBasePathAndPassword();

    void demoSeed();
};

void TstAlistTestServer::loginReplies_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // The validation text for an empty username; only the classic and openlist rows use it.
    const QString missing = "Key: 'LoginReq.Username' Error:Field validation for 'Username' failed "
                            "on the 'required' tag";
    QTest::newRow("classic ok") << Profile::Classic << "admin"
                                << "adminpw" << 200 << "success";
    QTest::newRow("classic unknown user") << Profile::Classic << "nobody"
                                          << "x" << 400 << "failed find user: record not found";
    QTest::newRow("classic wrong password") << Profile::Classic << "admin"
                                            << "nope" << 400 << "password is incorrect";
    QTest::newRow("classic no username") << Profile::Classic << ""
                                         << "x" << 400 << missing;
    QTest::newRow("alist-new ok") << Profile::AlistNew << "ann"
                                  << "annpw" << 200 << "success";
    QTest::newRow("alist-new unknown user") << Profile::AlistNew << "nobody"
                                            << "x" << 400 << "username or password is incorrect";
    QTest::newRow("alist-new wrong password") << Profile::AlistNew << "admin"
                                              << "nope" << 400 << "username or password is incorrect";
    QTest::newRow("openlist ok") << Profile::OpenList << "admin"
                                 << "adminpw" << 200 << "success";
    QTest::newRow("openlist unknown user") << Profile::OpenList << "nobody"
                                           << "x" << 401 << "Invalid username or password";
    QTest::newRow("openlist wrong password") << Profile::OpenList << "admin"
                                             << "nope" << 401 << "Invalid username or password";
    QTest::newRow("openlist no username") << Profile::OpenList << ""
                                          << "x" << 400 << missing;
}

void TstAlistTestServer::loginReplies()
{
    QFETCH(Profile, profile);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, code);
    QFETCH(QString, message);
    Peer peer(profile);
    QVERIFY(peer.started);

    // An empty token, so the login goes without an Authorization header.
    const Reply reply = peer.api("/api/auth/login", {{"username", user}, {"password", password}}, {});
    QCOMPARE(reply.status, 200); // the JSON API never uses the HTTP status
    // The exact header text, charset included.
    QCOMPARE(reply.header("Content-Type"), "application/json; charset=utf-8");
    QCOMPARE(reply.code(), code);
    QCOMPARE(reply.message(), message);
    // Failed logins carry data null; the token and hash checks below run only for the ok rows.
    if (code != 200) {
        QVERIFY(reply.data().isNull());
        return;
    }
    const QJsonObject data = reply.data().toObject();
    const QString token = data["token"].toString();
    QCOMPARE(token.count('.'), 2); // looks like a JWT
    QCOMPARE(data.contains("device_key"), profile == Profile::AlistNew);
    // The token from the login must work at once and name the user who signed in.
    const Reply me = peer.send("GET", "/api/me", {{"Authorization", token.toStdString()}});
    QCOMPARE(me.code(), 200);
    QCOMPARE(me.data()["username"].toString(), user);

    // The hashed variant takes sha256("<password>-https://github.com/alist-org/alist").
    const QString hash =
        QCryptographicHash::hash(password.toUtf8() + "-https://github.com/alist-org/alist", QCryptographicHash::Sha256)
            .toHex();
    // Only reached for the ok rows, so the right password in hashed form must sign in too.
    QCOMPARE(peer.api("/api/auth/login/hash", {{"username", user}, {"password", hash}}, {}).code(), 200);
}

// Five failed logins lock the client out: the sixth attempt is refused with 429 even with the
// right password.
void TstAlistTestServer::lockOutAfterFiveFailures()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    const QString lockedOut = "Too many unsuccessful sign-in attempts have been made using an "
                              "incorrect username or password, Try again later.";
    for (int i = 0; i < 5; ++i)
        QVERIFY(peer.api("/api/auth/login", {{"username", "admin"}, {"password", "bad"}}, {}).code() != 200);
    const Reply locked = peer.api("/api/auth/login", {{"username", "admin"}, {"password", "adminpw"}}, {});
    QCOMPARE(locked.code(), 429);
    QCOMPARE(locked.message(), lockedOut);

    // Counted per client IP, which gin takes from X-Forwarded-For.
    const Reply elsewhere = peer.send(
        "POST", "/api/auth/login", {{"Content-Type", "application/json"}, {"X-Forwarded-For", "10.1.2.3, 127.0.0.1"}},
        R"({"username":"admin","password":"adminpw"})");
    QCOMPARE(elsewhere.code(), 200);
}

// A restart keeps the port, so peer.http still reaches the server, but the tokens and the failure
// counts from before are gone.
void TstAlistTestServer::restartForgetsTokensAndLockOuts()
{
    Peer peer(Profile::Classic);
    const quint16 port = peer.server.port();
    // Five failures, the count that locks a client out in lockOutAfterFiveFailures; after the
    // restart ann's login still passes.
    for (int i = 0; i < 5; ++i)
        peer.api("/api/auth/login", {{"username", "ann"}, {"password", "bad"}}, {});
    QVERIFY(peer.server.restart());
    QCOMPARE(peer.server.port(), port);

    const Reply old = peer.send("GET", "/api/me", {{"Authorization", peer.adminToken.toStdString()}});
    QCOMPARE(old.code(), 401);
    QCOMPARE(old.message(), "token is invalidated");
    QCOMPARE(peer.api("/api/auth/login", {{"username", "ann"}, {"password", "annpw"}}, {}).code(), 200);
    // A token issued after the restart lists ann's home.
    QCOMPARE(peer.names("/", peer.server.issueToken("ann")), QStringList{"notes.txt"});
}

void TstAlistTestServer::expiredAndOutdatedTokensAreRefused()
{
    Peer peer(Profile::Classic);
    const auto me = [&](const QString &token) {
        return peer.send("GET", "/api/me", {{"Authorization", token.toStdString()}});
    };
    // The one-second lifetime applies only to the token issued next; the 48 hours are set back at
    // once for the tokens issued later.
    peer.server.setTokenLifetime(std::chrono::seconds(1));
    const QString shortLived = peer.server.issueToken("ann");
    peer.server.setTokenLifetime(std::chrono::hours(48));
    QCOMPARE(me(shortLived).code(), 200);
    QTest::qWait(2100); // expiry is checked in whole seconds
    QCOMPARE(me(shortLived).message(), "token is expired");
    // The token issued with the Peer keeps working while the short one is refused.
    QCOMPARE(me(peer.annToken).code(), 200);

    // Saving the same password keeps the tokens; a new one ends them, even within the second.
    peer.server.addUser(user("ann", "annpw", "/home/ann"));
    QCOMPARE(me(peer.annToken).code(), 200);
    peer.server.addUser(user("ann", "newpw", "/home/ann"));
    const Reply outdated = me(peer.annToken);
    QCOMPARE(outdated.code(), 401);
    QCOMPARE(outdated.message(), "Password has been changed, login please");
}

// One request to /api/me per row, with the Authorization header built from the placeholders.
void TstAlistTestServer::authorizationHeader_data()
{
    QTest::addColumn<QString>("authorization"); // "<admin>", "<site>" and "<gone>" are replaced
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("outcome"); // the message, or the user name on success

    QTest::newRow("raw token") << "<admin>" << 200 << "admin";
    // The "Bearer " prefix is not stripped; the whole text is taken as the token and refused.
    QTest::newRow("bearer prefix") << "Bearer <admin>" << 401 << "token is invalidated";
    // An empty value means no header is sent at all.
    QTest::newRow("no token") << "" << 401 << "Guest user is disabled, login please";
    QTest::newRow("garbage") << "abc.def.ghi" << 401 << "token is invalidated";
    QTest::newRow("site token") << "<site>" << 200 << "admin";
    QTest::newRow("disabled user") << "<gone>" << 401 << "Current user is disabled, replace please";
}

void TstAlistTestServer::authorizationHeader()
{
    QFETCH(QString, authorization);
    QFETCH(int, code);
    QFETCH(QString, outcome);
    Peer peer(Profile::Classic);
    // A disabled user can still sign in; the requests after that fail.
    const Reply login = peer.api("/api/auth/login", {{"username", "gone"}, {"password", "gonepw"}}, {});
    QCOMPARE(login.code(), 200);
    // The placeholders are replaced in the fetched copy, so each row gets tokens of its own Peer.
    authorization.replace("<admin>", peer.adminToken)
        .replace("<site>", peer.server.siteToken())
        .replace("<gone>", login.data()["token"].toString());

    httplib::Headers headers;
    if (!authorization.isEmpty())
        headers.emplace("Authorization", authorization.toStdString());
    const Reply me = peer.send("GET", "/api/me", headers);
    QCOMPARE(me.status, 200);
    QCOMPARE(me.code(), code);
    // On success the outcome column holds the user name, otherwise the message.
    QCOMPARE(code == 200 ? me.data()["username"].toString() : me.message(), outcome);
}

// The role is a plain number in classic and openlist and a one-element array in alist-new;
// comparing QJsonValue checks the shape as well as the number.
void TstAlistTestServer::meRole_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QJsonValue>("role");
    QTest::addColumn<QString>("basePath");

    QTest::newRow("classic admin") << Profile::Classic << "admin" << QJsonValue(2) << "/";
    QTest::newRow("classic general") << Profile::Classic << "ann" << QJsonValue(0) << "/home/ann";
    QTest::newRow("alist-new admin") << Profile::AlistNew << "admin" << QJsonValue(QJsonArray{2}) << "/";
    QTest::newRow("alist-new general") << Profile::AlistNew << "ann" << QJsonValue(QJsonArray{3}) << "/home/ann";
    QTest::newRow("openlist admin") << Profile::OpenList << "admin" << QJsonValue(2) << "/";
    QTest::newRow("openlist general") << Profile::OpenList << "ann" << QJsonValue(0) << "/home/ann";
}

void TstAlistTestServer::meRole()
{
    QFETCH(Profile, profile);
    QFETCH(QString, user);
    QFETCH(QJsonValue, role);
    QFETCH(QString, basePath);
    Peer peer(profile);
    const QJsonObject me =
        peer.send("GET", "/api/me", {{"Authorization", peer.server.issueToken(user).toStdString()}}).data().toObject();
    QCOMPARE(me["role"], role);
    QCOMPARE(me["base_path"].toString(), basePath);
    // The password field is present but empty.
    QCOMPARE(me["password"].toString(), QString());
    QVERIFY(me["id"].isDouble());
    QCOMPARE(me.contains("role_names"), profile == Profile::AlistNew);
    QCOMPARE(me.contains("permissions"), profile == Profile::AlistNew);
    QCOMPARE(me.contains("allow_ldap"), profile == Profile::OpenList);
    // Administrators can read over WebDAV (bit 8) in every profile.
    if (user == "admin")
        QVERIFY(me["permission"].toInt() & 0x100);
}

// Values chosen to test the hand-written JSON writer against Qt's: escapes, control characters,
// non-BMP text, lone surrogates, numbers beyond a double's exact range (9007199254740993 is 2^53 +
// 1), -0.0, the qint64 bounds, literals and a nested object.
void TstAlistTestServer::jsonTextAsQtWritesIt_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("quote and backslash") << QJsonValue(QStringLiteral("a\"b\\c/d"));
    QTest::newRow("control characters") << QJsonValue(QString::fromUtf8("\b\f\n\r\t\x01\x1f\x7f."));
    QTest::newRow("Chinese and emoji") << QJsonValue(QString::fromUtf8("电影 🎬.mp4"));
    QTest::newRow("lone surrogates") << QJsonValue(QString(QChar(0xD800)) + u'x' + QChar(0xDC01));
    QTest::newRow("empty text") << QJsonValue(QString());
    QTest::newRow("integers") << QJsonValue(QJsonArray{0, -5, 65536, qint64(9007199254740993)});
    QTest::newRow("fractions") << QJsonValue(QJsonArray{0.5, 1e300, -2.25});
    QTest::newRow("whole floating-point numbers") << QJsonValue(QJsonArray{100000.0, 1e17, -0.0, 3.0});
    QTest::newRow("integer bounds") << QJsonValue(
        QJsonArray{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()});
    QTest::newRow("bool and null") << QJsonValue(QJsonArray{true, false, QJsonValue::Null});
    QTest::newRow("object") << QJsonValue(QJsonObject{{"b", 1}, {"a", QJsonArray{1, "x"}}});
}

void TstAlistTestServer::jsonTextAsQtWritesIt()
{
    QFETCH(QJsonValue, value);
    // Each piece alone, then in an object whose names come in another order.
    const QJsonArray items = value.isArray() ? value.toArray() : QJsonArray{value};
    for (const QJsonValue &item : items) {
        QByteArray written;
        qovtest::wire::appendJson(written, item);
        // QJsonDocument writes only arrays and objects, so the item goes into a one-element array
        // and the brackets are cut off: "[true]" leaves "true".
        const QByteArray byQt = QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact);
        QCOMPARE(written, byQt.mid(1, byQt.size() - 2));
    }
    // A repeated name keeps its last value; an undefined one is left out.
    QByteArray object;
    // "alpha" is given twice, so 2 must win; "gone" is Undefined and must not be written.
    qovtest::wire::appendJsonObject(object, {{QStringLiteral("zeta"), value},
                                             {QStringLiteral("alpha"), 1},
                                             {QStringLiteral("mid"), value},
                                             {QStringLiteral("alpha"), 2},
                                             {QStringLiteral("gone"), QJsonValue::Undefined}});
    // QJsonObject keeps its keys sorted, so the writer must emit "alpha", "mid", "zeta" whatever
    // order they were passed in.
    QJsonObject byQt{{"zeta", value}, {"alpha", 1}, {"mid", value}};
    byQt.insert("alpha", 2);
    // Inserting Undefined removes the key from a QJsonObject, so "gone" is absent from the
    // expected text too.
    byQt.insert("gone", QJsonValue::Undefined);
    QCOMPARE(object, QJsonDocument(byQt).toJson(QJsonDocument::Compact));
}

void TstAlistTestServer::listItems()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    QFile photo(peer.local("files/photo.jpg"));
    QVERIFY(photo.open(QIODevice::ReadWrite));
    // 1715953675417 ms has a fraction of .417, so the written time must carry fractional seconds.
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(1715953675417);
    QVERIFY(photo.setFileTime(stamp, QFileDevice::FileModificationTime));
    photo.close();

    // page 1 with per_page 0 must list all seven entries in every profile, as the name check below
    // expects.
    const Reply reply = peer.asAdmin("/api/fs/list", {{"path", "/files"}, {"page", 1}, {"per_page", 0}});
    QCOMPARE(reply.code(), 200);
    const QJsonObject data = reply.data().toObject();
    QStringList names;
    QHash<QString, QJsonObject> items;
    for (const QJsonValue value : data["content"].toArray()) {
        names.append(value["name"].toString());
        items.insert(value["name"].toString(), value.toObject());
    }
    // File-system order: by the bytes of the name.
    QCOMPARE(names, (QStringList{"big.bin", "docs", "empty.bin", "emptydir", "photo.jpg", "电影", "视频.mp4"}));
    QCOMPARE(data["total"].toInt(), 7);
    QCOMPARE(data["provider"].toString(), profile == Profile::OpenList ? "unknown" : "Local");
    QCOMPARE(data["write"].toBool(), true);
    QCOMPARE(data["readme"].toString(), QString());
    QCOMPARE(data.contains("has_more"), profile == Profile::AlistNew);

    const QJsonObject file = items["photo.jpg"];
    QCOMPARE(file["size"].toInteger(), QFileInfo(peer.local("files/photo.jpg")).size());
    QCOMPARE(file["type"].toInt(), 5);
    QCOMPARE(file["is_dir"].toBool(), false);
    QCOMPARE(file["hashinfo"].toString(), "null"); // a JSON-encoded string, not an object
    QVERIFY(file["hash_info"].isNull());
    QCOMPARE(file["thumb"].toString(), QString());
    // Files carry a sign for their virtual path; folders get "".
    QCOMPARE(file["sign"].toString(), expectedSign(peer.server.siteToken(), "/files/photo.jpg"));
    // The fraction is optional, and if present may not end in 0: ".417" matches, ".410" does not.
    // The zone is Z or a ±hh:mm offset.
    static const QRegularExpression rfc3339(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d*[1-9])?(Z|[+-]\d\d:\d\d)$)");
    const QString modified = file["modified"].toString();
    QVERIFY2(rfc3339.match(modified).hasMatch(), qPrintable(modified));
    // Parsed back, the text must give the stamp set above to the millisecond.
    QCOMPARE(QDateTime::fromString(modified, Qt::ISODateWithMs), stamp);
    QCOMPARE(file["created"].toString(), modified);
    QCOMPARE(file.contains("id"), profile != Profile::OpenList);
    QCOMPARE(file.contains("path"), profile != Profile::OpenList);
    if (profile != Profile::OpenList)
        QCOMPARE(file["path"].toString(), peer.local("files/photo.jpg")); // the driver's own path
    QCOMPARE(file["virtual_path"].toString(), profile == Profile::AlistNew ? "/files/photo.jpg" : QString());

    // A folder whose name ends in .mp4 still gets the folder type in a listing; fs/get in
    // getObject expects the type from its name instead.
    const QJsonObject folder = items["视频.mp4"];
    QCOMPARE(folder["type"].toInt(), 1);
    QCOMPARE(folder["sign"].toString(), QString());
    QCOMPARE(folder["size"].toInt(), 0);
    QCOMPARE(items["big.bin"]["type"].toInt(), 0);
    QCOMPARE(items["empty.bin"]["size"].toInt(), 0);

    const QJsonObject docs = peer.asAdmin("/api/fs/list", {{"path", "/files/docs"}}).data().toObject();
    // "a b+c%.txt" sorts before readme.md ('a' < 'r'), so the second entry is the markdown file.
    QCOMPARE(docs["content"][0]["name"].toString(), "a b+c%.txt");
    QCOMPARE(docs["content"][1]["type"].toInt(), 4);

    // An empty folder has content null, not [].
    const Reply empty = peer.asAdmin("/api/fs/list", {{"path", "/files/emptydir"}});
    QVERIFY(empty.data()["content"].isNull());
    QCOMPARE(empty.data()["total"].toInt(), 0);
}

// The shown column uses -1 for null content and -2 for an empty HTTP 500; echoedPerPage is what
// alist-new writes back as per_page.
void TstAlistTestServer::listPaging_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("shown"); // -1: content is null, -2: an empty HTTP 500
    QTest::addColumn<int>("echoedPerPage"); // alist-new only

    // /files holds 7 entries.
    QTest::newRow("classic all") << Profile::Classic << 1 << 0 << 7 << 0;
    QTest::newRow("classic first page") << Profile::Classic << 1 << 3 << 3 << 0;
    // Page 3 of 3 starts at entry 6, so one of the seven is left; page 4 would start at 9, past
    // the end, giving null content.
    QTest::newRow("classic last page") << Profile::Classic << 3 << 3 << 1 << 0;
    QTest::newRow("classic past the end") << Profile::Classic << 4 << 3 << -1 << 0;
    // Page 0 is taken as page 1 and shows the first three.
    QTest::newRow("classic page 0 is page 1") << Profile::Classic << 0 << 3 << 3 << 0;
    // "All" is a page of MaxInt entries, and page 3 overflows the slice start: Go panics.
    QTest::newRow("classic page 3 of all") << Profile::Classic << 3 << 0 << -2 << 0;
    // In openlist a negative per_page lists everything.
    QTest::newRow("openlist all") << Profile::OpenList << 1 << -1 << 7 << 0;
    QTest::newRow("openlist second page") << Profile::OpenList << 2 << 5 << 2 << 0;
    // alist-new writes back the per_page it used: 0 becomes 200, 9999 is cut to 500, -1 stays -1.
    QTest::newRow("alist-new zero means 200") << Profile::AlistNew << 1 << 0 << 7 << 200;
    QTest::newRow("alist-new negative means all") << Profile::AlistNew << 1 << -1 << 7 << -1;
    QTest::newRow("alist-new capped at 500") << Profile::AlistNew << 1 << 9999 << 7 << 500;
    QTest::newRow("alist-new second page") << Profile::AlistNew << 2 << 5 << 2 << 5;
    QTest::newRow("alist-new past the end") << Profile::AlistNew << 3 << 5 << -1 << 5;
}

void TstAlistTestServer::listPaging()
{
    QFETCH(Profile, profile);
    QFETCH(int, page);
    QFETCH(int, perPage);
    QFETCH(int, shown);
    QFETCH(int, echoedPerPage);
    Peer peer(profile);
    const Reply reply = peer.asAdmin("/api/fs/list", {{"path", "/files"}, {"page", page}, {"per_page", perPage}});
    // The panic row: the status is 500 and there is no JSON at all.
    if (shown == -2) {
        QCOMPARE(reply.status, 500);
        QVERIFY(reply.body.isEmpty());
        return;
    }
    const QJsonObject data = reply.data().toObject();
    QCOMPARE(data["total"].toInt(), 7);
    if (shown < 0)
        QVERIFY(data["content"].isNull());
    else
        QCOMPARE(data["content"].toArray().size(), shown);
    if (profile == Profile::AlistNew) {
        QCOMPARE(data["per_page"].toInt(), echoedPerPage);
        QCOMPARE(data["filtered_total"].toInt(), 7);
        // has_more is true only when a whole page count leaves entries: page 2 of 5 covers up to
        // 10, not under 7, so false; page 0 counts as page 1; a negative per_page never has more.
        QCOMPARE(data["has_more"].toBool(), echoedPerPage > 0 && std::max(page, 1) * echoedPerPage < 7);
    }
}

void TstAlistTestServer::listBodyNeedsJsonContentType()
{
    Peer peer(Profile::Classic);
    // Without the JSON content type gin binds a form, the body is ignored and "/" is listed.
    const Reply reply = peer.send("POST", "/api/fs/list", {{"Authorization", peer.adminToken.toStdString()}},
                                  R"({"path":"/files/docs"})");
    QCOMPARE(reply.code(), 200);
    QStringList names;
    for (const QJsonValue item : reply.data()["content"].toArray())
        names.append(item["name"].toString());
    // The root listing of a user whose base is "/": the three top-level folders.
    QCOMPARE(names, (QStringList{"backup", "files", "home"}));

    // A query string works as a form.
    const Reply query =
        peer.send("GET", "/api/fs/list?path=%2Ffiles%2Fdocs", {{"Authorization", peer.adminToken.toStdString()}});
    // docs holds two files, so the query reached the right folder.
    QCOMPARE(query.data()["total"].toInt(), 2);
    // A wrongly typed JSON field is a 400 with the decoder's words.
    const Reply typed = peer.asAdmin("/api/fs/list", {{"path", 5}});
    QCOMPARE(typed.code(), 400);
    QVERIFY(typed.message().contains("cannot unmarshal number"));
}

// The root and /home are virtual folders made from mount paths; /files is a real mount point.
void TstAlistTestServer::virtualFoldersAndMissingPaths()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    const QJsonObject root = peer.asAdmin("/api/fs/list", {{"path", "/"}}).data().toObject();
    // The root itself has no driver, while fs/get on the mount point answers for the storage
    // below.
    QCOMPARE(root["provider"].toString(), "unknown");
    const QJsonObject mount = peer.asAdmin("/api/fs/get", {{"path", "/files"}}).data().toObject();
    QCOMPARE(mount["is_dir"].toBool(), true);
    QCOMPARE(mount["provider"].toString(), "Local");
    for (const QJsonValue item : root["content"].toArray()) {
        QCOMPARE(item["is_dir"].toBool(), true);
        QCOMPARE(item["type"].toInt(), 1);
        QCOMPARE(item["size"].toInt(), 0);
        if (profile != Profile::OpenList)
            QCOMPARE(item["path"].toString(), QString());
    }
    // Only real mount points carry disk figures in OpenList.
    QCOMPARE(root["content"][1].toObject().contains("mount_details"), profile == Profile::OpenList);
    // Root entries sort as backup, files, home; entry 1 is the /files mount, entry 2 is /home,
    // which only holds the /home/ann mount and so has no disk figures.
    QVERIFY(!root["content"][2].toObject().contains("mount_details"));

    const QJsonObject home = peer.asAdmin("/api/fs/list", {{"path", "/home"}}).data().toObject();
    // /home lists ann as a folder, taken from the /home/ann mount path.
    QCOMPARE(home["content"][0]["name"].toString(), "ann");

    const Reply missing = peer.asAdmin("/api/fs/list", {{"path", "/files/nope"}});
    QCOMPARE(missing.code(), 500);
    // A missing name and a deeper path under it both end in "object not found", while a path
    // outside every storage says "storage not found".
    QVERIFY(missing.message().endsWith("object not found"));
    const Reply deeper = peer.asAdmin("/api/fs/list", {{"path", "/files/nope/deeper"}});
    QVERIFY(deeper.message().endsWith("object not found"));
    const Reply nowhere = peer.asAdmin("/api/fs/list", {{"path", "/nowhere"}});
    QCOMPARE(nowhere.code(), 500);
    QVERIFY(nowhere.message().contains("storage not found"));
    const Reply notFolder = peer.asAdmin("/api/fs/list", {{"path", "/files/big.bin"}});
    QCOMPARE(notFolder.message(), "failed get objs: not a folder");
}

void TstAlistTestServer::basePathIsJoinedServerSide_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("messageEnd");

    for (Profile profile : profiles()) {
        const QString name = profileName(profile);
        // OpenList's message lacks the leading "access ".
        const QString relative = profile == Profile::OpenList ? "using relative path is not allowed"
                                                              : "access using relative path is not allowed";
        QTest::newRow(qPrintable(name + " own root")) << profile << "/" << 200 << "success";
        QTest::newRow(qPrintable(name + " empty path")) << profile << "" << 200 << "success";
        // ann's paths are taken relative to her base, so "/home/ann" becomes /home/ann/home/ann,
        // which does not exist.
        QTest::newRow(qPrintable(name + " prefixed path is doubled"))
            << profile << "/home/ann" << 500 << "object not found";
        QTest::newRow(qPrintable(name + " climbing out")) << profile << "/../files" << 403 << relative;
        // "/x/.." is refused even though it would resolve inside her home.
        QTest::newRow(qPrintable(name + " trailing dots")) << profile << "/x/.." << 403 << relative;
    }
    // Two dots inside a name are not climbing; the name simply does not exist. Only classic and
    // openlist have this row.
    QTest::newRow("classic dots inside a name") << Profile::Classic << "/a..b" << 500 << "object not found";
    QTest::newRow("openlist dots inside a name") << Profile::OpenList << "/a..b" << 500 << "object not found";
}

void TstAlistTestServer::basePathIsJoinedServerSide()
{
    QFETCH(Profile, profile);
    QFETCH(QString, path);
    QFETCH(int, code);
    QFETCH(QString, messageEnd);
    Peer peer(profile);
    const Reply reply = peer.api("/api/fs/list", {{"path", path}}, peer.annToken);
    QCOMPARE(reply.code(), code);
    QVERIFY2(reply.message().endsWith(messageEnd), qPrintable(reply.message()));
    if (code == 200)
        QCOMPARE(reply.data()["content"][0]["name"].toString(), "notes.txt");
}

void TstAlistTestServer::getObject()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    const QJsonObject video = peer.asAdmin("/api/fs/get", {{"path", "/files/电影/片段.mp4"}}).data().toObject();
    const QString sign = expectedSign(peer.server.siteToken(), "/files/电影/片段.mp4");
    // The raw URL percent-encodes the UTF-8 bytes of each segment: 电影 becomes %E7%94%B5%E5%BD%B1.
    QCOMPARE(video["raw_url"].toString(),
             peer.server.url() + "/p/files/%E7%94%B5%E5%BD%B1/%E7%89%87%E6%AE%B5.mp4?sign=" + sign);
    QCOMPARE(video["provider"].toString(), "Local");
    QCOMPARE(video["type"].toInt(), 2);
    // related lists the subtitle beside the video and nothing else, not the video itself.
    QCOMPARE(video["related"][0]["name"].toString(), "片段.srt");
    QCOMPARE(video["related"].toArray().size(), 1);
    // The client is already bound to the server, so only the path and query of the raw URL are
    // sent.
    const Reply bytes =
        peer.get(QUrl(video["raw_url"].toString()).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    QCOMPARE(bytes.status, 200);
    QCOMPARE(bytes.body, "not really a video");

    // Folders: raw_url "", and "type" from the name alone.
    const QJsonObject folder = peer.asAdmin("/api/fs/get", {{"path", "/files/视频.mp4"}}).data().toObject();
    QCOMPARE(folder["is_dir"].toBool(), true);
    QCOMPARE(folder["type"].toInt(), 2);
    QCOMPARE(folder["raw_url"].toString(), QString());
    QCOMPARE(folder["sign"].toString(), QString());

    // A name with a space, a plus and a percent survives the round trip.
    const QJsonObject odd = peer.asAdmin("/api/fs/get", {{"path", "/files/docs/a b+c%.txt"}}).data().toObject();
    // The space becomes %20 and the percent %25, while the plus is left as it is; fetching that
    // URL must give the file's bytes.
    QVERIFY(odd["raw_url"].toString().contains("/p/files/docs/a%20b+c%25.txt?sign="));
    const Reply oddBytes =
        peer.get(QUrl(odd["raw_url"].toString()).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    QCOMPARE(oddBytes.body, "odd name");

    const QJsonObject root = peer.asAdmin("/api/fs/get", {{"path", "/"}}).data().toObject();
    QCOMPARE(root["name"].toString(), "root");
    // The root has no real time and shows the zero time.
    QCOMPARE(root["modified"].toString(), "0001-01-01T00:00:00Z");
    QCOMPARE(root["provider"].toString(), "unknown");

    const Reply missing = peer.asAdmin("/api/fs/get", {{"path", "/files/nope.txt"}});
    QCOMPARE(missing.code(), 500);
    QCOMPARE(missing.message(), "object not found");
}

// fs/link is refused for a general user; the administrator gets a direct URL with "d" in its
// query.
void TstAlistTestServer::linkIsAdminOnly()
{
    Peer peer(Profile::Classic);
    const Reply refused = peer.api("/api/fs/link", {{"path", "/home/ann/notes.txt"}}, peer.annToken);
    QCOMPARE(refused.code(), 403);
    QCOMPARE(refused.message(), "You are not an admin");

    const QJsonObject link = peer.asAdmin("/api/fs/link", {{"path", "/home/ann/notes.txt"}}).data().toObject();
    QCOMPARE(link["url"].toString(), peer.server.url() + "/p/home/ann/notes.txt?d&sign="
                                         + expectedSign(peer.server.siteToken(), "/home/ann/notes.txt"));
    QVERIFY(link.contains("Expiration")); // capitalised: the Go field has no JSON tag
    QVERIFY(link["header"].isNull());
    const Reply bytes = peer.get(QUrl(link["url"].toString()).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    QCOMPARE(bytes.body, "ann's notes");
}

// The steps share one Peer and build on each other: docs and big.bin are copied into /files/new,
// big.bin then moved into /files/new/deep, and /files/new is removed at the end.
void TstAlistTestServer::fileOperations()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    const bool openList = profile == Profile::OpenList;

    // mkdir is mkdir -p and idempotent; a file in the way is an error.
    QCOMPARE(peer.asAdmin("/api/fs/mkdir", {{"path", "/files/new/deep"}}).code(), 200);
    QCOMPARE(peer.asAdmin("/api/fs/mkdir", {{"path", "/files/new/deep"}}).code(), 200);
    QVERIFY(QFileInfo(peer.local("files/new/deep")).isDir());
    // An existing file where the folder would go is refused.
    const Reply blocked = peer.asAdmin("/api/fs/mkdir", {{"path", "/files/big.bin"}});
    QCOMPARE(blocked.code(), 500);
    QCOMPARE(blocked.message(), "file exists");

    // rename refuses an existing name unless overwrite is set.
    const Reply taken = peer.asAdmin("/api/fs/rename", {{"path", "/files/empty.bin"}, {"name", "big.bin"}});
    QCOMPARE(taken.code(), 403);
    QCOMPARE(taken.message(), "file [big.bin] exists");
    // The new name has a space and Chinese characters and is stored as given.
    QCOMPARE(peer.asAdmin("/api/fs/rename", {{"path", "/files/empty.bin"}, {"name", "空 文件.bin"}}).code(), 200);
    QVERIFY(QFile::exists(peer.local("files/空 文件.bin")));
    const Reply gone = peer.asAdmin("/api/fs/rename", {{"path", "/files/nope"}, {"name", "x"}});
    QCOMPARE(gone.message(), "failed to get src object: object not found");

    // copy inside a storage is immediate.
    const Reply copied = peer.asAdmin(
        "/api/fs/copy", {{"src_dir", "/files"}, {"dst_dir", "/files/new"}, {"names", QJsonArray{"docs", "big.bin"}}});
    QCOMPARE(copied.code(), 200);
    if (openList)
        QCOMPARE(copied.data(), QJsonValue(QJsonObject{{"message", "Copy operations completed immediately"}}));
    else
        QCOMPARE(copied.data(), QJsonValue(QJsonObject{{"tasks", QJsonArray()}}));
    QVERIFY(QFile::exists(peer.local("files/new/docs/a b+c%.txt")));
    // A copy leaves the source in place.
    QVERIFY(QFile::exists(peer.local("files/docs/a b+c%.txt")));

    // move inside a storage.
    const Reply moved = peer.asAdmin(
        "/api/fs/move", {{"src_dir", "/files/new"}, {"dst_dir", "/files/new/deep"}, {"names", QJsonArray{"big.bin"}}});
    QCOMPARE(moved.code(), 200);
    if (openList)
        QCOMPARE(moved.data()["message"].toString(), "Move operations completed immediately");
    else
        QVERIFY(moved.data().isNull());
    QVERIFY(QFile::exists(peer.local("files/new/deep/big.bin")));

    // Across storages copy makes a task; move is refused by AList and a task in OpenList.
    const Reply crossCopy =
        peer.asAdmin("/api/fs/copy", {{"src_dir", "/backup"}, {"dst_dir", "/files"}, {"names", QJsonArray{"old.zip"}}});
    QCOMPARE(crossCopy.code(), 200);
    QCOMPARE(crossCopy.data()["tasks"].toArray().size(), 1);
    QTRY_VERIFY(QFile::exists(peer.local("files/old.zip")));
    const Reply crossMove = peer.asAdmin(
        "/api/fs/move", {{"src_dir", "/files/new"}, {"dst_dir", "/backup"}, {"names", QJsonArray{"docs"}}});
    // In openlist the move also becomes a task: the source goes only after its copy is done.
    if (openList) {
        QCOMPARE(crossMove.code(), 200);
        QCOMPARE(crossMove.data()["message"].toString(), "Successfully created 1 move task(s)");
        QTRY_VERIFY(!QFile::exists(peer.local("files/new/docs")));
        QVERIFY(QFile::exists(peer.local("backup/docs/readme.md")));
    } else {
        QCOMPARE(crossMove.code(), 500);
        QCOMPARE(crossMove.message(), "can't move files between two storages, try to copy");
        QVERIFY(QFile::exists(peer.local("files/new/docs/readme.md")));
    }

    // remove: missing names are fine, a storage root is not.
    QCOMPARE(peer.asAdmin("/api/fs/remove", {{"dir", "/files"}, {"names", QJsonArray{"new", "never"}}}).code(), 200);
    QVERIFY(!QFile::exists(peer.local("files/new")));
    const Reply root = peer.asAdmin("/api/fs/remove", {{"dir", "/"}, {"names", QJsonArray{"backup"}}});
    QCOMPARE(root.code(), 500);
    QVERIFY(root.message().startsWith("delete root folder is not allowed"));
    QVERIFY(QFile::exists(peer.local("backup")));
    const Reply none = peer.asAdmin("/api/fs/remove", {{"dir", "/files"}, {"names", QJsonArray()}});
    QCOMPARE(none.code(), 400);
    QCOMPARE(none.message(), "Empty file names");
}

// A move with one taken name must refuse the whole request before moving anything.
void TstAlistTestServer::moveAndCopyCheckAllNamesFirst()
{
    Peer peer(Profile::Classic);
    // 13 bytes, so the later copy is seen to replace it when the size reaches 100000.
    writeFile(peer.local("backup/big.bin"), "already there");
    const Reply refused = peer.asAdmin(
        "/api/fs/move", {{"src_dir", "/files"}, {"dst_dir", "/backup"}, {"names", QJsonArray{"photo.jpg", "big.bin"}}});
    QCOMPARE(refused.code(), 403);
    QCOMPARE(refused.message(), "file [big.bin] exists");
    QVERIFY(QFile::exists(peer.local("files/photo.jpg"))); // nothing happened, not even the first

    // With overwrite the same name is accepted; the cross-storage copy is a task, hence QTRY.
    const Reply overwritten = peer.asAdmin(
        "/api/fs/copy",
        {{"src_dir", "/files"}, {"dst_dir", "/backup"}, {"names", QJsonArray{"big.bin"}}, {"overwrite", true}});
    QCOMPARE(overwritten.code(), 200);
    QTRY_COMPARE(QFileInfo(peer.local("backup/big.bin")).size(), 100000);
}

void TstAlistTestServer::permissionDenied_data()
{
    QTest::addColumn<QByteArray>("endpoint");
    QTest::addColumn<QJsonObject>("body");

    QTest::newRow("mkdir") << QByteArray("/api/fs/mkdir") << QJsonObject{{"path", "/files/x"}};
    QTest::newRow("rename") << QByteArray("/api/fs/rename") << QJsonObject{{"path", "/files/big.bin"}, {"name", "x"}};
    QTest::newRow("move") << QByteArray("/api/fs/move")
                          << QJsonObject{
                                 {"src_dir", "/files"}, {"dst_dir", "/files/docs"}, {"names", QJsonArray{"big.bin"}}};
    QTest::newRow("copy") << QByteArray("/api/fs/copy")
                          << QJsonObject{
                                 {"src_dir", "/files"}, {"dst_dir", "/files/docs"}, {"names", QJsonArray{"big.bin"}}};
    QTest::newRow("remove") << QByteArray("/api/fs/remove")
                            << QJsonObject{{"dir", "/files"}, {"names", QJsonArray{"big.bin"}}};
    // A refresh on a list asks for its own permission and has its own message.
    QTest::newRow("refresh") << QByteArray("/api/fs/list") << QJsonObject{{"path", "/files"}, {"refresh", true}};
    QTest::newRow("storage list") << QByteArray("/api/admin/storage/list") << QJsonObject();
}

void TstAlistTestServer::permissionDenied()
{
    QFETCH(QByteArray, endpoint);
    QFETCH(QJsonObject, body);
    Peer peer(Profile::Classic);
    const QString token = peer.server.issueToken("viewer");
    // Admin routes are sent as GET with no body; the rest as JSON posts.
    const Reply reply = endpoint.startsWith("/api/admin")
                          ? peer.send("GET", endpoint, {{"Authorization", token.toStdString()}})
                          : peer.api(endpoint, body, token);
    QCOMPARE(reply.code(), 403);
    const QString expected = endpoint.startsWith("/api/admin") ? "You are not an admin"
                           : body.contains("refresh")          ? "Refresh without permission"
                                                               : "permission denied";
    QCOMPARE(reply.message(), expected);
    // Whatever the row, big.bin is untouched.
    QCOMPARE(QFileInfo(peer.local("files/big.bin")).size(), 100000);
    // An upload with the viewer's token is refused with the same text.
    QCOMPARE(peer.upload("%2Ffiles%2Fz.txt", "z", token).message(), "permission denied");
}

void TstAlistTestServer::uploadFilePath_data()
{
    QTest::addColumn<QByteArray>("filePath");
    QTest::addColumn<QString>("storedAs"); // under the storage folder; "" when refused
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // File-Path is path-decoded: %2F becomes '/', '+' stays a plus, %20 and %25 become a space and
    // a percent.
    QTest::newRow("encoded slashes") << QByteArray("%2Ffiles%2Fup.txt") << "files/up.txt" << 200 << "success";
    QTest::newRow("plus stays a plus") << QByteArray("/files/a+b.txt") << "files/a+b.txt" << 200 << "success";
    QTest::newRow("encoded space and percent")
        << QByteArray("/files/a%20b%25.txt") << "files/a b%.txt" << 200 << "success";
    QTest::newRow("raw utf-8") << QString("/files/新建/文档.txt").toUtf8() << "files/新建/文档.txt" << 200 << "success";
    // Missing parent folders are created for the upload.
    QTest::newRow("encoded utf-8 with parents")
        << QByteArray("%2Ffiles%2F%E6%96%B0%2Fx%2Fy.txt") << "files/新/x/y.txt" << 200 << "success";
    // A malformed escape is refused with the decoder's text, before any file is touched.
    QTest::newRow("bad escape") << QByteArray("/files/%zz.txt") << "" << 400 << "invalid URL escape \"%zz\"";
    QTest::newRow("climbing out") << QByteArray("/files/../x.txt") << "" << 403
                                  << "access using relative path is not allowed";
    QTest::newRow("no storage") << QByteArray("/nowhere/x.txt") << "" << 500
                                << "failed get storage: storage not found; rawPath: /nowhere";
}

void TstAlistTestServer::uploadFilePath()
{
    QFETCH(QByteArray, filePath);
    QFETCH(QString, storedAs);
    QFETCH(int, code);
    QFETCH(QString, message);
    Peer peer(Profile::Classic);
    const Reply reply = peer.upload(filePath, "uploaded bytes", peer.adminToken);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.code(), code);
    QCOMPARE(reply.message(), message);
    if (!storedAs.isEmpty()) {
        QFile stored(peer.local(storedAs));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), "uploaded bytes");
    }
    // No temporary is left beside the target either way.
    const QStringList leftovers =
        QDir(peer.local("files")).entryList(QStringList{".upload-*"}, QDir::Files | QDir::Hidden);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(',')));
}

void TstAlistTestServer::uploadHeaders()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    // Overwrite: false refuses an existing file; the default replaces it.
    const Reply refused = peer.upload("/files/big.bin", "x", peer.adminToken, {{"Overwrite", "false"}});
    QCOMPARE(refused.code(), 403);
    QCOMPARE(refused.message(), "file exists");
    QCOMPARE(QFileInfo(peer.local("files/big.bin")).size(), 100000);
    QCOMPARE(peer.upload("/files/big.bin", "x", peer.adminToken).code(), 200);
    QCOMPARE(QFileInfo(peer.local("files/big.bin")).size(), 1);

    // Last-Modified in epoch milliseconds becomes the file's time.
    QCOMPARE(peer.upload("/files/dated.txt", "d", peer.adminToken, {{"Last-Modified", "1700000000123"}}).code(), 200);
    QCOMPARE(QFileInfo(peer.local("files/dated.txt")).lastModified().toMSecsSinceEpoch(), 1700000000123);

    // As-Task gives a task object whose name names the file and its folder.
    const Reply task = peer.upload("/files/task.txt", "t", peer.adminToken, {{"As-Task", "true"}});
    QCOMPARE(task.code(), 200);
    QCOMPARE(task.data()["task"]["name"].toString(), "upload task.txt to [/files](/)");

    // A chunked body has no Content-Length: AList refuses it, OpenList takes it.
    httplib::Headers headers{{"Authorization", peer.adminToken.toStdString()}, {"File-Path", "/files/chunked.txt"}};
    int calls = 0;
    // A content provider with no length makes httplib send the body chunked.
    auto result = peer.http->Put(
        "/api/fs/put", headers,
        [&calls](size_t, httplib::DataSink &sink) {
            // "chunk" (5 bytes) is written on calls 0, 1 and 2 and the body ends on the fourth
            // call: 15 bytes in all.
            if (calls++ < 3)
                sink.write("chunk", 5);
            else
                sink.done();
            return true;
        },
        "application/octet-stream");
    QVERIFY(result);
    const QJsonObject chunked = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    if (profile == Profile::OpenList) {
        QCOMPARE(chunked["code"].toInt(), 200);
        QCOMPARE(QFileInfo(peer.local("files/chunked.txt")).size(), 15);
    } else {
        QCOMPARE(chunked["code"].toInt(), 400);
        QCOMPARE(chunked["message"].toString(), "strconv.ParseInt: parsing \"\": invalid syntax");
        QVERIFY(!QFile::exists(peer.local("files/chunked.txt")));
    }
    // The guest is disabled.
    QCOMPARE(peer.upload("/files/anon.txt", "a", QString()).code(), 401);
}

void TstAlistTestServer::downloadRanges_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<qint64>("from"); // expected body: bytes [from, from + length)
    QTest::addColumn<qint64>("length");

    for (Profile profile : profiles()) {
        const QString p = profileName(profile) + ' ';
        QTest::newRow(qPrintable(p + "whole"))
            << profile << "big.bin" << QByteArray() << 200 << QByteArray() << 0LL << 100000LL;
        QTest::newRow(qPrintable(p + "closed range")) << profile << "big.bin" << QByteArray("bytes=10-19") << 206
                                                      << QByteArray("bytes 10-19/100000") << 10LL << 10LL;
        QTest::newRow(qPrintable(p + "open range")) << profile << "big.bin" << QByteArray("bytes=99990-") << 206
                                                    << QByteArray("bytes 99990-99999/100000") << 99990LL << 10LL;
        // A suffix range of 5 is the last five bytes: 99995 through 99999.
        QTest::newRow(qPrintable(p + "suffix")) << profile << "big.bin" << QByteArray("bytes=-5") << 206
                                                << QByteArray("bytes 99995-99999/100000") << 99995LL << 5LL;
        // The end is clamped to the last byte, 99999, so only 2 bytes come back.
        QTest::newRow(qPrintable(p + "end clamped")) << profile << "big.bin" << QByteArray("bytes=99998-200000") << 206
                                                     << QByteArray("bytes 99998-99999/100000") << 99998LL << 2LL;
        QTest::newRow(qPrintable(p + "at the end"))
            << profile << "big.bin" << QByteArray("bytes=100000-") << 416 << QByteArray("bytes */100000") << 0LL << 0LL;
        // A range on an empty file is ignored: 200 with no Content-Range and an empty body.
        QTest::newRow(qPrintable(p + "empty file"))
            << profile << "empty.bin" << QByteArray("bytes=0-") << 200 << QByteArray() << 0LL << 0LL;
    }
}

void TstAlistTestServer::downloadRanges()
{
    QFETCH(Profile, profile);
    QFETCH(QString, file);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(qint64, from);
    QFETCH(qint64, length);
    Peer peer(profile);
    const QString path = "/files/" + file;
    // The sign ends in '=' and contains ':', so it is percent-encoded for the query.
    const QByteArray query = "?sign=" + QUrl::toPercentEncoding(expectedSign(peer.server.siteToken(), path));
    // Compression is offered so that the check below can show none is used.
    httplib::Headers headers{{"Accept-Encoding", "gzip, deflate, br"}};
    if (!range.isEmpty())
        headers.emplace("Range", range.toStdString());

    // /d and /p must answer these requests the same way.
    for (const QByteArray &route : {QByteArray("/d"), QByteArray("/p")}) {
        const Reply reply = peer.get(route + encoded(path) + query, headers);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.header("Content-Range"), contentRange);
        QVERIFY(!reply.has("Content-Encoding"));
        if (status == 416) {
            QCOMPARE(reply.body, "invalid range: failed to overlap\n");
            QCOMPARE(reply.header("Content-Type"), "text/plain; charset=utf-8");
            QVERIFY(!reply.has("Accept-Ranges"));
            // Go's ServeContent drops the validators here; OpenList's range server keeps them.
            QCOMPARE(reply.has("Etag"), profile == Profile::OpenList);
            continue;
        }
        QCOMPARE(reply.body, pattern(100000).mid(from, length).left(file == "empty.bin" ? 0 : length));
        QCOMPARE(reply.header("Content-Length").toLongLong(), length);
        QCOMPARE(reply.header("Accept-Ranges"), "bytes");
        QCOMPARE(reply.header("Content-Type"), "application/octet-stream");
        const QFileInfo info(peer.local("files/" + file));
        // The ETag is the modification time in seconds and the size, both in hex: a size of 100000
        // gives "186a0".
        QCOMPARE(reply.header("Etag"), '"' + QByteArray::number(info.lastModified().toSecsSinceEpoch(), 16) + '-'
                                           + QByteArray::number(info.size(), 16) + '"');
        // Only the start is fixed; more may follow the file name.
        QVERIFY(reply.header("Content-Disposition").startsWith("attachment; filename=\"" + file.toUtf8()));
    }
}

void TstAlistTestServer::downloadErrors_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("code"); // the JSON code in AList, the HTTP status in OpenList
    QTest::addColumn<QString>("message");

    for (Profile profile : profiles()) {
        const QString p = profileName(profile) + ' ';
        QTest::newRow(qPrintable(p + "no sign"))
            << profile << QByteArray("/d/files/big.bin") << 401 << "expire missing";
        QTest::newRow(qPrintable(p + "wrong sign"))
            << profile << QByteArray("/d/files/big.bin?sign=abc:0") << 401 << "sign invalid";
        // A valid sign, but for empty.bin, put on big.bin's URL.
        QTest::newRow(qPrintable(p + "sign of another file"))
            << profile << QByteArray("/p/files/big.bin?sign=<empty.bin>") << 401 << "sign invalid";
        QTest::newRow(qPrintable(p + "missing file"))
            << profile << QByteArray("/d/files/nope.bin?sign=<nope.bin>") << 500 << "object not found";
    }
}

void TstAlistTestServer::downloadErrors()
{
    QFETCH(Profile, profile);
    QFETCH(QByteArray, target);
    QFETCH(int, code);
    QFETCH(QString, message);
    Peer peer(profile);
    for (const char *name : {"empty.bin", "nope.bin"}) {
        const QByteArray placeholder = QByteArray("<") + name + '>';
        // Placeholders are replaced by the sign of the named file; rows without one are sent as
        // they are.
        target.replace(placeholder,
                       QUrl::toPercentEncoding(expectedSign(peer.server.siteToken(), QString("/files/") + name)));
    }
    const Reply reply = peer.get(target);
    // openlist answers with an HTML page and the HTTP status; the others with HTTP 200 and JSON.
    if (profile == Profile::OpenList) {
        QCOMPARE(reply.status, code);
        QVERIFY(reply.header("Content-Type").startsWith("text/html"));
        QVERIFY(reply.body.contains(message.toUtf8()));
    } else {
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.code(), code);
        QVERIFY2(reply.message().endsWith(message), qPrintable(reply.message()));
    }
}

void TstAlistTestServer::webdav_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QByteArray>("user"); // "" sends no credentials
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    for (Profile profile : profiles()) {
        const QString p = profileName(profile) + ' ';
        QTest::newRow(qPrintable(p + "no credentials"))
            << profile << QByteArray() << QByteArray() << QByteArray("/dav/files/big.bin") << 401 << QByteArray();
        QTest::newRow(qPrintable(p + "wrong password")) << profile << QByteArray("admin") << QByteArray("bad")
                                                        << QByteArray("/dav/files/big.bin") << 401 << QByteArray();
        // The credentials are right but viewer has permission 0, so the answer is 403, not 401.
        QTest::newRow(qPrintable(p + "no webdav permission"))
            << profile << QByteArray("viewer") << QByteArray("viewerpw") << QByteArray("/dav/files/big.bin") << 403
            << QByteArray();
        QTest::newRow(qPrintable(p + "admin file"))
            << profile << QByteArray("admin") << QByteArray("adminpw") << QByteArray("/dav/files/docs/readme.md") << 200
            << QByteArray("# readme\n");
        // %2B must decode to '+', not a space.
        QTest::newRow(qPrintable(p + "encoded name"))
            << profile << QByteArray("admin") << QByteArray("adminpw") << QByteArray("/dav/files/docs/a%20b%2Bc%25.txt")
            << 200 << QByteArray("odd name");
        // ann's WebDAV root is her base, so /dav/notes.txt is /home/ann/notes.txt.
        QTest::newRow(qPrintable(p + "base path joined"))
            << profile << QByteArray("ann") << QByteArray("annpw") << QByteArray("/dav/notes.txt") << 200
            << QByteArray("ann's notes");
        QTest::newRow(qPrintable(p + "folder"))
            << profile << QByteArray("admin") << QByteArray("adminpw") << QByteArray("/dav/files/docs") << 405
            << QByteArray("Method Not Allowed");
        QTest::newRow(qPrintable(p + "root")) << profile << QByteArray("admin") << QByteArray("adminpw")
                                              << QByteArray("/dav/") << 405 << QByteArray("Method Not Allowed");
        QTest::newRow(qPrintable(p + "missing")) << profile << QByteArray("admin") << QByteArray("adminpw")
                                                 << QByteArray("/dav/files/nope") << 404 << QByteArray("Not Found");
    }
    // A path that already carries the base path is doubled, except by the newest AList.
    QTest::newRow("classic prefixed path") << Profile::Classic << QByteArray("ann") << QByteArray("annpw")
                                           << QByteArray("/dav/home/ann/notes.txt") << 404 << QByteArray("Not Found");
    QTest::newRow("openlist prefixed path") << Profile::OpenList << QByteArray("ann") << QByteArray("annpw")
                                            << QByteArray("/dav/home/ann/notes.txt") << 404 << QByteArray("Not Found");
    QTest::newRow("alist-new prefixed path")
        << Profile::AlistNew << QByteArray("ann") << QByteArray("annpw") << QByteArray("/dav/home/ann/notes.txt") << 200
        << QByteArray("ann's notes");
}

void TstAlistTestServer::webdav()
{
    QFETCH(Profile, profile);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    Peer peer(profile);
    // Basic credentials are sent only when the row names a user.
    const Reply reply = peer.get(target, user.isEmpty() ? httplib::Headers() : Peer::basic(user, password));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body, body);
    // Only a request without credentials gets the challenge.
    const QByteArray realm = profile == Profile::OpenList ? "Basic realm=\"openlist\"" : "Basic realm=\"alist\"";
    QCOMPARE(reply.header("WWW-Authenticate"), user.isEmpty() ? realm : QByteArray());
    if (status == 200)
        QCOMPARE(reply.header("Accept-Ranges"), "bytes");
}

void TstAlistTestServer::webdavHead()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    const Reply file = peer.send("HEAD", "/dav/files/big.bin", Peer::basic("admin", "adminpw"));
    QCOMPARE(file.status, 200);
    QCOMPARE(file.header("Content-Length"), "100000");
    const Reply folder = peer.send("HEAD", "/dav/files/docs", Peer::basic("admin", "adminpw"));
    QCOMPARE(folder.status, 200);
    // A folder answers HEAD with 200 and a length of 0.
    QCOMPARE(folder.header("Content-Length"), "0");
    if (profile == Profile::OpenList) {
        // The whole GET path runs.
        QCOMPARE(file.header("Accept-Ranges"), "bytes");
        QVERIFY(file.has("Etag"));
        QCOMPARE(folder.header("Content-Type"), "httpd/unix-directory");
    } else {
        // AList answers from the listing: the size and nothing else.
        QVERIFY(!file.has("Etag"));
        QVERIFY(!file.has("Accept-Ranges"));
        QVERIFY(!file.has("Last-Modified"));
        QVERIFY(!file.has("Content-Type"));
    }
    // An immediately called lambda builds the credentials plus a Range header in one expression.
    const Reply ranged = peer.get("/dav/files/big.bin", [] {
        httplib::Headers h = Peer::basic("admin", "adminpw");
        h.emplace("Range", "bytes=50000-");
        return h;
    }());
    QCOMPARE(ranged.status, 206);
    // From byte 50000 to the end: the last 50000 bytes of the pattern.
    QCOMPARE(ranged.body, pattern(100000).mid(50000));

    // OPTIONS passes as a guest and names the methods of the target.
    const Reply options = peer.send("OPTIONS", "/dav/files/big.bin");
    QCOMPARE(options.status, 200);
    QCOMPARE(options.header("DAV"), "1, 2");
    QVERIFY(options.header("Allow").contains("GET"));

    // PUT and DELETE need WebDAV manage (bit 9) and the write bits as well. OpenList's
    // default administrator (0x71FF) lacks bit 9; ann has it.
    const auto writer = profile == Profile::OpenList ? Peer::basic("ann", "annpw") : Peer::basic("admin", "adminpw");
    // ann's WebDAV root is her home, so the same folder name lands in ann/ for openlist and in
    // files/ elsewhere; %20 arrives as a space.
    const QByteArray davFolder = profile == Profile::OpenList ? "/dav/dav%20new" : "/dav/files/dav%20new";
    const QString local = profile == Profile::OpenList ? "ann/dav new" : "files/dav new";
    // The administrator's PUT: refused in openlist, created elsewhere.
    QCOMPARE(peer.send("PUT", "/dav/files/x.txt", Peer::basic("admin", "adminpw"), "x").status,
             profile == Profile::OpenList ? 403 : 201);
    const Reply put = peer.send("PUT", davFolder + "/x.txt", writer, "via dav");
    QCOMPARE(put.status, 201);
    QVERIFY(put.has("Etag"));
    QVERIFY(QFile::exists(peer.local(local + "/x.txt")));
    // The viewer's DELETE is refused, so the folder is still there for the next request.
    QCOMPARE(peer.send("DELETE", davFolder, Peer::basic("viewer", "viewerpw")).status, 403);
    // Deleting the folder removes it with x.txt inside and answers 204.
    QCOMPARE(peer.send("DELETE", davFolder, writer).status, 204);
    QVERIFY(!QFile::exists(peer.local(local)));
}

void TstAlistTestServer::redirectingStorage()
{
    qovtest::StorageOptions options;
    // With this option WebDAV GETs on /files are answered by a redirect to a second listener.
    options.redirectDav = true;
    Peer peer(Profile::Classic, options);
    const Reply redirect = peer.get("/dav/files/big.bin", Peer::basic("admin", "adminpw"));
    QCOMPARE(redirect.status, 302);
    const QUrl location(QString::fromUtf8(redirect.header("Location")));
    QCOMPARE(location.host(), "127.0.0.1");
    QVERIFY(location.port() != peer.server.port()); // another origin
    QCOMPARE(location.port(), QUrl(peer.server.redirectUrl()).port());

    // The client follows without credentials; the second listener serves ranges too.
    peer.server.clearRequests();
    httplib::Client cdn("127.0.0.1", location.port());
    cdn.set_url_encode(false);
    // Path and query of the Location header, sent as they are to the second listener.
    const QByteArray target = location.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    const Reply whole = peer.send("GET", target, {}, {}, &cdn);
    QCOMPARE(whole.status, 200);
    QCOMPARE(whole.body.size(), 100000);
    const Reply part = peer.send("GET", target, {{"Range", "bytes=0-3"}}, {}, &cdn);
    QCOMPARE(part.status, 206);
    QCOMPARE(part.body, pattern(4));
    const QList<qovtest::RecordedRequest> seen = peer.server.requests();
    QCOMPARE(seen.size(), 2);
    for (const qovtest::RecordedRequest &request : seen) {
        QCOMPARE(request.listener, "redirect");
        QVERIFY(!request.hasHeader("Authorization"));
    }
    // A tampered sign is refused there.
    QCOMPARE(peer.send("GET", "/d/files/big.bin?sign=x:0", {}, {}, &cdn).status, 403);

    // Like a cloud drive: /d/ redirects, raw_url points at the other origin.
    const QByteArray sign = QUrl::toPercentEncoding(expectedSign(peer.server.siteToken(), "/files/big.bin"));
    // Unsigned-origin downloads on /d/ redirect as well, and fs/get's raw_url names the second
    // listener's port.
    QCOMPARE(peer.get("/d/files/big.bin?sign=" + sign).status, 302);
    const QString rawUrl = peer.asAdmin("/api/fs/get", {{"path", "/files/big.bin"}}).data()["raw_url"].toString();
    QCOMPARE(QUrl(rawUrl).port(), location.port());
    // AList's HEAD is never redirected.
    QCOMPARE(peer.send("HEAD", "/dav/files/big.bin", Peer::basic("admin", "adminpw")).status, 200);
}

void TstAlistTestServer::thumbnails()
{
    qovtest::StorageOptions options;
    options.thumbnails = true;
    Peer peer(Profile::Classic, options);
    QHash<QString, QString> thumbs;
    for (const QJsonValue item : peer.asAdmin("/api/fs/list", {{"path", "/files"}}).data()["content"].toArray())
        thumbs.insert(item["name"].toString(), item["thumb"].toString());
    QCOMPARE(thumbs["big.bin"], QString());
    QCOMPARE(thumbs["视频.mp4"], QString()); // a folder
    // The thumbnail URL is the /d/ download with type=thumb and the file's sign.
    const QString expected = peer.server.url() + "/d/files/photo.jpg?type=thumb&sign="
                           + expectedSign(peer.server.siteToken(), "/files/photo.jpg");
    QCOMPARE(thumbs["photo.jpg"], expected);

    const Reply thumb = peer.get(QUrl(expected).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    QCOMPARE(thumb.status, 200);
    QCOMPARE(thumb.header("Content-Type"), "image/jpeg");
    const QImage image = QImage::fromData(thumb.body, "JPEG");
    // 400 × 300 scaled to 144 wide gives 144 × 108.
    QCOMPARE(image.width(), 144);
    QCOMPARE(image.height(), 108);
    // Other storages have no thumbnails.
    QCOMPARE(peer.asAdmin("/api/fs/list", {{"path", "/backup"}}).data()["content"][0]["thumb"].toString(), QString());
}

void TstAlistTestServer::largeSparseFile()
{
    Peer peer(Profile::Classic);
    // 5 GiB, 5368709120 bytes, well beyond 32 bits.
    const qint64 size = 5LL * 1024 * 1024 * 1024;
    QFile big(peer.local("backup/disk.iso"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // resize extends the file without writing its bytes; only the last four are written.
    QVERIFY(big.resize(size));
    big.seek(size - 4);
    big.write("TAIL");
    big.close();

    QCOMPARE(peer.asAdmin("/api/fs/get", {{"path", "/backup/disk.iso"}}).data()["size"].toInteger(), size);
    const Reply head = peer.send("HEAD", "/dav/backup/disk.iso", Peer::basic("admin", "adminpw"));
    QCOMPARE(head.header("Content-Length").toLongLong(), size);
    httplib::Headers headers = Peer::basic("admin", "adminpw");
    // From 5368709114 to the end: two zero bytes and then "TAIL".
    headers.emplace("Range", "bytes=" + std::to_string(size - 6) + "-");
    const Reply tail = peer.get("/dav/backup/disk.iso", headers);
    QCOMPARE(tail.status, 206);
    QCOMPARE(tail.body, QByteArray("\0\0TAIL", 6));
    QCOMPARE(tail.header("Content-Range"), "bytes " + QByteArray::number(size - 6) + '-' + QByteArray::number(size - 1)
                                               + '/' + QByteArray::number(size));
}

void TstAlistTestServer::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QByteArray>("range");
    // 0 means the client gave up with no full response.
    QTest::addColumn<int>("status"); // 0: the connection broke
    QTest::addColumn<QByteArray>("check"); // a header "Name: value", or a body prefix
    QTest::addColumn<int>("atLeastMs"); // the least time the answer takes (a delay injected)

    // An empty check is a body prefix that always matches, so only the status is tested.
    QTest::newRow("status") << Fault::status(503) << QByteArray() << 503 << QByteArray("") << 0;
    // The JSON error comes with HTTP 200, as the real API sends its errors.
    QTest::newRow("json error") << Fault::jsonError(500, "object not found") << QByteArray() << 200
                                << QByteArray(R"({"code":500,"message":"object not found")") << 0;
    QTest::newRow("html error") << Fault::htmlError(502) << QByteArray() << 502 << QByteArray("<html>") << 0;
    QTest::newRow("latency") << Fault::latency(400) << QByteArray() << 200 << QByteArray("aho") << 400;
    // The body is cut after 1000 bytes, short of the 100000 announced, so the client reports a
    // failure.
    QTest::newRow("cut body") << Fault::cutBody(1000) << QByteArray() << 0 << QByteArray("aho") << 0;
    // 1000 bytes, then a pause of at least 400 ms, then the rest; the check below times the gap
    // after the first bytes.
    QTest::newRow("stall then go on") << Fault::stall(1000, 400) << QByteArray() << 200 << QByteArray("aho") << 400;
    QTest::newRow("ignore range") << Fault::ignoreRange() << QByteArray("bytes=10-") << 200
                                  << QByteArray("Content-Length: 100000") << 0;
    // The answer claims a size of 123, so the range from 10 is refused against that size.
    QTest::newRow("wrong range size") << Fault::wrongRangeSize(123) << QByteArray("bytes=10-") << 416
                                      << QByteArray("Content-Range: bytes */123") << 0;
}

void TstAlistTestServer::bodyRates_data()
{
    // big.bin is 100,000 bytes; the caps only hold answers back, so only the least time is
    // checked (a loaded machine may take longer, never shorter).
    QTest::addColumn<qint64>("perConnection");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("atLeastMs");
    // 100000 bytes at 250000 bytes per second take 400 ms; 360 leaves a tenth for timer
    // coarseness.
    QTest::newRow("per connection") << qint64(250000) << qint64(0) << 1 << 360;
    // Each connection has its own cap, so three side by side still take about 400 ms.
    QTest::newRow("per connection, side by side") << qint64(250000) << qint64(0) << 3 << 360;
    // Three bodies, 300000 bytes, through a shared 500000 per second take 600 ms; 540 is nine
    // tenths.
    QTest::newRow("total, shared") << qint64(0) << qint64(500000) << 3 << 540;
    // Each connection alone could finish in 100 ms, but the shared total still holds all three to
    // about 600 ms.
    QTest::newRow("both: the total holds") << qint64(1000000) << qint64(500000) << 3 << 540;
}

void TstAlistTestServer::bodyRates()
{
    QFETCH(qint64, perConnection);
    QFETCH(qint64, total);
    QFETCH(int, connections);
    QFETCH(int, atLeastMs);
    Peer peer(Profile::Classic);
    peer.server.setBodyRates(perConnection, total);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    // One slot per thread, written only by its own thread and read after every join.
    std::vector<QByteArray> bodies(static_cast<size_t>(connections));
    for (int i = 0; i < connections; ++i) {
        threads.emplace_back([&peer, &bodies, i] {
            // Each thread has its own client, so the connections really run side by side.
            httplib::Client client("127.0.0.1", peer.server.port());
            auto result = client.Get("/dav/files/big.bin", Peer::basic("admin", "adminpw"));
            // A failed or non-200 request leaves the slot empty, which fails the comparison below.
            if (result && result->status == 200)
                bodies[size_t(i)] = QByteArray::fromStdString(result->body);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const qint64 tookMs = clock.elapsed();
    for (const QByteArray &body : bodies)
        QCOMPARE(body, pattern(100000));
    QVERIFY2(tookMs >= atLeastMs, qPrintable(QStringLiteral("%1 ms").arg(tookMs)));
}

void TstAlistTestServer::faults()
{
    QFETCH(Fault, fault);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, check);
    QFETCH(int, atLeastMs);
    Peer peer(Profile::Classic);
    // The regular expression is anchored, so only GETs of exactly this path get the fault; the
    // last check confirms readme.md is untouched.
    peer.server.addFault(fault.on("GET", "^/dav/files/big\\.bin$"));
    httplib::Headers headers = Peer::basic("admin", "adminpw");
    if (!range.isEmpty())
        headers.emplace("Range", range.toStdString());

    QByteArray received;
    qint64 firstBytesAtMs = -1; // when the first 1,000 bytes were in: a stall comes after them
    QElapsedTimer clock;
    clock.start();
    // The receiver keeps every byte that arrived, even when the response is later cut.
    auto result = peer.http->Get("/dav/files/big.bin", headers, [&](const char *data, size_t size) {
        received.append(data, qsizetype(size));
        if (firstBytesAtMs < 0 && received.size() >= 1000)
            firstBytesAtMs = clock.elapsed();
        return true;
    });
    const qint64 tookMs = clock.elapsed();
    QVERIFY2(tookMs >= atLeastMs, qPrintable(QStringLiteral("%1 ms").arg(tookMs)));
    // The stall comes after the first bytes. The client may see those bytes late on a loaded
    // machine (the sanitizer run shares two cores with another test), which shortens the gap it
    // measures: a quarter of slack still tells a stall after them from one before them (gap ~0).
    if (QByteArray(QTest::currentDataTag()).startsWith("stall"))
        QVERIFY2(tookMs - firstBytesAtMs >= atLeastMs * 3 / 4,
                 qPrintable(QStringLiteral("%1 ms after the first bytes").arg(tookMs - firstBytesAtMs)));
    if (status == 0) {
        QVERIFY(!result); // short of Content-Length
        // Exactly the first 1000 bytes arrived before the cut.
        QCOMPARE(received, pattern(1000));
    } else {
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (check.contains(": ")) {
            // A "Name: value" check is split at the colon and the value trimmed.
            const QList<QByteArray> header = check.split(':');
            QCOMPARE(QByteArray::fromStdString(result->get_header_value(header[0].toStdString())), header[1].trimmed());
        } else {
            QVERIFY2(received.startsWith(check), received.left(80).constData());
        }
        // Rows whose body starts with "aho" must also deliver the whole file unchanged.
        if (status == 200 && check == "aho")
            QCOMPARE(received, pattern(100000));
    }
    // Other paths are untouched.
    QCOMPARE(peer.get("/dav/files/docs/readme.md", Peer::basic("admin", "adminpw")).status, 200);
}

void TstAlistTestServer::faultCountsAndSeededChance()
{
    Peer peer(Profile::Classic);
    // times(2): the first two lists fail with 500 and the third passes.
    peer.server.addFault(Fault::status(500).on("POST", "/api/fs/list").times(2));
    QCOMPARE(peer.asAdmin("/api/fs/list", {{"path", "/"}}).status, 500);
    QCOMPARE(peer.asAdmin("/api/fs/list", {{"path", "/"}}).status, 500);
    QCOMPARE(peer.asAdmin("/api/fs/list", {{"path", "/"}}).code(), 200);

    // The same seed gives the same sequence of hits.
    auto sequence = [](Peer &p) {
        // Cleared before each run, so each run starts a fresh fault with seed 42.
        p.server.clearFaults();
        // An empty method matches any method.
        p.server.addFault(Fault::status(503).on({}, "^/ping$").probability(0.5, 42));
        QString hits;
        for (int i = 0; i < 24; ++i)
            hits += p.get("/ping").status == 503 ? 'x' : '.';
        return hits;
    };
    const QString first = sequence(peer);
    QCOMPARE(sequence(peer), first);
    QVERIFY(first.contains('x'));
    QVERIFY(first.contains('.'));
    peer.server.clearFaults();
    QCOMPARE(peer.get("/ping").body, "pong");

    // A chunked answer carries the same JSON, without a length.
    peer.server.addFault(Fault::chunked().on("POST", "/api/fs/get").times(1));
    const Reply chunked = peer.asAdmin("/api/fs/get", {{"path", "/files/big.bin"}});
    QCOMPARE(chunked.code(), 200);
    QCOMPARE(chunked.header("Transfer-Encoding"), QByteArray("chunked"));
    QVERIFY(chunked.header("Content-Length").isEmpty());
}

void TstAlistTestServer::stopEndsStalledAnswers()
{
    Peer peer(Profile::Classic);
    // 10 bytes, then a pause of 600 seconds.
    peer.server.addFault(Fault::stall(10, 600000).on("GET", "/dav/"));
    QByteArray received;
    // The client thread writes the count and QTRY reads it on the main thread, so it is atomic;
    // received is read only after the join.
    std::atomic<qsizetype> count = 0;
    std::thread client([&] {
        peer.http->Get("/dav/files/big.bin", Peer::basic("admin", "adminpw"), [&](const char *data, size_t size) {
            received.append(data, qsizetype(size));
            count = received.size();
            return true;
        });
    });
    // Waits until the stall has begun, with exactly 10 bytes in.
    QTRY_COMPARE(count.load(), 10);
    peer.server.stop(); // must not wait out the stall
    // Returns because stopping ends the stalled connection.
    client.join();
    QCOMPARE(received, pattern(10));
}

void TstAlistTestServer::requestLog()
{
    Peer peer(Profile::Classic);
    // Cleared so that the log holds just the two requests below.
    peer.server.clearRequests();
    peer.get("/dav/files/docs/a%20b%2Bc%25.txt?x=1&y=%20", Peer::basic("admin", "adminpw"));
    const QByteArray big = pattern(200000);
    peer.upload("%2Ffiles%2Fup.bin", big, peer.adminToken, {{"X-Trace", "t1"}});

    const QList<qovtest::RecordedRequest> seen = peer.server.requests();
    QCOMPARE(seen.size(), 2);
    const qovtest::RecordedRequest &get = seen[0];
    QCOMPARE(get.listener, "main");
    QCOMPARE(get.method, "GET");
    QCOMPARE(get.path, "/dav/files/docs/a%20b%2Bc%25.txt"); // as sent
    QCOMPARE(get.decodedPath, "/dav/files/docs/a b+c%.txt");
    // The query is recorded raw, with %20 left as it is.
    QCOMPARE(get.query, "x=1&y=%20");
    // Looked up in lower case, so header lookup ignores case.
    QVERIFY(get.header("authorization").startsWith("Basic "));
    QVERIFY(!get.hasHeader("REMOTE_ADDR"));

    const qovtest::RecordedRequest &put = seen[1];
    QCOMPARE(put.method, "PUT");
    QCOMPARE(put.header("File-Path"), "%2Ffiles%2Fup.bin");
    QCOMPARE(put.header("X-Trace"), "t1");
    QCOMPARE(put.bodySize, 200000);
    // Only the first 64 KiB (65536 bytes) of the body are kept, while bodySize counts all 200000.
    QCOMPARE(put.body, big.left(64 * 1024));
}

void TstAlistTestServer::unknownRoutes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("html");

    // Unknown GET and POST routes get the HTML page with 200, even for a known path with the wrong
    // method; PUT and DELETE get an empty 405.
    QTest::newRow("GET unknown api") << QByteArray("GET") << QByteArray("/api/nope") << 200 << true;
    QTest::newRow("POST to the PUT-only upload") << QByteArray("POST") << QByteArray("/api/fs/put") << 200 << true;
    QTest::newRow("GET on a POST-only route") << QByteArray("GET") << QByteArray("/api/fs/mkdir") << 200 << true;
    QTest::newRow("PUT unknown") << QByteArray("PUT") << QByteArray("/api/nope") << 405 << false;
    QTest::newRow("DELETE unknown") << QByteArray("DELETE") << QByteArray("/anything") << 405 << false;
}

void TstAlistTestServer::unknownRoutes()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(bool, html);
    Peer peer(Profile::Classic);
    const Reply reply =
        peer.send(method.toStdString(), target, {{"Authorization", peer.adminToken.toStdString()}}, "{}");
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body.contains("<!DOCTYPE html>"), html);
    if (!html)
        QVERIFY(reply.body.isEmpty());
}

void TstAlistTestServer::settingsStoragesAndPing()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    // Each profile reports its own version text.
    const QMap<Profile, QString> versions = {
        {Profile::Classic, "v3.45.0"}, {Profile::AlistNew, "v3.63.0"}, {Profile::OpenList, "v4.2.5"}};
    QCOMPARE(peer.get("/api/public/settings").data()["version"].toString(), versions[profile]);
    QCOMPARE(peer.get("/ping").body, "pong");

    const Reply storages =
        peer.send("GET", "/api/admin/storage/list", {{"Authorization", peer.adminToken.toStdString()}});
    const QJsonArray content = storages.data()["content"].toArray();
    QCOMPARE(storages.data()["total"].toInt(), 3);
    // Storages are listed in the order the Peer added them, so entry 2 is /home/ann.
    QCOMPARE(content[2]["mount_path"].toString(), "/home/ann");
    QCOMPARE(content[2]["status"].toString(), "work");
    // "addition" is JSON inside a string.
    const QJsonObject addition = QJsonDocument::fromJson(content[0]["addition"].toString().toUtf8()).object();
    // The addition names the local folder behind /files.
    QCOMPARE(addition["root_folder_path"].toString(), peer.local("files"));
}

void TstAlistTestServer::folderPasswords_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("passwordSub");
    QTest::addColumn<QString>("request"); // list, get or put
    QTest::addColumn<QString>("path"); // below ann's home
    QTest::addColumn<QString>("password"); // in the body, or the Password header of put
    QTest::addColumn<bool>("asAdmin");
    QTest::addColumn<bool>("allowed");

    for (Profile profile : profiles()) {
        for (bool sub : {false, true}) {
            const QString p = profileName(profile) + (sub ? " p_sub " : " ");
            const auto row = [&](const QString &name, const QString &request, const QString &path,
                                 const QString &password, bool allowed, bool asAdmin = false) {
                QTest::newRow(qPrintable(p + name))
                    << profile << sub << request << path << password << asAdmin << allowed;
            };
            // Paths are below ann's home; admin rows get the /home/ann prefix in the test.
            row("list, no password", "list", "/locked", "", false);
            row("list, wrong password", "list", "/locked", "4321", false);
            row("list, right password", "list", "/locked", "1234", true);
            // Without passwordSub a folder below is open; with it the password is asked.
            row("list a folder below", "list", "/locked/inner", "", !sub);
            row("list a folder below, right password", "list", "/locked/inner", "1234", true);
            row("list the folder above", "list", "/", "", true);
            row("get the folder", "get", "/locked", "", false);
            row("get a file inside", "get", "/locked/secret.txt", "", !sub);
            row("get a file inside, right password", "get", "/locked/secret.txt", "1234", true);
            // A wrong password still passes when only the locked folder itself is guarded.
            row("get a file further down, wrong password", "get", "/locked/inner/deep.txt", "12345", !sub);
            // The upload checks the target against the meta nearest its folder; OpenList no
            // longer asks.
            const bool putChecked = profile != Profile::OpenList && sub;
            row("put, no password", "put", "/locked/new.txt", "", !putChecked);
            row("put, wrong password", "put", "/locked/inner/new.txt", "x", !putChecked);
            row("put, right password", "put", "/locked/new.txt", "1234", true);
            // The administrator passes every lock without a password.
            row("admin lists", "list", "/locked", "", true, true);
            row("admin gets", "get", "/locked/inner/deep.txt", "", true, true);
            row("admin puts", "put", "/locked/new.txt", "", true, true);
        }
    }
}

void TstAlistTestServer::folderPasswords()
{
    QFETCH(Profile, profile);
    QFETCH(bool, passwordSub);
    QFETCH(QString, request);
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(bool, asAdmin);
    QFETCH(bool, allowed);
    Peer peer(profile);
    askForFolderPasswords(peer);
    addLockedFolder(peer, passwordSub);
    const QString token = asAdmin ? peer.adminToken : peer.annToken;
    // The administrator's base is "/", so the home prefix is added; ann's paths are relative to
    // her base.
    const QString target = asAdmin ? "/home/ann" + path : path;

    Reply reply;
    if (request == "put") {
        httplib::Headers headers;
        if (!password.isEmpty())
            headers.emplace("Password", password.toStdString());
        // The upload sends the folder password in a Password header only when the row has one.
        reply = peer.upload(encoded(target), "new", token, headers);
        // The new file must exist exactly when the upload was allowed; "ann" + path is the local
        // folder behind /home/ann.
        QCOMPARE(QFile::exists(peer.local("ann" + path)), allowed);
    } else {
        // list and get send the password in the body, "" when none.
        reply = peer.api("/api/fs/" + request.toLatin1(), {{"path", target}, {"password", password}}, token);
    }
    QCOMPARE(reply.status, 200);
    if (allowed) {
        QCOMPARE(reply.code(), 200);
        return;
    }
    QCOMPARE(reply.code(), 403);
    // Uploads are refused with "permission denied", list and get with the password message.
    QCOMPARE(reply.message(),
             request == "put" ? "permission denied" : "password is incorrect or you have no permission");
    QVERIFY(reply.data().isNull());
}

void TstAlistTestServer::readmeAndHeader_data()
{
    QTest::addColumn<bool>("readmeSub");
    QTest::addColumn<bool>("headerSub");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("readme");
    QTest::addColumn<bool>("header");

    // The meta is on /files; /files/电影 has a meta of its own, with a password only.
    for (const auto &[readmeSub, headerSub] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        const QString flags = readmeSub && headerSub ? "both sub flags: "
                            : readmeSub              ? "r_sub: "
                            : headerSub              ? "header_sub: "
                                                     : "no sub flags: ";
        const auto row = [&](const QString &name, const QString &request, const QString &path, bool readme,
                             bool header) {
            QTest::newRow(qPrintable(flags + name)) << readmeSub << headerSub << request << path << readme << header;
        };
        // The folder with the meta shows both, whatever the sub flags.
        row("list the folder", "list", "/files", true, true);
        row("get the folder", "get", "/files", true, true);
        // Below it, each of readme and header shows only when its own sub flag is set.
        row("list a folder below", "list", "/files/docs", readmeSub, headerSub);
        row("get a file below", "get", "/files/docs/readme.md", readmeSub, headerSub);
        row("list above", "list", "/", false, false);
        // Another storage lies outside /files and shows neither.
        row("list another storage", "list", "/backup", false, false);
        // Only the nearest meta counts: the nearer one has no readme or header.
        row("list below a nearer meta", "list", "/files/电影", false, false);
    }
}

void TstAlistTestServer::readmeAndHeader()
{
    QFETCH(bool, readmeSub);
    QFETCH(bool, headerSub);
    QFETCH(QString, request);
    QFETCH(QString, path);
    QFETCH(bool, readme);
    QFETCH(bool, header);
    Peer peer(Profile::Classic);
    qovtest::MetaSpec files;
    files.path = "/files";
    files.readme = "# Files\n\n- [docs](docs)\n";
    files.readmeSub = readmeSub;
    files.header = "<b>Files</b>";
    files.headerSub = headerSub;
    peer.server.setMeta(files);
    qovtest::MetaSpec films;
    films.path = "/files/电影";
    films.password = "film";
    // A meta with only a password, nearer to /files/电影 than the one on /files.
    peer.server.setMeta(films);

    // The admin passes the password of /files/电影 without giving it.
    const Reply reply = peer.asAdmin("/api/fs/" + request.toLatin1(), {{"path", path}});
    QCOMPARE(reply.code(), 200);
    // Either the exact readme and header of /files or "".
    QCOMPARE(reply.data()["readme"].toString(), readme ? files.readme : QString());
    QCOMPARE(reply.data()["header"].toString(), header ? files.header : QString());
}

void TstAlistTestServer::listingCache_data()
{
    // Each row makes one change below /files and says whether the cached /files listing must be
    // taken again.
    QTest::addColumn<QString>("change"); // made through the server after the first listing
    QTest::addColumn<bool>("dropsCache");

    QTest::newRow("nothing") << "" << false;
    QTest::newRow("get") << "get" << false;
    QTest::newRow("listing a folder below") << "list below" << false;
    QTest::newRow("refresh") << "refresh" << true;
    QTest::newRow("mkdir") << "mkdir" << true;
    QTest::newRow("rename") << "rename" << true;
    QTest::newRow("move") << "move" << true;
    QTest::newRow("copy") << "copy" << true;
    QTest::newRow("remove") << "remove" << true;
    QTest::newRow("upload") << "put" << true;
    QTest::newRow("WebDAV PUT") << "dav put" << true;
    QTest::newRow("WebDAV DELETE") << "dav delete" << true;
}

void TstAlistTestServer::listingCache()
{
    QFETCH(QString, change);
    QFETCH(bool, dropsCache);
    qovtest::StorageOptions cached;
    cached.listingCache = true;
    Peer peer(Profile::Classic, cached);
    // The first listing fills the cache for /files.
    const QStringList before = peer.names("/files", peer.adminToken);
    QVERIFY(before.contains("big.bin"));
    // Written behind the server's back, so only a fresh listing can show it.
    writeFile(peer.local("files/outside.txt"), "put there by another program");
    QCOMPARE(peer.names("/files", peer.adminToken), before);
    const QString viewer = peer.server.issueToken("viewer");
    QCOMPARE(peer.names("/files", viewer), before); // one cache for every user
    // A storage without the cache lists what is on disk.
    writeFile(peer.local("backup/outside.txt"), "x");
    QVERIFY(peer.names("/backup", peer.adminToken).contains("outside.txt"));

    const httplib::Headers dav = Peer::basic("admin", "adminpw");
    int code = 0;
    if (change == "get") {
        code = peer.asAdmin("/api/fs/get", {{"path", "/files/outside.txt"}}).code();
    } else if (change == "list below") {
        code = peer.asAdmin("/api/fs/list", {{"path", "/files/docs"}}).code();
    } else if (change == "refresh") {
        // Only someone allowed to refresh retakes the listing.
        const Reply refused = peer.api("/api/fs/list", {{"path", "/files"}, {"refresh", true}}, viewer);
        // The viewer's refresh is refused and the cached listing stays as it was.
        QCOMPARE(refused.message(), "Refresh without permission");
        QCOMPARE(peer.names("/files", peer.adminToken), before);
        code = peer.asAdmin("/api/fs/list", {{"path", "/files"}, {"refresh", true}}).code();
    } else if (change == "mkdir") {
        code = peer.asAdmin("/api/fs/mkdir", {{"path", "/files/docs/new"}}).code();
    } else if (change == "rename") {
        code = peer.asAdmin("/api/fs/rename", {{"path", "/files/docs/readme.md"}, {"name", "r.md"}}).code();
    } else if (change == "move" || change == "copy") {
        // Move and copy both take readme.md from docs to emptydir, inside the cached storage.
        code = peer.asAdmin(
                       "/api/fs/" + change.toLatin1(),
                       {{"src_dir", "/files/docs"}, {"dst_dir", "/files/emptydir"}, {"names", QJsonArray{"readme.md"}}})
                   .code();
    } else if (change == "remove") {
        code = peer.asAdmin("/api/fs/remove", {{"dir", "/files/docs"}, {"names", QJsonArray{"readme.md"}}}).code();
    } else if (change == "put") {
        code = peer.upload("/files/docs/up.txt", "up", peer.adminToken).code();
    } else if (change == "dav put") {
        code = peer.send("PUT", "/dav/files/docs/up.txt", dav, "up").status;
    } else if (change == "dav delete") {
        code = peer.send("DELETE", "/dav/files/docs/readme.md", dav).status;
    }
    if (!change.isEmpty())
        QVERIFY2(code == 200 || code == 201 || code == 204, qPrintable(QString::number(code)));

    // The changes are all made below /files; its own listing is dropped with the rest.
    const QStringList after = peer.names("/files", peer.adminToken);
    QCOMPARE(after.contains("outside.txt"), dropsCache);
    // Every change is below /files, so the only new top-level name is outside.txt: the count grows
    // by one or not at all.
    QCOMPARE(after.size(), before.size() + (dropsCache ? 1 : 0));
    if (dropsCache) {
        // The new listing is kept in turn.
        QVERIFY(QFile::remove(peer.local("files/outside.txt")));
        QVERIFY(peer.names("/files", peer.adminToken).contains("outside.txt"));
    }
}

void TstAlistTestServer::searchSetting()
{
    QFETCH(Profile, profile);
    Peer peer(profile);
    const QJsonObject body{{"parent", "/"}, {"keywords", "big"}, {"page", 1}, {"per_page", 10}};
    const auto setting = [&] {
        return peer.get("/api/public/settings").data()["search_index"].toString();
    };
    // Search is off until the setting is changed.
    QCOMPARE(setting(), "none");
    const Reply off = peer.asAdmin("/api/fs/search", body);
    QCOMPARE(off.status, 200);
    QCOMPARE(off.code(), 500);
    QCOMPARE(off.message(), "search not available");
    QVERIFY(off.data().isNull());
    // The sign-in comes first.
    QCOMPARE(peer.api("/api/fs/search", body, {}).code(), 401);

    // Turning the index on builds it from the storages, so big.bin is found at once.
    peer.server.setSearchIndex("database");
    QCOMPARE(setting(), "database");
    const Reply on = peer.asAdmin("/api/fs/search", body);
    QCOMPARE(on.code(), 200);
    QCOMPARE(foundPaths(on), QStringList{"/files/big.bin"});
    // A query string works too (the route takes any method).
    const Reply query = peer.send("GET", "/api/fs/search?Keywords=big&page=1&per_page=10",
                                  {{"Authorization", peer.adminToken.toStdString()}});
    QCOMPARE(foundPaths(query), QStringList{"/files/big.bin"});

    peer.server.setSearchIndex("none");
    QCOMPARE(peer.asAdmin("/api/fs/search", body).message(), "search not available");
}

void TstAlistTestServer::search_data()
{
    QTest::addColumn<Profile>("profile");
    // The matches column is what AList up to v3.45 and OpenList put in total.
    QTest::addColumn<QJsonObject>("body"); // page 1, per_page 100 unless given
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<int>("matches"); // the total of AList ≤ v3.45 and OpenList

    // In name order, by the bytes of the name.
    const QStringList inFiles{
        "/files/docs/a b+c%.txt", "/files/big.bin",   "/files/docs",           "/files/empty.bin",
        "/files/emptydir",        "/files/photo.jpg", "/files/docs/readme.md", "/files/电影/片段.mp4",
        "/files/电影/片段.srt",   "/files/电影",      "/files/视频.mp4"};
    for (Profile profile : profiles()) {
        const QString p = profileName(profile) + ' ';
        const auto row = [&](const QString &name, QJsonObject body, const QStringList &found, int matches) {
            if (!body.contains("page"))
                body.insert("page", 1);
            if (!body.contains("per_page"))
                body.insert("per_page", 100);
            QTest::newRow(qPrintable(p + name)) << profile << body << found << matches;
        };
        // No keywords match everything below /files: 11 items.
        row("everything below a folder", {{"parent", "/files"}}, inFiles, 11);
        // Mount folders are in the index, so /home/ann is found under /.
        row("the mount folders are indexed", {{"parent", "/"}, {"keywords", "ann"}}, {"/home/ann"}, 1);
        row("part of a name", {{"parent", "/"}, {"keywords", "片段"}}, {"/files/电影/片段.mp4", "/files/电影/片段.srt"},
            2);
        row("any case", {{"parent", "/"}, {"keywords", "PHOTO.JPG"}}, {"/files/photo.jpg"}, 1);
        // The keywords are split on spaces and every one must match.
        row("every keyword", {{"parent", "/"}, {"keywords", " 片段  srt "}}, {"/files/电影/片段.srt"}, 1);
        row("an underscore is any one character", {{"parent", "/"}, {"keywords", "photo_jpg"}}, {"/files/photo.jpg"},
            1);
        row("folders and files", {{"parent", "/"}, {"keywords", "mp4"}}, {"/files/电影/片段.mp4", "/files/视频.mp4"},
            2);
        // scope 1 keeps folders and 2 keeps files, as the row names say.
        row("folders only", {{"parent", "/"}, {"keywords", "mp4"}, {"scope", 1}}, {"/files/视频.mp4"}, 1);
        row("files only", {{"parent", "/"}, {"keywords", "mp4"}, {"scope", 2}}, {"/files/电影/片段.mp4"}, 1);
        row("below the parent only", {{"parent", "/files/电影"}, {"keywords", "mp4"}}, {"/files/电影/片段.mp4"}, 1);
        // "/fil" is not a whole folder name, so nothing under /files counts.
        row("a parent is a whole folder name", {{"parent", "/fil"}, {"keywords", "photo"}}, {}, 0);
        // Page 2 of 3 is items 3 to 5: empty.bin, emptydir and photo.jpg.
        row("second page", {{"parent", "/files"}, {"page", 2}, {"per_page", 3}}, inFiles.mid(3, 3), 11);
        // Page 4 starts at item 9, leaving 电影 and 视频.mp4.
        row("last page", {{"parent", "/files"}, {"page", 4}, {"per_page", 3}}, inFiles.mid(9), 11);
        // Page 5 starts at item 12, past the 11 items: an empty array, while total stays 11.
        row("past the end", {{"parent", "/files"}, {"page", 5}, {"per_page", 3}}, {}, 11);
    }
}

void TstAlistTestServer::search()
{
    QFETCH(Profile, profile);
    QFETCH(QJsonObject, body);
    QFETCH(QStringList, found);
    QFETCH(int, matches);
    Peer peer(profile);
    peer.server.setSearchIndex("database");
    const Reply reply = peer.asAdmin("/api/fs/search", body);
    QCOMPARE(reply.code(), 200);
    QCOMPARE(foundPaths(reply), found);
    QVERIFY(reply.data()["content"].isArray()); // [] when nothing is found, never null
    // AList ≥ v3.46 counts what it shows.
    QCOMPARE(reply.data()["total"].toInt(), profile == Profile::AlistNew ? found.size() : matches);

    // Items as the index holds them: a folder's type is 1 whatever its name says.
    const QHash<QString, int> types{{"/files/视频.mp4", 1},       {"/files/电影/片段.mp4", 2}, {"/files/photo.jpg", 5},
                                    {"/files/docs/readme.md", 4}, {"/files/big.bin", 0},       {"/home/ann", 1}};
    const QJsonArray content = reply.data()["content"].toArray();
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QJsonObject item = content.at(i).toObject();
        // keys() is sorted, so this checks each result has exactly these five fields.
        QCOMPARE(item.keys(), (QStringList{"is_dir", "name", "parent", "size", "type"}));
        const QString path = found.at(i);
        if (types.contains(path))
            QCOMPARE(item["type"].toInt(), types[path]);
        // Only /files results are checked against disk; /home/ann lies in another local folder.
        if (!path.startsWith("/files/"))
            continue;
        const QFileInfo local(peer.local(path.mid(1)));
        QCOMPARE(item["is_dir"].toBool(), local.isDir());
        QCOMPARE(item["size"].toInteger(), local.isDir() ? 0 : local.size());
    }
}

void TstAlistTestServer::searchRequestChecks_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("message");

    for (Profile profile : profiles()) {
        const QString p = profileName(profile) + ' ';
        // A missing page counts as 0 and is refused the same way.
        QTest::newRow(qPrintable(p + "no page"))
            << profile << QJsonObject{{"parent", "/"}, {"per_page", 10}} << "page can't < 1";
        QTest::newRow(qPrintable(p + "page 0"))
            << profile << QJsonObject{{"parent", "/"}, {"page", 0}, {"per_page", 10}} << "page can't < 1";
        QTest::newRow(qPrintable(p + "no per_page"))
            << profile << QJsonObject{{"parent", "/"}, {"page", 1}} << "per_page can't < 1";
        QTest::newRow(qPrintable(p + "negative per_page"))
            << profile << QJsonObject{{"parent", "/"}, {"page", 1}, {"per_page", -1}} << "per_page can't < 1";
        QTest::newRow(qPrintable(p + "climbing out"))
            << profile << QJsonObject{{"parent", "/../x"}, {"page", 1}, {"per_page", 10}}
            << (profile == Profile::OpenList ? "using relative path is not allowed"
                                             : "access using relative path is not allowed");
    }
}

void TstAlistTestServer::searchRequestChecks()
{
    QFETCH(Profile, profile);
    QFETCH(QJsonObject, body);
    QFETCH(QString, message);
    Peer peer(profile);
    peer.server.setSearchIndex("database");
    const Reply reply = peer.asAdmin("/api/fs/search", body);
    QCOMPARE(reply.code(), 400);
    QCOMPARE(reply.message(), message);
}

void TstAlistTestServer::searchIndexGoesStale()
{
    Peer peer(Profile::Classic);
    peer.server.setSearchIndex("database");
    const auto found = [&](const QString &keywords) {
        return foundPaths(
            peer.asAdmin("/api/fs/search", {{"parent", "/"}, {"keywords", keywords}, {"page", 1}, {"per_page", 100}}));
    };
    // Changes through the server leave the index as it is, as changes on disk do.
    QCOMPARE(peer.asAdmin("/api/fs/remove", {{"dir", "/files"}, {"names", QJsonArray{"photo.jpg"}}}).code(), 200);
    QCOMPARE(peer.upload("/files/photo2.jpg", "p", peer.adminToken).code(), 200);
    writeFile(peer.local("backup/photo3.jpg"), "p");
    // The deleted photo.jpg is still found, while the new photo2.jpg and photo3.jpg are not.
    QCOMPARE(found("photo"), QStringList{"/files/photo.jpg"});

    peer.server.rebuildSearchIndex();
    // After the rebuild, photo2.jpg and photo3.jpg are found in name order and photo.jpg is gone.
    QCOMPARE(found("photo"), (QStringList{"/files/photo2.jpg", "/backup/photo3.jpg"}));
    // Turning the setting on again reads the storages too.
    QVERIFY(QFile::remove(peer.local("backup/photo3.jpg")));
    peer.server.setSearchIndex("database");
    QCOMPARE(found("photo"), QStringList{"/files/photo2.jpg"});
}

void TstAlistTestServer::searchFilteredByBasePathAndPassword_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("passwordSub");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<int>("total"); // AList ≤ v3.45 and OpenList count before the filter

    // Under /home/ann, in name order: deep.txt, inner, locked, notes.txt, secret.txt.
    const QString home = "/home/ann";
    const QStringList all{home + "/locked/inner/deep.txt", home + "/locked/inner", home + "/locked",
                          home + "/notes.txt", home + "/locked/secret.txt"};
    const QStringList unlocked{home + "/locked", home + "/notes.txt"};
    for (Profile profile : profiles()) {
        const QString p = profileName(profile) + ' ';
        // alist-new counts what it shows, so its total is the size of found; the others count
        // before the filter.
        const bool countsShown = profile == Profile::AlistNew;
        const auto row = [&](const QString &name, bool sub, const QString &user, const QString &password, int perPage,
                             const QStringList &found, int total) {
            QTest::newRow(qPrintable(p + name))
                << profile << sub << user << password << perPage << found << (countsShown ? found.size() : total);
        };
        // The locked folder itself is found: the meta nearest its parent has no password.
        row("no password", true, "ann", "", 100, unlocked, 5);
        row("wrong password", true, "ann", "123", 100, unlocked, 5);
        row("right password", true, "ann", "1234", 100, all, 5);
        // Without passwordSub only locked itself asks, so everything is found.
        row("no p_sub", false, "ann", "", 100, all, 5);
        // The administrator passes the lock and sees all five.
        row("admin", true, "admin", "", 100, all, 5);
        // Page 1 holds deep.txt and inner, both dropped; AList ≥ v3.46 reads on to page 2.
        row("a page of refused results", true, "ann", "", 2, countsShown ? unlocked : QStringList{}, 5);
    }
}

void TstAlistTestServer::searchFilteredByBasePathAndPassword()
{
    QFETCH(Profile, profile);
    QFETCH(bool, passwordSub);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, perPage);
    QFETCH(QStringList, found);
    QFETCH(int, total);
    Peer peer(profile);
    askForFolderPasswords(peer);
    addLockedFolder(peer, passwordSub);
    peer.server.setSearchIndex("database");
    // ann's "/" is her home; the results name server-absolute parents all the same.
    const QJsonObject body{{"parent", user == "admin" ? "/home/ann" : "/"},
                           {"keywords", ""},
                           {"page", 1},
                           {"per_page", perPage},
                           {"password", password}};
    const Reply reply = peer.api("/api/fs/search", body, peer.server.issueToken(user));
    QCOMPARE(reply.code(), 200);
    QCOMPARE(foundPaths(reply), found);
    QCOMPARE(reply.data()["total"].toInt(), total);
}

void TstAlistTestServer::demoSeed()
{
    QTemporaryDir root;
    // A marker file shows that the folder was seeded.
    AlistTestServer::seedDemo(root.path());
    QVERIFY(QFile::exists(root.filePath(".alist-test-server-demo")));
    const QDateTime seeded = QFileInfo(root.filePath("相册/头像.jpg")).lastModified();
    // The second call finds the marker and rewrites nothing, so the photo's time is unchanged.
    AlistTestServer::seedDemo(root.path()); // seeds once
    QCOMPARE(QFileInfo(root.filePath("相册/头像.jpg")).lastModified(), seeded);

    AlistTestServer server;
    server.addDemoUsersAndStorages(root.path());
    QVERIFY(server.start());
    httplib::Client http("127.0.0.1", server.port());
    http.set_url_encode(false);
    auto call = [&](const QByteArray &endpoint, const QJsonObject &body, const QString &token) {
        auto result = http.Post(endpoint.toStdString(), {{"Authorization", token.toStdString()}},
                                QJsonDocument(body).toJson().toStdString(), "application/json");
        return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
    };
    auto data = [&](const QByteArray &endpoint, const QJsonObject &body, const QString &token) {
        return call(endpoint, body, token).value("data");
    };
    // The demo users sign in with their own passwords, not those of Peer.
    const QString admin =
        data("/api/auth/login", {{"username", "admin"}, {"password", "admin123"}}, {})["token"].toString();
    const QString ann = data("/api/auth/login", {{"username", "ann"}, {"password", "ann123"}}, {})["token"].toString();
    QVERIFY(!admin.isEmpty());
    QVERIFY(!ann.isEmpty());

    QStringList storages;
    for (const QJsonValue item : data("/api/fs/list", {{"path", "/"}}, admin)["content"].toArray())
        storages.append(item["name"].toString());
    // The root shows the demo's storages and virtual folders in name order.
    QCOMPARE(storages, (QStringList{"Windows备份", "home", "mirrors", "上课课程资源包", "影视库", "相册"}));
    QCOMPARE(data("/api/fs/list", {{"path", "/"}}, ann)["content"][0]["name"].toString(), "ann的笔记.txt");
    // 250 files with per_page 100: total 250 and the first 100 shown.
    const QJsonValue paging =
        data("/api/fs/list", {{"path", "/上课课程资源包/习题集 250题"}, {"per_page", 100}}, admin);
    QCOMPARE(paging["total"].toInt(), 250);
    QCOMPARE(paging["content"].toArray().size(), 100);
    QVERIFY(data("/api/fs/list", {{"path", "/上课课程资源包/空文件夹"}}, admin)["content"].isNull());
    // Eight folder levels deep; the listing must still succeed.
    const QString deep = "/上课课程资源包/第1层/第2层/第3层/第4层/第5层/第6层/第7层/第8层";
    QCOMPARE(call("/api/fs/list", {{"path", deep}}, admin)["code"].toInt(), 200);
    const QJsonValue iso = data("/api/fs/get", {{"path", "/Windows备份/系统镜像 2024.iso"}}, admin);
    // The image is reported at 4 GiB, 4294967296 bytes.
    QCOMPARE(iso["size"].toInteger(), 4LL * 1024 * 1024 * 1024);
    const QJsonValue pictures = data("/api/fs/list", {{"path", "/相册/旅行"}}, admin);
    QVERIFY(!pictures["content"][0]["thumb"].toString().isEmpty());
    // The big folder: 10,000 entries, a picture with a thumbnail every 200.
    const QJsonValue big = data("/api/fs/list", {{"path", "/相册/一万个文件"}, {"per_page", 500}, {"page", 20}}, admin);
    QCOMPARE(big["total"].toInt(), 10000);
    int thumbs = 0;
    for (const QJsonValue item : big["content"].toArray())
        thumbs += !item["thumb"].toString().isEmpty();
    QCOMPARE(big["content"].toArray().size(), 500);
    QCOMPARE(thumbs, 2);

    // ann is asked for the password of 私密 and of the folders below; the administrator is not.
    QCOMPARE(call("/api/fs/list", {{"path", "/私密"}}, ann)["code"].toInt(), 403);
    QCOMPARE(call("/api/fs/list", {{"path", "/私密/合同"}}, ann)["code"].toInt(), 403);
    // The administrator reaches the same folder through its full path without a password.
    QCOMPARE(call("/api/fs/list", {{"path", "/home/ann/私密"}}, admin)["code"].toInt(), 200);
    const QJsonValue locked = data("/api/fs/list", {{"path", "/私密"}, {"password", "1234"}}, ann);
    // With the password ann sees the three entries, at least one with a thumbnail.
    QCOMPARE(locked["total"].toInt(), 3);
    bool lockedThumb = false;
    for (const QJsonValue item : locked["content"].toArray())
        lockedThumb = lockedThumb || !item["thumb"].toString().isEmpty();
    QVERIFY(lockedThumb);
    // ann's home carries a markdown readme and a header, for her and the administrator alike.
    const QJsonValue home = data("/api/fs/list", {{"path", "/"}}, ann);
    const QString readme = home["readme"].toString();
    // The readme must hold a heading, a list, a link, inline code and a table.
    for (const char *piece : {"# ", "\n- ", "](https://", "`", "| --- |"})
        QVERIFY2(readme.contains(QLatin1String(piece)), piece);
    QVERIFY(!home["header"].toString().isEmpty());
    QCOMPARE(data("/api/fs/list", {{"path", "/home/ann"}}, admin)["readme"].toString(), readme);
    // A folder of ann's without its own readme shows none.
    QCOMPARE(data("/api/fs/list", {{"path", "/共享文档"}}, ann)["readme"].toString(), QString());
    // Search is on; ann finds her diary only with the password.
    auto settings = http.Get("/api/public/settings");
    QVERIFY(settings);
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(settings->body))["data"]["search_index"].toString(),
             "database");
    const auto diary = [&](const QString &password) {
        return data("/api/fs/search",
                    {{"parent", "/"}, {"keywords", "日记"}, {"page", 1}, {"per_page", 10}, {"password", password}},
                    ann)["content"]
            .toArray();
    };
    // Without the password the diary inside 私密 is filtered out of the results.
    QVERIFY(diary("").isEmpty());
    const QJsonArray found = diary("1234");
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0)["parent"].toString(), "/home/ann/私密");

    // ann has a second storage at /云盘 (its folder is not mounted at the root as well), copies
    // between her storages as a task, and may add offline downloads.
    QStringList annNames;
    for (const QJsonValue item : data("/api/fs/list", {{"path", "/"}}, ann)["content"].toArray())
        annNames.append(item["name"].toString());
    QVERIFY2(annNames.contains("云盘"), qPrintable(annNames.join(',')));
    QCOMPARE(data("/api/fs/list", {{"path", "/云盘"}}, ann)["total"].toInt(), 2);
    const QJsonValue copied = data(
        "/api/fs/copy", {{"src_dir", "/云盘"}, {"dst_dir", "/共享文档"}, {"names", QJsonArray{"旅行计划.txt"}}}, ann);
    // The task name gives the source storage and the target, with paths split at the mount.
    QCOMPARE(copied["tasks"][0]["name"].toString(), "copy [/home/ann/云盘](/旅行计划.txt) to [/home](/ann/共享文档)");
    QTRY_VERIFY(QFile::exists(root.filePath("home/ann/共享文档/旅行计划.txt")));
    const auto me = http.Get("/api/me", {{"Authorization", ann.toStdString()}});
    QVERIFY(me);
    QVERIFY(QJsonDocument::fromJson(QByteArray::fromStdString(me->body))["data"]["permission"].toInt() & 4);

    QDir(root.filePath("相册/一万个文件")).removeRecursively(); // older seeds get it too
    QDir(root.filePath("home/ann/私密")).removeRecursively();
    // Seeding again restores the removed folders even though the marker is still there.
    AlistTestServer::seedDemo(root.path());
    QCOMPARE(QDir(root.filePath("相册/一万个文件")).entryList(QDir::Files).size(), 10000);
    QVERIFY(QFile::exists(root.filePath("home/ann/私密/合同/租房合同.pdf")));
    const QImage large(root.filePath("相册/旅行/雪山全景.jpg"));
    // The large demo photo is 4000 × 3000.
    QCOMPARE(large.size(), QSize(4000, 3000));
    // The videos are made only when ffmpeg is on the PATH, so their checks are skipped otherwise.
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        QSKIP("ffmpeg is missing: the demo has no videos");
    QVERIFY(QFileInfo(root.filePath("影视库/宣传片.mp4")).size() > 10000);
    QVERIFY(QFile::exists(root.filePath("影视库/电影/星际穿越.mkv")));
}

QTEST_MAIN(TstAlistTestServer)
#include "tst_alist_test_server.moc"
