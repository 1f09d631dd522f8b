// Which storage holds a folder, as the recycle bin needs to know it: the decisions alone.

#include "trash/storage_mounts.h"
#include "utils/remote_paths.h"

#include <QJsonObject>
#include <QTest>

class TstStorageMounts : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the mount paths, a folder and the expected root. The expected root is the
    // deepest mount that equals the folder or is its ancestor by whole segments, and "/" when no
    // mount qualifies.
    void storageRoot_data()
    {
        QTest::addColumn<QStringList>("mounts");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("root");
        const QStringList nas{"/电影", "/backup", "/backup/cloud", "/a/b"};
        // With no mounts at all, the answer falls back to the account root.
        QTest::newRow("inside one storage, no mounts") << QStringList{} << "/docs/2024"
                                                       << "/";
        QTest::newRow("the mount itself") << nas << "/电影"
                                          << "/电影";
        QTest::newRow("deep below a mount") << nas << "/电影/2024/x"
                                            << "/电影";
        QTest::newRow("a nested mount wins") << nas << "/backup/cloud/photos"
                                             << "/backup/cloud";
        QTest::newRow("beside the nested mount") << nas << "/backup/cloudy"
                                                 << "/backup";
        // A match must end at a segment boundary. "/电影院" only shares leading characters with
        // "/电影", so no mount matches.
        QTest::newRow("a name that only starts alike") << nas << "/电影院"
                                                       << "/";
        QTest::newRow("below a purely virtual level") << nas << "/a/b/c"
                                                      << "/a/b";
        QTest::newRow("the account's root") << nas << "/"
                                            << "/";
        // Even when "/" is itself a mount, the deeper "/x" wins for "/x/y".
        QTest::newRow("a storage at the root") << QStringList{"/", "/x"} << "/x/y"
                                               << "/x";
    }
    void storageRoot()
    {
        QFETCH(QStringList, mounts);
        QFETCH(QString, folder);
        QFETCH(QString, root);
        QCOMPARE(Mounts::storageRootOf(mounts, folder), root);
    }

    // The "seen" column holds the mount with the base path stripped. It is "/" when the base lies
    // on or inside the mount, and "-" when they are on separate branches.
    void mountAsSeenFromBasePath_data()
    {
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("mount");
        QTest::addColumn<QString>("seen"); // "-" when out of reach
        QTest::newRow("root account") << "/"
                                      << "/电影"
                                      << "/电影";
        QTest::newRow("base inside the storage") << "/home/ann"
                                                 << "/home"
                                                 << "/";
        // The trailing slash on the mount must not matter: "/home/" still counts as the base
        // itself.
        QTest::newRow("base is the mount") << "/home"
                                           << "/home/"
                                           << "/";
        QTest::newRow("storage below the base") << "/home"
                                                << "/home/ann/cloud"
                                                << "/ann/cloud";
        QTest::newRow("another branch") << "/home/ann"
                                        << "/home/bob"
                                        << "-";
        QTest::newRow("a name that only starts alike") << "/home"
                                                       << "/homework"
                                                       << "-";
    }
    void mountAsSeenFromBasePath()
    {
        QFETCH(QString, basePath);
        QFETCH(QString, mount);
        QFETCH(QString, seen);
        // asSeenFrom returns an optional. value_or turns the empty case into "-" so it can be
        // compared with the column.
        QCOMPARE(Mounts::asSeenFrom(basePath, mount).value_or(QStringLiteral("-")), seen);
    }

    // candidatesBelow walks from the first path down to the folder one segment at a time, with
    // both ends included. When both arguments are "/", the result is just "/".
    void candidatesRunDownToTheFolder()
    {
        QCOMPARE(Mounts::candidatesBelow("/", "/"), QStringList{"/"});
        QCOMPARE(Mounts::candidatesBelow("/a", "/a/b/c"), (QStringList{"/a", "/a/b", "/a/b/c"}));
        QCOMPARE(Mounts::candidatesBelow("/", "/a/b"), (QStringList{"/", "/a", "/a/b"}));
    }

    // An entry counts as a mount point only if it is a directory and either has a mount_details
    // object (even an empty one) or has an empty path field. A non-empty path, or no path at all,
    // means an ordinary folder, and a file never counts.
    void mountPointsInListings_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<bool>("mount");
        QTest::newRow("OpenList mount") << QJsonObject{{"name", "m"},
                                                       {"is_dir", true},
                                                       {"mount_details", QJsonObject{}}}
                                        << true;
        QTest::newRow("AList mount, empty driver path")
            << QJsonObject{{"name", "m"}, {"is_dir", true}, {"path", ""}} << true;
        QTest::newRow("AList folder") << QJsonObject{{"name", "d"}, {"is_dir", true}, {"path", "/srv/d"}} << false;
        QTest::newRow("OpenList folder, no path at all") << QJsonObject{{"name", "d"}, {"is_dir", true}} << false;
        QTest::newRow("a file") << QJsonObject{{"name", "f"}, {"is_dir", false}, {"path", ""}} << false;
    }
    void mountPointsInListings()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(bool, mount);
        QCOMPARE(Mounts::isMountPoint(entry), mount);
    }

    // Only a final segment named exactly ".qov-trash" is a trash folder, not entries below it.
    // isInside requires a strict descendant on a segment boundary.
    void trashFoldersAtAnyDepth()
    {
        QVERIFY(RemotePaths::isTrashFolder("/.qov-trash"));
        QVERIFY(RemotePaths::isTrashFolder("/电影/.qov-trash"));
        QVERIFY(!RemotePaths::isTrashFolder("/.qov-trash/123"));
        QVERIFY(!RemotePaths::isTrashFolder("/a/.qov-trash-old"));
        QCOMPARE(RemotePaths::parent("/a/b"), QStringLiteral("/a"));
        QCOMPARE(RemotePaths::parent("/a"), QStringLiteral("/"));
        QVERIFY(RemotePaths::isInside("/a/b", "/a"));
        QVERIFY(!RemotePaths::isInside("/ab", "/a"));
        QVERIFY(!RemotePaths::isInside("/a", "/a"));
    }
};

QTEST_GUILESS_MAIN(TstStorageMounts)
#include "tst_storage_mounts.moc"
