/*
 * Starts the built client executable as a child process and checks only what can be seen from
 * outside it. That covers the log file it opens, the startup trace it prints, a second start
 * handing its argument to the first, the command-line answers and exit codes, and failing when its
 * library is not beside it. environment() gives each start its own APPDATA and a fresh instance
 * name, so runs do not see each other. The trace test first writes a saved login with the client's
 * own stores, then starts the client with HOME pointing at it.
 */
#include "models/server_config.h"
#include "storage/config_store.h"
#include "storage/preference_store.h"
#include "test_users.h"
#include "ui/pages/onboarding_page.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

class TstHostStart : public QObject
{
    Q_OBJECT

private:
    // Each test uses its own subfolder of this directory, so the logs and settings of one start do
    // not show up in another.
    QTemporaryDir m_dir;

    // Offscreen, so the client runs without a display. A new UUID per call means two starts meet
    // as one running instance only when they share the same environment object.
    QProcessEnvironment environment(const QString &appData) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("APPDATA"), appData);
        // Each start its own running instance, unless a test wants two to meet.
        env.insert(QStringLiteral("QOV_INSTANCE_NAME"),
                   QStringLiteral("qov-test-") + QUuid::createUuid().toString(QUuid::Id128));
        return env;
    }

private slots:
    void startsTheApplicationLibrary()
    {
        const QString appData = m_dir.filePath(QStringLiteral("appdata"));
        QProcess client;
        client.setProcessEnvironment(environment(appData));
        // QOV_CLIENT_PATH is a string macro naming the built executable.
        client.start(QStringLiteral(QOV_CLIENT_PATH));
        QVERIFY(client.waitForStarted());

        // The library's entry opens the log first thing: its start line proves it ran.
        const QString log = appData + QStringLiteral("/qov-client/logs/app.log");
        // The log can take a while to appear on a cold start, hence the 20-second timeout.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 20000);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("[APP] 启动 v1.2.0"));
        // The client must still be running once the log exists, not have exited after writing it.
        QCOMPARE(client.state(), QProcess::Running);

        client.terminate();
        QVERIFY(client.waitForFinished(10000));
    }

    // bench/startup reads these lines: started with a saved login and QOV_STARTUP_TRACE=exit,
    // the client reports its first frame, then the frame with the folder's listing, and quits.
    void traceReportsFirstFrameThenListingAndQuits()
    {
        const QString files = m_dir.filePath(QStringLiteral("trace-files"));
        QVERIFY(QDir().mkpath(files));
        QFile file(files + QStringLiteral("/readme.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hello");
        file.close();
        qovtest::AlistTestServer server;
        server.addStorage(QStringLiteral("/files"), files);
        server.addUser(qovtest::makeUser(QStringLiteral("ann"), QStringLiteral("ann123")));
        QVERIFY(server.start());

        // Saved by the client's own stores, with the key where the client will look for it.
        const QString home = m_dir.filePath(QStringLiteral("trace-home"));
        const QString appData = m_dir.filePath(QStringLiteral("trace-appdata"));
        // Set in this process before the preference store below is built, so the onboarding flag
        // is saved under the same APPDATA the child is given.
        qputenv("APPDATA", appData.toUtf8());
        ServerConfig config;
        config.baseUrl = server.url();
        config.username = QStringLiteral("ann");
        config.password = QStringLiteral("ann123");
        // Saved under the folder the child later gets as HOME, where it looks for its saved login.
        QCoro::waitFor(ConfigStore(home + QStringLiteral("/.qov_client_config.json")).save(config));
        PreferenceStore prefs;
        prefs.setBoolean(OnboardingPage::kDoneKey(), true);
        // Flushed to disk before the child starts, so the child reads the onboarding flag.
        prefs.sync();

        QProcessEnvironment env = environment(appData);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("QOV_STARTUP_TRACE"), QStringLiteral("exit"));
        QProcess client;
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(QOV_CLIENT_PATH));
        // With the trace set to exit, the client quits by itself once the listing frame is
        // reported, so the test waits for it to finish instead of terminating it.
        QVERIFY(client.waitForFinished(30000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
        // For example, "first frame 120 ms" followed by "first listing 340 ms" passes: exactly two
        // lines, in that order, and 340 ≥ 120.
        static const QRegularExpression line(QStringLiteral("^first (frame|listing) (\\d+) ms$"));
        const QStringList lines = QString::fromUtf8(client.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QRegularExpressionMatch frame = line.match(lines[0]);
        const QRegularExpressionMatch listing = line.match(lines[1]);
        QVERIFY2(frame.hasMatch() && frame.captured(1) == u"frame", qPrintable(lines[0]));
        QVERIFY2(listing.hasMatch() && listing.captured(1) == u"listing", qPrintable(lines[1]));
        QVERIFY(listing.captured(2).toInt() >= frame.captured(2).toInt());
    }

    void aSecondStartHandsOverItsAddressAndEnds()
    {
        const QString appData = m_dir.filePath(QStringLiteral("second-appdata"));
        // One environment for both starts, so they share the instance name and the second finds
        // the first.
        const QProcessEnvironment env = environment(appData);
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(QOV_CLIENT_PATH));
        QVERIFY(first.waitForStarted());
        const QString log = appData + QStringLiteral("/qov-client/logs/app.log");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 20000);

        QProcess second;
        second.setProcessEnvironment(env);
        // The second start gets an address argument. It must end normally with code 0 while the
        // first keeps running, and the first's log must record the address it was handed.
        second.start(QStringLiteral(QOV_CLIENT_PATH), {QStringLiteral("http://nas.example:5244/")});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        // Reopens the log on every try, so lines written after the previous read are seen.
        const auto logged = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly)
                && file.readAll().contains("另一次启动交来服务器地址 http://nas.example:5244");
        };
        QTRY_VERIFY_WITH_TIMEOUT(logged(), 10000);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    // Each row gives arguments, the exit code and a text expected on stdout or stderr. Answers
    // exit with 0; refusals exit with 2.
    void versionHelpAndRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("saying");
        QTest::newRow("version") << QStringList{"--version"} << 0 << "Nuvra网盘 1.2.0";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: qov_client";
        // Offscreen even where a display is set; everything an installed copy needs is there.
        QTest::newRow("self-test") << QStringList{"--self-test"} << 0 << "self-test: ok video library loaded";
        QTest::newRow("not an address") << QStringList{"nas:5244"} << 2 << "not a server address";
        QTest::newRow("unknown option") << QStringList{"--fast"} << 2 << "unknown option: --fast";
    }
    void versionHelpAndRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, saying);
        QProcess client;
        QProcessEnvironment env = environment(m_dir.filePath(QStringLiteral("cli-appdata")));
        // For the rows that answer, the platform and display variables are removed. For the
        // refusal rows the offscreen setting is kept.
        if (exitCode == 0) {
            // Answered without a display: where the program is installed there is often none.
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QString::fromLatin1(name));
        }
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(QOV_CLIENT_PATH), arguments);
        QVERIFY(client.waitForFinished(20000));
        QCOMPARE(client.exitCode(), exitCode);
        // Both streams are joined, because the expected text may be written to either one.
        const QString said = QString::fromUtf8(client.readAllStandardOutput() + client.readAllStandardError());
        QVERIFY2(said.contains(saying), qPrintable(said));
        // Nothing was started: no log was opened.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("cli-appdata/qov-client/logs/app.log"))));
    }

    void exitsWithOneWithoutTheLibrary()
    {
        // A copy of the executable with no data/ folder beside it.
        const QString copy = m_dir.filePath(QStringLiteral("lonely/qov_client"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("lonely"))));
        QVERIFY(QFile::copy(QStringLiteral(QOV_CLIENT_PATH), copy));
        // The copy gets the original's permissions, so it can still be run.
        QFile::setPermissions(copy, QFile::permissions(QStringLiteral(QOV_CLIENT_PATH)));

        QProcess client;
        client.setProcessEnvironment(environment(m_dir.filePath(QStringLiteral("appdata2"))));
        client.start(copy);
        QVERIFY(client.waitForFinished(20000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        // Exit code 1 here is different from the 2 used for refusals.
        QCOMPARE(client.exitCode(), 1);
        QVERIFY(client.readAllStandardError().contains("cannot load the application library"));
    }
};

// No widgets are made in this process; only child processes are started.
QTEST_GUILESS_MAIN(TstHostStart)
#include "tst_host_start.moc"
