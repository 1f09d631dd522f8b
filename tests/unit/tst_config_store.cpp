/*
 * Tests the saved login file and the list of saved servers. It covers round trips, passwords
 * written only in protected form, owner-only permissions, older plain-text passwords, and damaged
 * files, missing fields, another user's key and damaged key files. Each test gets its own APPDATA
 * folder, where the protection key lives, and its own config path, so keys and files never carry
 * over between tests. Server-list steps are given as short text rows, and the resulting list is
 * written back in the same form to compare.
 */
#include "storage/config_store.h"
#include "storage/saved_servers.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QCoro::waitFor never returns for a task that fails before its first suspension.
QCoro::Task<bool> saveFails(ConfigStore store)
{
    // The store is taken by value so the coroutine frame holds its own copy while it runs; the
    // task returns true only if save threw.
    const ServerConfig config{"a", "b", "c"};
    try {
        co_await store.save(config);
    } catch (const std::exception &) {
        co_return true;
    }
    co_return false;
}

} // namespace

class TstConfigStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_file;

    void writeRaw(const QByteArray &bytes)
    {
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QJsonObject readRaw()
    {
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    static bool isPrivate(const QString &path)
    {
        // A file counts as private when the owner can read it and no group or other bit is set;
        // the owner's write bit is not checked.
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                          | QFile::WriteOther | QFile::ExeOther;
        const auto permissions = QFile::permissions(path);
        return permissions.testFlag(QFile::ReadOwner) && !(permissions & others);
    }
    // A new ConfigStore is made for every load, so each read goes to the file on disk.
    std::optional<ServerConfig> load() { return QCoro::waitFor(ConfigStore(m_file).load()); }

private slots:
    void init()
    {
        // The protection key lives under APPDATA; a fresh folder per test means a fresh key.
        QVERIFY(m_dir.isValid());
        const QString appData = m_dir.filePath(QStringLiteral("appdata-%1").arg(QTest::currentTestFunction()));
        qputenv("APPDATA", appData.toUtf8());
        // The config file sits in a folder named after the test function, which does not exist
        // yet; tests that write raw content create that folder first.
        m_file = m_dir.filePath(QStringLiteral("home/%1/.qov_client_config.json").arg(QTest::currentTestFunction()));
    }

    void savedLoginRoundTripsWithoutPlainPassword()
    {
        const ServerConfig config{"http://127.0.0.1:5244", "ann", "s3cret 密码"};
        QCoro::waitFor(ConfigStore(m_file).save(config));

        QCOMPARE(load(), config);
        const QJsonObject raw = readRaw();
        QCOMPARE(raw.value("baseUrl").toString(), config.baseUrl);
        QCOMPARE(raw.value("username").toString(), config.username);
        QVERIFY(!raw.value("password").toString().isEmpty());
        // The stored password must be non-empty and must not contain its plain form.
        QVERIFY(!raw.value("password").toString().contains("s3cret"));

        // The plain password contains a space, so a file without any space also shows that the
        // plain text was never written.
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(' ')); // compact JSON
        QVERIFY(isPrivate(m_file));

        // A second save replaces the file and keeps it private.
        QCoro::waitFor(ConfigStore(m_file).save(ServerConfig{"http://h", "bob", ""}));
        QCOMPARE(load(), (ServerConfig{"http://h", "bob", ""}));
        QVERIFY(isPrivate(m_file));
    }

    void plainTextPasswordIsStillRead()
    {
        QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
        // Written by hand with the password in plain text; load must return it unchanged.
        writeRaw("{\"baseUrl\":\"http://nas\",\"username\":\"ann\",\"password\":\"plain\"}");
        QCOMPARE(load(), (ServerConfig{"http://nas", "ann", "plain"}));

        // ...and is protected at the next save.
        QCoro::waitFor(ConfigStore(m_file).save(*load()));
        // The loaded config is saved again as it is, so only the password's stored form changes,
        // and it still reads back as "plain".
        QVERIFY(readRaw().value("password").toString() != QStringLiteral("plain"));
        QCOMPARE(load()->password, QStringLiteral("plain"));
    }

    void unreadableFilesGiveNone_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Each row must give nullopt rather than a partial config: a top-level list, text that is
        // not JSON, an empty file, a username of the wrong type, and two passwords marked as
        // protected that cannot be opened.
        QTest::newRow("a list") << QByteArray("[{\"baseUrl\":\"http://nas\"}]");
        QTest::newRow("not JSON") << QByteArray("baseUrl=http://nas");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("number as user") << QByteArray("{\"baseUrl\":\"http://nas\",\"username\":7}");
        QTest::newRow("damaged protected value") << QByteArray("{\"baseUrl\":\"x\",\"password\":\"qovsec1:%%%\"}");
        QTest::newRow("protected value too short") << QByteArray("{\"baseUrl\":\"x\",\"password\":\"qovsec1:AAAA\"}");
    }
    void unreadableFilesGiveNone()
    {
        QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
        QFETCH(QByteArray, content);
        writeRaw(content);
        QCOMPARE(load(), std::nullopt);
    }

    void missingPiecesGiveNoneOrEmpty()
    {
        QCOMPARE(load(), std::nullopt); // no file at all

        QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
        // A file with no password field still gives a config, with an empty password.
        writeRaw("{\"baseUrl\":\"http://nas\",\"username\":\"ann\"}");
        QCOMPARE(load(), (ServerConfig{"http://nas", "ann", ""}));
    }

    void passwordNeedsTheSameKey()
    {
        QCoro::waitFor(ConfigStore(m_file).save(ServerConfig{"http://nas", "ann", "pw"}));
        QVERIFY(load().has_value());

        // Another user's (or a lost) key cannot open it: no saved login, no crash.
        qputenv("APPDATA", m_dir.filePath("other-user").toUtf8());
        QCOMPARE(load(), std::nullopt);
        // Saving another file under the new APPDATA creates that user's key, which still cannot
        // open the first file; the new key is 32 bytes and owner-only.
        QCoro::waitFor(ConfigStore(m_file + ".other").save(ServerConfig{"http://nas", "x", "y"}));
        QCOMPARE(load(), std::nullopt);

        const QString keyFile = m_dir.filePath("other-user/qov-client/secret.key");
        QCOMPARE(QFileInfo(keyFile).size(), 32);
        QVERIFY(isPrivate(keyFile));
    }

    void clearDeletesAndNeverFails()
    {
        QCoro::waitFor(ConfigStore(m_file).save(ServerConfig{"http://nas", "ann", "pw"}));
        // clear removes the file, and the second clear, on a file that no longer exists, must also
        // finish without throwing.
        QCoro::waitFor(ConfigStore(m_file).clear());
        QVERIFY(!QFile::exists(m_file));
        QCoro::waitFor(ConfigStore(m_file).clear());
    }

    void saveReportsWriteErrors()
    {
        // The parent "folder" is a file, so the folder cannot be made.
        QVERIFY(QDir().mkpath(m_dir.path()));
        QFile blocker(m_dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ConfigStore store(m_dir.filePath("blocker/.qov_client_config.json"));
        // No folder can be made under "blocker", a plain file, so save must throw, and saveFails
        // turns that into true.
        QVERIFY(QCoro::waitFor(saveFails(store)));
    }

    // The servers signed in to before: each step is a login (remember) or a removal (forget),
    // and the list after it is written as "user@address[*]" newest first, * where the password
    // is kept.
    void serverListSteps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after");
        QTest::newRow("a first login, password kept") << QStringList{"+admin@http://nas"} << "admin@http://nas*";
        QTest::newRow("a login without keeping it") << QStringList{"-ann@http://nas"} << "ann@http://nas";
        QTest::newRow("newest first") << QStringList{"+admin@http://nas", "+ann@http://nas", "+ann@https://cloud"}
                                      << "ann@https://cloud* ann@http://nas* admin@http://nas*";
        QTest::newRow("signing in again moves it to the top, once")
            << QStringList{"+admin@http://nas", "+ann@http://nas", "+admin@http://nas"}
            << "admin@http://nas* ann@http://nas*";
        QTest::newRow("the address's case does not make another account")
            << QStringList{"+admin@http://NAS", "+ann@http://nas", "+admin@http://nas"}
            << "admin@http://nas* ann@http://nas*";
        QTest::newRow("the user's case does")
            << QStringList{"+Ann@http://nas", "+ann@http://nas"} << "ann@http://nas* Ann@http://nas*";
        QTest::newRow("signing in without keeping it lets the kept password go")
            << QStringList{"+ann@http://nas", "-ann@http://nas"} << "ann@http://nas";
        QTest::newRow("removed") << QStringList{"+admin@http://nas", "+ann@http://nas", "x admin@http://nas"}
                                 << "ann@http://nas*";
        QTest::newRow("removing one not there changes nothing")
            << QStringList{"+ann@http://nas", "x bob@http://nas"} << "ann@http://nas*";
        QStringList many;
        // kLimit + 3 logins, u0 to u(kLimit+2), leave only the newest kLimit, from u(kLimit+2)
        // down to u3, so u0, u1 and u2 are dropped.
        for (int i = 0; i < SavedServers::kLimit + 3; ++i)
            many << QStringLiteral("+u%1@http://nas").arg(i);
        QStringList kept;
        for (int i = SavedServers::kLimit + 2; i >= 3; --i)
            kept << QStringLiteral("u%1@http://nas*").arg(i);
        QTest::newRow("the oldest go past the limit") << many << kept.join(u' ');
    }
    void serverListSteps()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        // A step "+user@address" remembers the account with its password kept, "-user@address"
        // remembers it without the password, and "x user@address" forgets it. The text is split at
        // the first '@', and the password is "pw-" plus the user name.
        const auto account = [](QString text) {
            const qsizetype at = text.indexOf(u'@');
            return ServerConfig{text.mid(at + 1), text.left(at), QStringLiteral("pw-") + text.left(at)};
        };
        QList<ServerConfig> list;
        for (const QString &step : steps) {
            if (step.startsWith(u'x'))
                list = SavedServers::forget(list, account(step.mid(2)));
            else
                list = SavedServers::remember(list, account(step.mid(1)), step.startsWith(u'+'));
        }
        QStringList written;
        for (const ServerConfig &server : list) {
            // Each entry must carry either no password or exactly its own, so a kept password
            // never moves to another account.
            QCOMPARE(server.password.isEmpty() ? QString() : QStringLiteral("pw-") + server.username, server.password);
            written << server.username + u'@' + server.baseUrl + (server.password.isEmpty() ? "" : "*");
        }
        QCOMPARE(written.join(u' '), after);

        // Saved and read back: the same list, no password in the clear, readable by the user alone.
        const SavedServers file(m_file);
        file.save(list);
        QCOMPARE(file.load(), list);
        QFile raw(file.path());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // No "pw-" text may appear anywhere in the file, so kept passwords are stored only in
        // protected form.
        QVERIFY(!raw.readAll().contains("pw-"));
        QVERIFY(isPrivate(file.path()));
    }

    void serverListSurvivesDamage()
    {
        const SavedServers file(m_file);
        // The list lives beside the config file, in the same folder under its own name.
        QCOMPARE(file.path(), QFileInfo(m_file).absoluteDir().filePath(".qov_client_servers.json"));
        QVERIFY(file.load().isEmpty()); // none yet
        file.save({ServerConfig{"http://nas", "ann", "pw"}, ServerConfig{"http://nas", "admin", ""}});

        // A password sealed with another user's key keeps its entry, without the password.
        qputenv("APPDATA", m_dir.filePath("another-user").toUtf8());
        QCOMPARE(file.load(), (QList<ServerConfig>{{"http://nas", "ann", ""}, {"http://nas", "admin", ""}}));

        // A damaged entry is left out, the others stay; a damaged file is an empty list.
        QFile raw(file.path());
        QVERIFY(raw.open(QIODevice::WriteOnly | QIODevice::Truncate));
        raw.write(
            "{\"servers\":[{\"baseUrl\":7},{\"baseUrl\":\"http://b\",\"username\":\"bo\"},{\"username\":\"x\"}]}");
        raw.close();
        // Entries whose baseUrl is a number or missing are dropped, while the entry with a baseUrl
        // and username but no password is kept with an empty password.
        QCOMPARE(file.load(), (QList<ServerConfig>{{"http://b", "bo", ""}}));
        QVERIFY(raw.open(QIODevice::WriteOnly | QIODevice::Truncate));
        raw.write("{not json");
        raw.close();
        QVERIFY(file.load().isEmpty());
    }

    void damagedKeyIsReplacedAtTheNextSave_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("empty (a crash right after creating it)") << QByteArray();
        QTest::newRow("short (a crash while writing)") << QByteArray("12345");
        QTest::newRow("too long") << QByteArray(40, 'k');
    }
    void damagedKeyIsReplacedAtTheNextSave()
    {
        QFETCH(QByteArray, damaged);
        // The key file is APPDATA/qov-client/secret.key, the same place checked in
        // passwordNeedsTheSameKey. A key of 0, 5 or 40 bytes is not the 32 bytes a good key has,
        // so the save replaces it.
        const QString keyDir = qEnvironmentVariable("APPDATA") + "/qov-client";
        const QString keyFile = keyDir + "/secret.key";
        QVERIFY(QDir().mkpath(keyDir));
        QFile key(keyFile);
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write(damaged);
        key.close();

        const ServerConfig config{"http://nas", "ann", "pw"};
        QCoro::waitFor(ConfigStore(m_file).save(config));
        QCOMPARE(load(), config);
        QCOMPARE(QFileInfo(keyFile).size(), 32);
        QVERIFY(isPrivate(keyFile));
        // Written beside and renamed into place: nothing else is left in the folder.
        QCOMPARE(QDir(keyDir).entryList(QDir::Files | QDir::Hidden), QStringList{"secret.key"});

        // A good key stays: the next save uses it and the login still reads. Read afresh each
        // time: a key saved anew is a new file, which a handle opened before would not see.
        const auto keyBytes = [&keyFile] {
            QFile file(keyFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray first = keyBytes();
        QCOMPARE(first.size(), 32);
        QCoro::waitFor(ConfigStore(m_file).save(config));
        // An unchanged key file shows that a valid key is reused rather than made anew at each
        // save.
        QCOMPARE(keyBytes(), first);
        QCOMPARE(load(), config);
    }

    void defaultPathFollowsTheEnvironment()
    {
        // The lookup tries HOME first, then USERPROFILE, then the current directory. Both
        // variables are set back at the end, and USERPROFILE only if it had a value.
        const QByteArray home = qgetenv("HOME");
        const QByteArray profile = qgetenv("USERPROFILE");
        const QString sep = QDir::separator();

        qputenv("HOME", "/home/ann");
        qputenv("USERPROFILE", "/profiles/ann");
        QCOMPARE(ConfigStore::defaultPath(), "/home/ann" + sep + ".qov_client_config.json");
        qunsetenv("HOME");
        QCOMPARE(ConfigStore::defaultPath(), "/profiles/ann" + sep + ".qov_client_config.json");
        qunsetenv("USERPROFILE");
        QCOMPARE(ConfigStore::defaultPath(), "." + sep + ".qov_client_config.json");

        qputenv("HOME", home);
        if (!profile.isEmpty())
            qputenv("USERPROFILE", profile);
    }
};

QTEST_GUILESS_MAIN(TstConfigStore)
#include "tst_config_store.moc"
