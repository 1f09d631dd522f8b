#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstHostStart : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QProcessEnvironment environment(const QString &appData) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("APPDATA"), appData);
        return env;
    }

private slots:
    void startsTheApplicationLibrary()
    {
        const QString appData = m_dir.filePath(QStringLiteral("appdata"));
        QProcess client;
        client.setProcessEnvironment(environment(appData));
        client.start(QStringLiteral(QOV_CLIENT_PATH));
        QVERIFY(client.waitForStarted());

        // The library's entry opens the log first thing: its start line proves it ran.
        const QString log = appData + QStringLiteral("/qov-client/logs/app.log");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 20000);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("[APP] 启动 v1.2.0"));
        QCOMPARE(client.state(), QProcess::Running);

        client.terminate();
        QVERIFY(client.waitForFinished(10000));
    }

    void exitsWithOneWithoutTheLibrary()
    {
        // A copy of the executable with no data/ folder beside it.
        const QString copy = m_dir.filePath(QStringLiteral("lonely/qov_client"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("lonely"))));
        QVERIFY(QFile::copy(QStringLiteral(QOV_CLIENT_PATH), copy));
        QFile::setPermissions(copy, QFile::permissions(QStringLiteral(QOV_CLIENT_PATH)));

        QProcess client;
        client.setProcessEnvironment(environment(m_dir.filePath(QStringLiteral("appdata2"))));
        client.start(copy);
        QVERIFY(client.waitForFinished(20000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 1);
        QVERIFY(client.readAllStandardError().contains("cannot load the application library"));
    }
};

QTEST_GUILESS_MAIN(TstHostStart)
#include "tst_host_start.moc"
