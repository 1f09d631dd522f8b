/*
 * Tests SettingsStore and WindowMemoryStore against INI files made fresh per test in a temporary
 * directory, each wrapped in a PreferenceStore. They cover defaults on an empty file, how
 * hand-damaged values read back, writes that persist, the process-wide instance, and the
 * remembered window size and folders. To show what a later run would see, a test starts this same
 * executable as a child process with --dump-settings or --dump-memory and the INI path. main
 * answers those flags by printing one pipe-separated line and exiting, and otherwise runs the test
 * slots. WindowMemoryStore is process-wide state, so the tests that init it detach it when they
 * finish.
 */
#include "storage/settings_store.h"
#include "storage/window_memory.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstSettingsStore : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so every INI file made by freshIni is removed when the run
    // ends.
    QTemporaryDir m_dir;
    // Counter giving each freshIni call its own file name, so no test reads a file another test
    // wrote.
    int m_files = 0;

    // Returns a new file path. A null content (the default) leaves the file uncreated, so the
    // store starts from nothing; any non-null content, even empty, is written out first.
    QString freshIni(const QByteArray &content = {})
    {
        const QString path = m_dir.filePath(QStringLiteral("settings-%1.ini").arg(++m_files));
        if (!content.isNull()) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(content);
        }
        return path;
    }

