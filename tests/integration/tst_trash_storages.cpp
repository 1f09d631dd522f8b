// The recycle bin of an account whose root holds several storages: each item moves into the
// recycle-bin folder of its own storage, so that the move is a rename inside that storage.

#include "api_fixture.h"
#include "coro_test.h"
#include "session_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qovtest;

namespace {

/// The fixture's storages /files and /home, and /files/nested mounted below /files from a
/// folder of its own; the administrator and "bob" (no administrator, root "/").
struct MountedServer
{
    explicit MountedServer(Profile profile)
        : fixture(profile)
    {
        nestedDir = fixture.dir.filePath(QStringLiteral("nested-store"));
        QDir().mkpath(nestedDir);
        fixture.server.addStorage(QStringLiteral("/files/nested"), nestedDir);
        fixture.server.addUser(makeUser(QStringLiteral("bob"), QStringLiteral("bob123")));
    }
    /// The local path of a server path, inside the nested storage when it lies there.
    QString local(const QString &absPath) const
    {
        const QString nested = QStringLiteral("/files/nested");
        if (absPath == nested || absPath.startsWith(nested + u'/'))
            return nestedDir + absPath.mid(nested.size());
        return fixture.local(absPath);
    }
    void write(const QString &absPath, const QByteArray &content) { writeFileAt(local(absPath), content); }
    QByteArray read(const QString &absPath) const { return readFileAt(local(absPath)); }

