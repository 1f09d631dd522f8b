// What a start of the program reads from its command line, and how a later start hands its
// server address to the running one.

#include "launch_args.h"
#include "single_instance.h"
#include "utils/server_address.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <memory>

class TstLaunch : public QObject
{
    Q_OBJECT

private:
    static QString freshName() { return QStringLiteral("qov-test-") + QUuid::createUuid().toString(QUuid::Id128); }

private slots:
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("minimized");
        const int run = int(LaunchArgs::Action::Run);
        const int refused = int(LaunchArgs::Action::Refused);
        QTest::newRow("nothing") << QStringList() << run << "" << false;
        QTest::newRow("an address") << QStringList{"http://nas:5244"} << run << "http://nas:5244" << false;
        QTest::newRow("its / at the end dropped, case folded")
            << QStringList{"HTTPS://NAS.local:5245/alist/"} << run << "https://nas.local:5245/alist" << false;
        QTest::newRow("minimised with an address")
            << QStringList{"--minimized", "http://nas"} << run << "http://nas" << true;
        QTest::newRow("the same address twice")
            << QStringList{"http://nas", "http://nas/"} << run << "http://nas" << false;
        QTest::newRow("version") << QStringList{"--version"} << int(LaunchArgs::Action::Version) << "" << false;
        QTest::newRow("version wins over an address")
            << QStringList{"http://nas", "-v"} << int(LaunchArgs::Action::Version) << "http://nas" << false;
        QTest::newRow("help") << QStringList{"-h"} << int(LaunchArgs::Action::Help) << "" << false;
        QTest::newRow("self-test") << QStringList{"--self-test"} << int(LaunchArgs::Action::SelfTest) << "" << false;
        QTest::newRow("an unknown option") << QStringList{"--fast"} << refused << "" << false;
        QTest::newRow("no scheme") << QStringList{"nas:5244"} << refused << "" << false;
        QTest::newRow("another scheme") << QStringList{"ftp://nas"} << refused << "" << false;
        QTest::newRow("a password in the address") << QStringList{"http://ann:secret@nas"} << refused << "" << false;
        QTest::newRow("no host") << QStringList{"http://"} << refused << "" << false;
        QTest::newRow("two servers") << QStringList{"http://a", "http://b"} << refused << "http://a" << false;
    }
    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, address);
        QFETCH(bool, minimized);
        const LaunchArgs args = LaunchArgs::parse(arguments);
        QCOMPARE(int(args.action), action);
        QCOMPARE(args.serverAddress, address);
        QCOMPARE(args.minimized, minimized);
        QCOMPARE(args.problem.isEmpty(), args.action != LaunchArgs::Action::Refused);
        if (args.action == LaunchArgs::Action::Refused)
            QVERIFY2(args.problem.contains(arguments.last()), qPrintable(args.problem));
    }

    void theSelfTestIsSeenBeforeTheApplicationExists()
    {
        QByteArray program("nuvra"), address("http://nas"), selfTest("--self-test");
        char *asked[] = {program.data(), address.data(), selfTest.data(), nullptr};
        QVERIFY(LaunchArgs::asksSelfTest(3, asked));
        char *notAsked[] = {program.data(), address.data(), nullptr};
        QVERIFY(!LaunchArgs::asksSelfTest(2, notAsked));
        // The program's own name is not an argument.
        char *named[] = {selfTest.data(), nullptr};
        QVERIFY(!LaunchArgs::asksSelfTest(1, named));
        QVERIFY(LaunchArgs::usage(QStringLiteral("nuvra")).startsWith(QStringLiteral("Usage: nuvra [options]")));
    }

    void aLaterStartHandsOverToTheRunningOne()
    {
        QTemporaryDir folder;
        const QString name = freshName();
        SingleInstance running(name, folder.path());
        QVERIFY(!running.handOver("nobody listens", std::chrono::milliseconds(300)));
        QVERIFY(running.lock());
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::received);

        // A later start finds the lock taken and hands over, blocking on its own thread while
        // this one answers.
        SingleInstance later(name, folder.path());
        QVERIFY(!later.lock());
        std::atomic<int> handed = -1;
        std::unique_ptr<QThread> thread(
            QThread::create([&later, &handed] { handed = later.handOver("https://nas:5245") ? 1 : 0; }));
        thread->start();
        QTRY_COMPARE(received.count(), 1);
        QTRY_COMPARE(handed.load(), 1);
        thread->wait();
        QCOMPARE(received.first().first().toByteArray(), QByteArray("https://nas:5245"));

        // A line without its end within the limit is no message: the connection is dropped.
        QLocalSocket stranger;
        stranger.connectToServer(name);
        QVERIFY(stranger.waitForConnected(2000));
        stranger.write(QByteArray(SingleInstance::kMaxMessage + 10, 'x'));
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.count(), 1);
    }

    void aLockLeftByAnEndedProgramIsTakenOver()
    {
        QTemporaryDir folder;
        const QString name = freshName();
        // What a crashed start leaves: its process is gone.
        QFile left(folder.filePath(name + QStringLiteral(".lock")));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("2147483646\nqov_client\n\n");
        left.close();
        SingleInstance start(name, folder.path());
        QVERIFY(start.lock());
        QVERIFY(start.listen());
    }

    void theNameIsTheUsersOwnAndStays()
    {
        QTemporaryDir folder;
        qunsetenv("QOV_INSTANCE_NAME");
        const QString first = SingleInstance::defaultName(folder.path());
        QVERIFY(first.startsWith(QStringLiteral("nuvra-")) && first.size() > 20);
        QCOMPARE(SingleInstance::defaultName(folder.path()), first);
        QFile kept(folder.filePath(QStringLiteral("instance-id")));
        QCOMPARE(kept.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        QTemporaryDir another;
        QVERIFY(SingleInstance::defaultName(another.path()) != first);
    }
};

QTEST_GUILESS_MAIN(TstLaunch)
#include "tst_launch.moc"