private slots:
    void defaultsOnAnEmptyStore()
    {
        // A file that does not exist yet yields every default: theme "system", 2 concurrent
        // downloads, the platform's default download folder, auto start off, and thumbnails and
        // delete confirmation on.
        SettingsStore settings(std::make_shared<PreferenceStore>(freshIni()));
        QCOMPARE(settings.themeMode(), QStringLiteral("system"));
        QCOMPARE(settings.concurrent(), 2);
        QCOMPARE(settings.downloadDir(), SettingsStore::defaultDownloadDir());
        QCOMPARE(settings.autoStart(), false);
        QCOMPARE(settings.showThumbs(), true);
        QCOMPARE(settings.confirmDelete(), true);
    }

    // What a later run sees: every value comes back as text, some of it damaged by hand.
    void valuesWrittenByAnEarlierRun_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("themeMode");
        QTest::addColumn<qint64>("concurrent");
        QTest::addColumn<bool>("autoStart");
        QTest::addColumn<bool>("showThumbs");
        QTest::newRow("as written") << QByteArray("[General]\nsettings.themeMode=dark\nsettings.concurrent=5\n"
                                                  "settings.autoStart=true\nsettings.showThumbs=false\n")
                                    << "dark" << qint64(5) << true << false;
        // Values are not clamped on read: 9 concurrent comes back as 9.
        QTest::newRow("out of range kept")
            << QByteArray("[General]\nsettings.concurrent=9\n") << "system" << qint64(9) << false << true;
        // Unparsable values fall back to each key's default: "many" gives 2, "maybe" gives false
        // for autoStart, and an empty showThumbs gives true.
        QTest::newRow("damaged values") << QByteArray("[General]\nsettings.concurrent=many\n"
                                                      "settings.autoStart=maybe\nsettings.showThumbs=\n")
                                        << "system" << qint64(2) << false << true;
        // A file that is not INI at all reads without error and yields every default.
        QTest::newRow("not an INI file") << QByteArray("\x00\x01\xff garbage [[[") << "system" << qint64(2) << false
                                         << true;
    }
    void valuesWrittenByAnEarlierRun()
    {
        QFETCH(QByteArray, ini);
        // Each row gets its own file holding the row's bytes before the store opens it.
        SettingsStore settings(std::make_shared<PreferenceStore>(freshIni(ini)));
        QFETCH(QString, themeMode);
        QCOMPARE(settings.themeMode(), themeMode);
        QFETCH(qint64, concurrent);
        QCOMPARE(settings.concurrent(), concurrent);
        QFETCH(bool, autoStart);
        QCOMPARE(settings.autoStart(), autoStart);
        QFETCH(bool, showThumbs);
        QCOMPARE(settings.showThumbs(), showThumbs);
    }

    void changesAreReadBackAtOnceAndSurviveARestart()
    {
        const QString ini = freshIni();
        {
            // Scoping the store to this block destroys it before the child process below opens the
            // file. The setters must already show in the getters while it lives.
            SettingsStore settings(std::make_shared<PreferenceStore>(ini));
            settings.setThemeMode(QStringLiteral("light"));
            settings.setConcurrent(4);
            settings.setDownloadDir(QStringLiteral("/data/下载"));
            settings.setAutoStart(true);
            settings.setShowThumbs(false);
            settings.setConfirmDelete(false);
            QCOMPARE(settings.themeMode(), QStringLiteral("light"));
            QCOMPARE(settings.concurrent(), 4);
            QCOMPARE(settings.confirmDelete(), false);
        }
        // A second process reads the file as the next run would.
        QProcess reader;
        // Starts this same executable; main sees --dump-settings and prints the six values, with
        // the three bools as 1 or 0.
        reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--dump-settings"), ini});
        // Gives the child 30 seconds, so a hang fails the test instead of stalling it.
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
                 QStringLiteral("light|4|/data/下载|1|0|0"));
    }

    void defaultDownloadDir()
    {
        // USERPROFILE is saved and then set to a known value, so the expected path is exact: that
        // folder, the platform separator, then Downloads.
        const QByteArray saved = qgetenv("USERPROFILE");
        qputenv("USERPROFILE", "/profiles/ann");
        QCOMPARE(SettingsStore::defaultDownloadDir(), "/profiles/ann" + QString(QDir::separator()) + "Downloads");
        // With USERPROFILE unset a fallback is used. It must be non-empty, and may start with a C:
        // drive path only where the separator is a backslash.
        qunsetenv("USERPROFILE");
        const QString fallback = SettingsStore::defaultDownloadDir();
        QVERIFY(!fallback.isEmpty());
        QVERIFY(!fallback.startsWith(QStringLiteral("C:\\")) || QDir::separator() == u'\\');
        // The original value is restored only if it was non-empty; a variable that was unset
        // before stays unset.
        if (!saved.isEmpty())
            qputenv("USERPROFILE", saved);
    }

    void processWideInstance()
    {
        auto prefs = std::make_shared<PreferenceStore>(freshIni());
        // create is a coroutine; QCoro::waitFor runs it to completion and returns the store it
        // made. instance() must then return that same pointer, so a change made through one is
        // seen through the other.
        SettingsStore *created = QCoro::waitFor(SettingsStore::create(prefs));
        QCOMPARE(SettingsStore::instance(), created);
        created->setConcurrent(3);
        QCOMPARE(SettingsStore::instance()->concurrent(), 3);
    }

    void windowSize_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QSize>("size");
        // A stored size is kept only when w and h are JSON numbers and the size is at least 600 by
        // 400; 500 wide or 399 high is rejected. Reals round to the nearest integer, so 1600.4
        // gives 1600 and 900.6 gives 901.
        QTest::newRow("valid") << "{\"w\": 1600, \"h\": 900}" << QSize(1600, 900);
        QTest::newRow("reals") << "{\"w\": 1600.4, \"h\": 900.6}" << QSize(1600, 901);
        QTest::newRow("smallest allowed") << "{\"w\": 600, \"h\": 400}" << QSize(600, 400);
        QTest::newRow("too narrow") << "{\"w\": 500, \"h\": 900}" << QSize();
        QTest::newRow("too low") << "{\"w\": 800, \"h\": 399}" << QSize();
        QTest::newRow("not JSON") << "1600x900" << QSize();
        QTest::newRow("text numbers") << "{\"w\": \"1600\", \"h\": \"900\"}" << QSize();
        QTest::newRow("a list") << "[1600, 900]" << QSize();
        // A null stored string leaves the key unwritten, as on a first run.
        QTest::newRow("absent") << QString() << QSize();
    }
    void windowSize()
    {
        QFETCH(QString, stored);
        QFETCH(QSize, size);
        auto prefs = std::make_shared<PreferenceStore>(freshIni());
        // The key is written before init, so init finds it in the preference store.
        if (!stored.isNull())
            prefs->setText(QStringLiteral("mem.windowSize"), stored);
        // init must finish before any read, because WindowMemory's static getters read through the
        // store it attaches.
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        QCOMPARE(WindowMemory::windowSize().value_or(QSize()), size);
        // Detaching lets the next row's init start from its own new store.
        WindowMemoryStore::detach();
    }

    void rememberedFolders()
    {
        const QString ini = freshIni();
        auto prefs = std::make_shared<PreferenceStore>(ini);
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        // Before any save, the last path is the root and the recent list is empty.
        QCOMPARE(WindowMemory::lastPath(), QStringLiteral("/"));
        QCOMPARE(WindowMemory::recentPaths(), QStringList());

        // The recent list is newest first: saving /a, /b, /a moves /a back to the front instead of
        // adding it twice. The last path is always the latest save.
        for (const char *path : {"/a", "/b", "/a"})
            QCoro::waitFor(WindowMemoryStore::savePath(QString::fromUtf8(path)));
        QCOMPARE(WindowMemory::recentPaths(), (QStringList{"/a", "/b"}));
        QCOMPARE(WindowMemory::lastPath(), QStringLiteral("/a"));

        // Saving the root updates the last path but leaves the recent list unchanged.
        QCoro::waitFor(WindowMemoryStore::savePath(QStringLiteral("/")));
        QCOMPARE(WindowMemory::lastPath(), QStringLiteral("/"));
        QCOMPARE(WindowMemory::recentPaths(), (QStringList{"/a", "/b"}));

        // Eight more distinct paths fill the list to its limit of eight, newest first.
        for (int i = 1; i <= 8; ++i)
            QCoro::waitFor(WindowMemoryStore::savePath(QStringLiteral("/相册/%1").arg(i)));
        const QStringList recent = WindowMemory::recentPaths();
        QCOMPARE(recent.size(), 8);
        QCOMPARE(recent.first(), QStringLiteral("/相册/8"));
        QCOMPARE(recent.last(), QStringLiteral("/相册/1")); // "/a" and "/b" were pushed out

        QCoro::waitFor(WindowMemoryStore::saveViewMode(QStringLiteral("grid")));
        QCOMPARE(WindowMemory::viewMode(), QStringLiteral("grid"));

        // The next run reads the same from the file (another process: this one's settings
        // objects share one cache of the file), once the event loop had its turn to write.
        QCoreApplication::processEvents();
        // The child prints the last path, the view mode and the recent list joined by commas; the
        // line must match what this process read.
        QProcess reader;
        reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--dump-memory"), ini});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
                 QStringLiteral("/相册/8|grid|") + recent.join(u','));

        const QString mixedList = "[\"/a\", 5]";
        const QString notAList = "{\"a\": 1}";
        // A list holding a non-string, or a value that is not a list at all, makes the whole
        // recent list read as empty rather than partly filled.
        prefs->setText(QStringLiteral("mem.recentPaths"), mixedList);
        QCOMPARE(WindowMemory::recentPaths(), QStringList());
        prefs->setText(QStringLiteral("mem.recentPaths"), notAList);
        QCOMPARE(WindowMemory::recentPaths(), QStringList());
        WindowMemoryStore::detach();
    }

    void beforeInitReadsDefaultsAndWritesNothing()
    {
        // Detaching first guarantees no store is attached, whatever earlier tests left behind.
        WindowMemoryStore::detach();
        // Saves made with no store attached leave nothing behind: every getter still returns its
        // default, which is the root, no view mode, no size and no recent paths.
        QCoro::waitFor(WindowMemoryStore::savePath(QStringLiteral("/x")));
        QCoro::waitFor(WindowMemoryStore::saveViewMode(QStringLiteral("list")));
        QCOMPARE(WindowMemory::lastPath(), QStringLiteral("/"));
        QCOMPARE(WindowMemory::viewMode(), std::nullopt);
        QCOMPARE(WindowMemory::windowSize(), std::nullopt);
        QCOMPARE(WindowMemory::recentPaths(), QStringList());
    }
};