    ApiFixture fixture;
    QString nestedDir;
};

QStringList names(const QList<FileItem> &items)
{
    QStringList list;
    for (const FileItem &item : items)
        list << item.name();
    return list;
}

const TrashEntry *entryNamed(const QList<TrashEntry> &entries, const QString &name)
{
    for (const TrashEntry &entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace

class TstTrashStorages : public QObject
{
    Q_OBJECT

private:
    SessionHome m_session;
    std::shared_ptr<PreferenceStore> &m_prefs = m_session.prefs;

    std::unique_ptr<AppState> signIn(MountedServer &server, const QString &user)
    {
        return m_session.signIn(server.fixture.server.url(), user);
    }
    /// Searches the whole tree for `text` and selects every result.
    static void selectFound(AppState &state, const QString &text)
    {
        QCoro::waitFor(state.open(QStringLiteral("/")));
        state.setQuery(text);
        QCoro::waitFor(state.runSearch(text));
        state.selectAll();
    }

private slots:
    void init() { m_session.begin(); }
    void cleanup() { m_session.end(); }

    void eachStorageKeepsItsOwnRecycleBin_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QString>("user");
        // The administrator learns the mounts from the storage list, anyone else from listings.
        for (const QString &user : {QStringLiteral("admin"), QStringLiteral("bob")}) {
            QTest::addRow("classic, %s", qPrintable(user)) << Profile::Classic << user;
            QTest::addRow("alist-new, %s", qPrintable(user)) << Profile::AlistNew << user;
            QTest::addRow("openlist, %s", qPrintable(user)) << Profile::OpenList << user;
        }
    }
    void eachStorageKeepsItsOwnRecycleBin()
    {
        QFETCH(Profile, profile);
        QFETCH(QString, user);
        MountedServer server(profile);
        server.write(QStringLiteral("/files/电影/del-a.mkv"), "A");
        server.write(QStringLiteral("/home/docs/del-b.txt"), "BB");
        server.write(QStringLiteral("/files/nested/sub/del-c.txt"), "CCC");
        server.write(QStringLiteral("/files/keep.txt"), "K");
        auto state = signIn(server, user);
        QVERIFY(state->loggedIn());

        selectFound(*state, QStringLiteral("del-"));
        QCOMPARE(state->selected().size(), 3);
        server.fixture.server.clearRequests();
        const AppState::TrashOutcome outcome = QCoro::waitFor(state->deleteSelected());
        QVERIFY2(!state->error(), qPrintable(state->error().value_or(QString())));
        QCOMPARE(outcome.moved, 3);
        QVERIFY(outcome.refusedNames.isEmpty());
        // The mounts were known beforehand: one folder made and one move per storage, none
        // refused and tried again further down.
        const QList<RecordedRequest> requests = server.fixture.server.requests();
        QCOMPARE(requestCount(requests, QStringLiteral("/api/fs/mkdir")), 3);
        QCOMPARE(requestCount(requests, QStringLiteral("/api/fs/move")), 3);

        TrashService &trash = *state->trashService();
        const QList<TrashEntry> entries = trash.list();
        QCOMPARE(entries.size(), 3);
        const TrashEntry a = *entryNamed(entries, QStringLiteral("del-a.mkv"));
        const TrashEntry b = *entryNamed(entries, QStringLiteral("del-b.txt"));
        const TrashEntry c = *entryNamed(entries, QStringLiteral("del-c.txt"));
        QCOMPARE(a.trashFolder, QStringLiteral("/files/.qov-trash"));
        QCOMPARE(b.trashFolder, QStringLiteral("/home/.qov-trash"));
        QCOMPARE(c.trashFolder, QStringLiteral("/files/nested/.qov-trash"));
        QCOMPARE(server.read(a.batchFolder() + QStringLiteral("/del-a.mkv")), QByteArray("A"));
        QCOMPARE(server.read(b.batchFolder() + QStringLiteral("/del-b.txt")), QByteArray("BB"));
        QCOMPARE(server.read(c.batchFolder() + QStringLiteral("/del-c.txt")), QByteArray("CCC"));
        QVERIFY(!QFile::exists(server.local(QStringLiteral("/files/电影/del-a.mkv"))));

        // The recycle-bin folders stay out of listings and searches, at every depth.
        state->setQuery(QString());
        QCoro::waitFor(state->open(QStringLiteral("/files")));
        QStringList listed = names(state->items());
        listed.sort();
        QCOMPARE(listed, (QStringList{"keep.txt", "nested", "电影"}));
        QCoro::waitFor(state->open(QStringLiteral("/files/nested")));
        QCOMPARE(names(state->items()), QStringList{"sub"});
        QCoro::waitFor(state->open(QStringLiteral("/")));
        QCOMPARE(names(QCoro::waitFor(state->searchTree(QStringLiteral("del-")))), QStringList{});

        // The index names the folder of every entry outside the account's root.
        const QJsonArray raw =
            QJsonDocument::fromJson(
                m_prefs->text(QString::fromLatin1(TrashService::kIndexKey)).value_or(QString()).toUtf8())
                .array();
        QCOMPARE(raw.size(), 3);
        for (const QJsonValue &value : raw)
            QVERIFY(value.toObject().value(QStringLiteral("f")).toString().endsWith(u"/.qov-trash"));

        // Restore makes the folder it came from again.
        QVERIFY(QDir(server.local(QStringLiteral("/files/电影"))).removeRecursively());
        QCOMPARE(QCoro::waitFor(trash.restore(a)), std::optional<QString>(QStringLiteral("del-a.mkv")));
        QCOMPARE(server.read(QStringLiteral("/files/电影/del-a.mkv")), QByteArray("A"));
        QVERIFY(!QFile::exists(server.local(a.batchFolder())));

        // Purge deletes from the entry's own recycle bin.
        QVERIFY(QCoro::waitFor(trash.purge(b)));
        QVERIFY(!QFile::exists(server.local(b.batchFolder())));
        QCOMPARE(trash.stats().count, 1);

        // A name taken meanwhile is never overwritten: the item comes back beside it.
        server.write(QStringLiteral("/files/nested/sub/del-c.txt"), "new");
        QCOMPARE(QCoro::waitFor(trash.restore(c)), std::optional<QString>(QStringLiteral("del-c (1).txt")));
        QCOMPARE(server.read(QStringLiteral("/files/nested/sub/del-c.txt")), QByteArray("new"));
        QCOMPARE(server.read(QStringLiteral("/files/nested/sub/del-c (1).txt")), QByteArray("CCC"));
        QCOMPARE(trash.stats().count, 0);
    }

    void aMoveRefusedAcrossStoragesLosesNothing()
    {
        // The storage list is refused and so, once each time, is the listing that shows /files'
        // mount points: the client cannot know that /files/nested is a storage of its own.
        MountedServer server(Profile::Classic);
        server.write(QStringLiteral("/files/keep.txt"), "K");
        server.write(QStringLiteral("/files/nested/x.txt"), "X");
        auto &test = server.fixture.server;
        test.addFault(Fault::jsonError(403, QStringLiteral("You are not an admin"))
                          .on(QString(), QStringLiteral("^/api/admin/storage/list$")));
        auto state = signIn(server, QStringLiteral("admin"));
        const auto hideMountsOfFiles = [&test] {
            test.addFault(Fault::jsonError(500, QStringLiteral("failed get objs"))
                              .on(QString(), QStringLiteral("^/api/fs/list$"))
                              .withBody(QStringLiteral("\"/files\""))
                              .times(1));
        };

        // A file and a mount point together: the server moves the file, then refuses the mount
        // point as crossing storages. The file stays in the recycle bin, whole.
        QCoro::waitFor(state->open(QStringLiteral("/files")));
        state->selectAll();
        QCOMPARE(state->selected().size(), 2);
        hideMountsOfFiles();
        test.clearRequests();
        const AppState::TrashOutcome mixed = QCoro::waitFor(state->deleteSelected());
        QCOMPARE(mixed.moved, 1);
        QVERIFY(mixed.refusedNames.isEmpty());
        QCOMPARE(state->error(), QStringLiteral("1 项已移到回收站，其余 1 项移动失败，未被删除"));
        const TrashEntry kept = state->trashService()->list().first();
        QCOMPARE(kept.name, QStringLiteral("keep.txt"));
        QCOMPARE(server.read(kept.batchFolder() + QStringLiteral("/keep.txt")), QByteArray("K"));
        QCOMPARE(server.read(QStringLiteral("/files/nested/x.txt")), QByteArray("X"));

        // An item of the nested storage: its recycle bin is looked for further down.
        state->clearSelection();
        QCoro::waitFor(state->open(QStringLiteral("/files/nested")));
        state->selectAll();
        hideMountsOfFiles();
        test.clearRequests();
        const AppState::TrashOutcome outcome = QCoro::waitFor(state->deleteSelected());
        QCOMPARE(outcome.moved, 1);
        QVERIFY(!state->error());
        QCOMPARE(requestCount(test.requests(), QStringLiteral("/api/fs/move")), 2); // refused once
        const TrashEntry entry = state->trashService()->list().first();
        QCOMPARE(entry.trashFolder, QStringLiteral("/files/nested/.qov-trash"));
        QCOMPARE(server.read(entry.batchFolder() + QStringLiteral("/x.txt")), QByteArray("X"));
        // The batch folder made on the wrong storage first did not stay behind; the earlier
        // batch with keep.txt did.
        QCOMPARE(
            QDir(server.local(QStringLiteral("/files/.qov-trash"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QString::number(kept.deletedAt)});
    }

    void aStorageItselfIsNeverMoved()
    {
        MountedServer server(Profile::OpenList); // which would copy the whole storage
        server.write(QStringLiteral("/files/nested/x.txt"), "X");
        for (const QString &user : {QStringLiteral("admin"), QStringLiteral("bob")}) {
            auto state = signIn(server, user);
            QCoro::waitFor(state->open(QStringLiteral("/files")));
            for (const FileItem &item : state->items()) {
                if (item.name() == u"nested")
                    state->toggleSelect(item);
            }
            QCOMPARE(state->selected(), QStringList{"nested"});
            server.fixture.server.clearRequests();
            const AppState::TrashOutcome outcome = QCoro::waitFor(state->deleteSelected());
            QCOMPARE(outcome.moved, 0);
            QVERIFY(outcome.refusedNames.isEmpty()); // not offered for deleting either
            QCOMPARE(state->error(), QStringLiteral("“/files/nested” 是服务器上的存储，不能移到回收站；"
                                                    "要移除存储，请在服务器的管理页面中删除它"));
            QCOMPARE(requestCount(server.fixture.server.requests(), QStringLiteral("/api/fs/move")), 0);
            QCOMPARE(server.read(QStringLiteral("/files/nested/x.txt")), QByteArray("X"));
        }
    }

    void aBadIndexFolderIsNeverUsed_data()
    {
        QTest::addColumn<QJsonValue>("folder");
        QTest::newRow("not a recycle bin") << QJsonValue(QStringLiteral("/docs"));
        QTest::newRow("climbs") << QJsonValue(QStringLiteral("/a/../.qov-trash"));
        QTest::newRow("relative") << QJsonValue(QStringLiteral("rel/.qov-trash"));
        QTest::newRow("backslash") << QJsonValue(QStringLiteral("/x\\..\\y/.qov-trash"));
        QTest::newRow("empty element") << QJsonValue(QStringLiteral("//.qov-trash"));
        QTest::newRow("a number") << QJsonValue(5);
    }
    void aBadIndexFolderIsNeverUsed()
    {
        QFETCH(QJsonValue, folder);
        MountedServer server(Profile::Classic);
        server.write(QStringLiteral("/docs/1700000000000/a.txt"), "A");
        auto state = signIn(server, QStringLiteral("admin"));
        TrashService &trash = *state->trashService();
        const QJsonObject bad{{"p", "/docs/a.txt"}, {"n", "a.txt"},         {"s", 1},
                              {"d", false},         {"t", 1700000000000.0}, {"f", folder}};
        const QString key = QString::fromLatin1(TrashService::kIndexKey);
        m_prefs->setText(key, QString::fromUtf8(QJsonDocument(QJsonArray{bad}).toJson()));
        QCOMPARE(trash.list().size(), 0);
        QCoro::waitFor(trash.empty());
        QCOMPARE(server.read(QStringLiteral("/docs/1700000000000/a.txt")), QByteArray("A"));
        // Kept as it was through the next write.
        server.write(QStringLiteral("/files/b.txt"), "B");
        QCoro::waitFor(state->open(QStringLiteral("/files")));
        state->selectAll();
        QCOMPARE(QCoro::waitFor(state->deleteSelected()).moved, 1);
        const QJsonArray raw = QJsonDocument::fromJson(m_prefs->text(key).value_or(QString()).toUtf8()).array();
        QCOMPARE(raw.size(), 2);
        QCOMPARE(raw.at(0).toObject(), bad);
    }

    void aStorageWithoutRecycleBinOffersDeletingForGood()
    {
        MountedServer server(Profile::Classic);
        server.write(QStringLiteral("/home/r.txt"), "R");
        server.write(QStringLiteral("/files/ok.txt"), "O");
        // The /home storage makes no folders (a read-only driver).
        server.fixture.server.addFault(Fault::jsonError(500, QStringLiteral("not implement"))
                                           .on(QString(), QStringLiteral("^/api/fs/mkdir$"))
                                           .withBody(QStringLiteral("\"/home/")));
        auto state = signIn(server, QStringLiteral("admin"));
        selectFound(*state, QStringLiteral(".txt"));
        QCOMPARE(state->selected().size(), 2);
        const AppState::TrashOutcome outcome = QCoro::waitFor(state->deleteSelected());
        QCOMPARE(outcome.moved, 1);
        QCOMPARE(outcome.refusedNames, QStringList{"/home/r.txt"});
        QCOMPARE(outcome.refusedStorages, QStringList{"/home"});
        QCOMPARE(outcome.serverWords, QStringLiteral("not implement"));
        QCOMPARE(state->error(),
                 QStringLiteral("“/home” 不支持回收站：服务器不允许在其中建立回收站或移动文件，文件未被删除"));
        // Nothing of it was deleted or indexed; deleting for good is a separate, agreed step.
        QCOMPARE(server.read(QStringLiteral("/home/r.txt")), QByteArray("R"));
        QCOMPARE(state->trashService()->list().size(), 1);
        // Not for another session: the paths would name that account's files.
        AppState::TrashOutcome stale = outcome;
        stale.session = nullptr;
        QCoro::waitFor(state->deleteRefused(stale));
        QCOMPARE(server.read(QStringLiteral("/home/r.txt")), QByteArray("R"));
        QCoro::waitFor(state->deleteRefused(outcome));
        QVERIFY(!QFile::exists(server.local(QStringLiteral("/home/r.txt"))));
    }
};

QTEST_GUILESS_MAIN(TstTrashStorages)
#include "tst_trash_storages.moc"
