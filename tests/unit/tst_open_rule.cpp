// The file-type tests, the rule that decides how a tapped item opens, where a move or copy may
// go, and the default save folder.

#include "models/file_item.h"
#include "utils/file_types.h"
#include "utils/open_rule.h"
#include "utils/remote_paths.h"
#include "utils/save_dir.h"
#include "utils/target_rule.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

FileItem file(const QString &name)
{
    return FileItem(name, 1234, false, QString(), QString(), QString(), QStringLiteral("0"));
}

FileItem folder(const QString &name)
{
    return FileItem(name, 0, true, QString(), QString(), QString(), QStringLiteral("1"));
}

/// Sets or clears an environment variable for one test and puts it back afterwards.
class EnvGuard
{
public:
    explicit EnvGuard(const char *name)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    { }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_value;
};

} // namespace

class TestOpenRule : public QObject
{
    Q_OBJECT

private slots:
    void fileTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("text");
        QTest::newRow("README has no dot") << "README" << false << false << false << true;
        QTest::newRow(".gitignore") << ".gitignore" << false << false << false << true;
        QTest::newRow("upper-case TXT") << "notes.TXT" << false << false << false << true;
        QTest::newRow("only the last piece") << "archive.tar.gz" << false << false << false << false;
        QTest::newRow("upper-case JPEG") << "photo.JPEG" << true << false << false << false;
        QTest::newRow("svg") << "logo.svg" << true << false << false << false;
        QTest::newRow("ts in two lists") << "clip.ts" << false << true << false << true;
        QTest::newRow("rmvb") << "old.rmvb" << false << true << false << false;
        QTest::newRow("flac") << "song.flac" << false << false << true << false;
        QTest::newRow("trailing dot") << "odd." << false << false << false << false;
        QTest::newRow("pdf") << "paper.pdf" << false << false << false << false;
    }
    void fileTypes()
    {
        QFETCH(QString, name);
        QFETCH(bool, image);
        QFETCH(bool, video);
        QFETCH(bool, audio);
        QFETCH(bool, text);
        QCOMPARE(isImageFile(name), image);
        QCOMPARE(isVideoFile(name), video);
        QCOMPARE(isAudioFile(name), audio);
        QCOMPARE(isTextFile(name), text);
    }

    void openAction_data()
    {
        QTest::addColumn<FileItem>("item");
        QTest::addColumn<bool>("searchMode");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("folder");
        using A = OpenDecision::Action;
        QTest::newRow("folder") << folder("docs") << false << int(A::OpenFolder) << "/files/docs";
        QTest::newRow("search result file") << file("/files/a/b.png") << true << int(A::OpenFolder) << "/files/a";
        QTest::newRow("search result folder") << folder("/files/a") << true << int(A::OpenFolder) << "/files";
        QTest::newRow("search result at the root") << file("/top.txt") << true << int(A::OpenFolder) << "/";
        QTest::newRow("image") << file("a.PNG") << false << int(A::ShowImages) << "";
        QTest::newRow("ts opens as a video") << file("clip.ts") << false << int(A::PlayMedia) << "";
        QTest::newRow("audio") << file("song.mp3") << false << int(A::PlayMedia) << "";
        QTest::newRow("text") << file("notes.md") << false << int(A::PreviewText) << "";
        QTest::newRow("no extension is text") << file("LICENSE") << false << int(A::PreviewText) << "";
        QTest::newRow("unsupported") << file("setup.exe") << false << int(A::ShowUnsupported) << "";
    }
    void openAction()
    {
        QFETCH(FileItem, item);
        QFETCH(bool, searchMode);
        QFETCH(int, action);
        QFETCH(QString, folder);
        const OpenDecision decision = decideOpen(item, searchMode, QStringLiteral("/files/docs"), {item});
        QCOMPARE(int(decision.action), action);
        QCOMPARE(decision.folder, folder);
    }

    void imagesOfTheList()
    {
        const QList<FileItem> list{folder("pics.png"), file("a.jpg"), file("notes.txt"), file("B.PNG"), file("c.gif")};
        const OpenDecision decision = decideOpen(file("B.PNG"), false, QString(), list);
        QCOMPARE(decision.action, OpenDecision::Action::ShowImages);
        QCOMPARE(decision.images.size(), 3); // the folder named like a picture is left out
        QCOMPARE(decision.images.at(0).name(), QStringLiteral("a.jpg"));
        QCOMPARE(decision.imageIndex, 1);

        // A tapped picture that is not in the list starts the viewer at its first picture.
        QCOMPARE(decideOpen(file("zzz.png"), false, QString(), list).imageIndex, 0);
        // And with no picture listed at all, the tapped one is shown alone.
        const OpenDecision alone = decideOpen(file("zzz.png"), false, QString(), {});
        QCOMPARE(alone.images.size(), 1);
        QCOMPARE(alone.imageIndex, 0);
    }

    void saveDirFollowsSettingThenProfile()
    {
        EnvGuard guard("USERPROFILE");
        QTemporaryDir profile;
        qputenv("USERPROFILE", profile.path().toUtf8());
        QCOMPARE(defaultSaveDir(), profile.path()); // no Downloads folder yet

        QDir(profile.path()).mkdir(QStringLiteral("Downloads"));
        const QString downloads = profile.path() + QDir::separator() + QStringLiteral("Downloads");
        QCOMPARE(defaultSaveDir(), downloads);

        QTemporaryDir chosen;
        QCOMPARE(defaultSaveDir(chosen.path()), chosen.path());
        // A setting that points nowhere (the folder was removed) is passed over.
        QCOMPARE(defaultSaveDir(chosen.path() + QStringLiteral("/gone")), downloads);
    }

    void saveDirWithoutProfile()
    {
        EnvGuard guard("USERPROFILE");
        qunsetenv("USERPROFILE");
        const QString result = defaultSaveDir();
        QVERIFY(!result.isEmpty());
        QVERIFY(!result.startsWith(QStringLiteral("C:")));
        QCOMPARE(QDir::fromNativeSeparators(result),
                 QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    }

    void targets_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("refusal"); // "" when allowed

        const QString inItself = QStringLiteral("不能把“%1”%2到它自己里面，请选择别的文件夹");
        const QString already = QStringLiteral("“%1”已在这个文件夹中，请选择别的文件夹");
        QTest::newRow("file elsewhere") << QStringList{"/a/x.txt"} << "/b" << false << "";
        QTest::newRow("to the root") << QStringList{"/a/x.txt"} << "/" << true << "";
        QTest::newRow("own folder, move") << QStringList{"/a/x.txt"} << "/a" << false << already.arg("x.txt");
        QTest::newRow("own folder, copy: a second one") << QStringList{"/a/x.txt"} << "/a" << true << "";
        QTest::newRow("root item at root") << QStringList{"/x.txt"} << "/" << false << already.arg("x.txt");
        QTest::newRow("folder into itself") << QStringList{"/a/d"} << "/a/d" << false << inItself.arg("d", "移动");
        QTest::newRow("folder into its child")
            << QStringList{"/a/d"} << "/a/d/e/f" << true << inItself.arg("d", "复制");
        QTest::newRow("a sibling sharing the prefix") << QStringList{"/a/d"} << "/a/d2" << false << "";
        QTest::newRow("one of several in place")
            << QStringList{"/a/x.txt", "/b/y.txt"} << "/b" << false << already.arg("y.txt");
        QTest::newRow("several elsewhere") << QStringList{"/a/x.txt", "/a/d"} << "/c/d" << false << "";
    }

    void targets()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, target);
        QFETCH(bool, copy);
        QFETCH(QString, refusal);
        QCOMPARE(TargetRule::refusal(sources, target, copy).value_or(QString()), refusal);
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        const int nothing = int(TargetRule::DropVerdict::Kind::Nothing);
        const int refused = int(TargetRule::DropVerdict::Kind::Refused);
        const int go = int(TargetRule::DropVerdict::Kind::Go);
        QTest::newRow("onto a sibling folder") << QStringList{"/a/x.txt", "/a/y"} << "/a/z" << false << go << "";
        QTest::newRow("back on its own folder") << QStringList{"/a/x.txt", "/a/y"} << "/a" << false << nothing << "";
        QTest::newRow("own folder with Ctrl too") << QStringList{"/a/x.txt"} << "/a" << true << nothing << "";
        QTest::newRow("a dragged folder under the pointer")
            << QStringList{"/a/x.txt", "/a/y"} << "/a/y" << false << nothing << "";
        QTest::newRow("into a folder inside a dragged one")
            << QStringList{"/a/y"} << "/a/y/z" << true << refused << "不能把“y”复制到它自己里面，请选择别的文件夹";
        QTest::newRow("search results, one already there") << QStringList{"/a/x.txt", "/b/w.txt"} << "/b" << false
                                                           << refused << "“w.txt”已在这个文件夹中，请选择别的文件夹";
        QTest::newRow("search results copied to one's folder")
            << QStringList{"/a/x.txt", "/b/w.txt"} << "/b" << true << go << "";
        QTest::newRow("up to the root") << QStringList{"/a/x.txt"} << "/" << false << go << "";
    }

    void drops()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, target);
        QFETCH(bool, copy);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const TargetRule::DropVerdict verdict = TargetRule::dropOnto(sources, target, copy);
        QCOMPARE(int(verdict.kind), kind);
        QCOMPARE(verdict.reason, reason);
    }

    void typedPaths_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path");
        QTest::newRow("as written") << "/files/照片"
                                    << "/files/照片";
        QTest::newRow("no leading slash, trailing slash") << "files/照片/"
                                                          << "/files/照片";
        QTest::newRow("Windows slashes and spaces") << "  \\files\\a b\\ "
                                                    << "/files/a b";
        QTest::newRow("doubled and dot") << "//files/./x//"
                                         << "/files/x";
        QTest::newRow("up, never above the root") << "/files/../../etc"
                                                  << "/etc";
        QTest::newRow("empty") << ""
                               << "/";
    }

    void typedPaths()
    {
        QFETCH(QString, typed);
        QFETCH(QString, path);
        QCOMPARE(RemotePaths::normalized(typed), path);
    }
};

QTEST_GUILESS_MAIN(TestOpenRule)
#include "tst_open_rule.moc"