// A custom main instead of a QtTest macro, so the same binary can also serve as the child process
// the tests start.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exactly two arguments after the program name select a dump mode; anything else falls through
    // to the test run, which receives all the arguments.
    if (argc == 3 && QByteArray(argv[1]) == "--dump-settings") {
        SettingsStore settings(std::make_shared<PreferenceStore>(QString::fromLocal8Bit(argv[2])));
        const QString line = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                 .arg(settings.themeMode())
                                 .arg(settings.concurrent())
                                 .arg(settings.downloadDir())
                                 .arg(int(settings.autoStart()))
                                 .arg(int(settings.showThumbs()))
                                 .arg(int(settings.confirmDelete()));
        // Printed without a newline; the parent trims the output before comparing.
        std::fputs(line.toUtf8().constData(), stdout);
        return 0;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--dump-memory") {
        // The window memory is initialised from the given file before its static getters are read;
        // a missing view mode prints as empty.
        QCoro::waitFor(WindowMemoryStore::init(std::make_shared<PreferenceStore>(QString::fromLocal8Bit(argv[2]))));
        const QString line = WindowMemory::lastPath() + u'|' + WindowMemory::viewMode().value_or(QString()) + u'|'
                           + WindowMemory::recentPaths().join(u',');
        std::fputs(line.toUtf8().constData(), stdout);
        return 0;
    }
    TstSettingsStore test;
    // qExec runs each private slot of the test object, and argc and argv let QtTest's own
    // command-line options work.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_store.moc"
