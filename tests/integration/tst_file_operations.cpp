#include "api_fixture.h"
#include "coro_test.h"

#include "storage/window_memory.h"
#include "state/app_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qovtest;

namespace {

QStringList names(const QList<FileItem> &items)
{
    QStringList list;
    for (const FileItem &item : items)
        list << item.name();
    return list;
}

int requestsTo(const AlistTestServer &server, const QString &path)
{
    int count = 0;
    for (const RecordedRequest &request : server.requests())
        count += request.decodedPath == path;
    return count;
}

} // namespace

class TstFileOperations : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::shared_ptr<PreferenceStore> m_prefs;

    struct Session
    {
        ApiFixture fixture;
        std::unique_ptr<AppState> state;
    };
    std::unique_ptr<Session> open()
    {
        auto session = std::make_unique<Session>();
        session->state = std::make_unique<AppState>(
            ConfigStore(m_home.filePath(QStringLiteral("cfg-%1.json").arg(QTest::currentTestFunction()))), m_prefs);
        return session;
    }
    void login(Session &s, const QString &folder)
    {
        const ServerConfig config{s.fixture.server.url(), QStringLiteral("ann"), QStringLiteral("ann123")};
        QCoro::waitFor(s.state->login(config));
        QVERIFY(s.state->loggedIn());
        if (folder != u"/")
            QCoro::waitFor(s.state->open(folder));
    }
    void select(AppState &state, const QStringList &wanted)
    {
        for (const FileItem &item : state.items()) {
            if (wanted.contains(item.name()))
                state.toggleSelect(item);
        }
    }

private slots:
    void init()
    {
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        m_prefs = std::make_shared<PreferenceStore>(
            m_home.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())));
        QCoro::waitFor(WindowMemoryStore::init(m_prefs));
    }
    void cleanup() { WindowMemoryStore::detach(); }

    void deleteMovesIntoOneBatchAndRestores()
    {
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/docs/a.txt"), "A");
        s->fixture.write(QStringLiteral("/home/ann/docs/b.txt"), "BB");
        s->fixture.write(QStringLiteral("/home/ann/docs/keep.txt"), "K");
        login(*s, QStringLiteral("/docs"));
        AppState &state = *s->state;
        select(state, {"b.txt", "a.txt"});
        QCoro::waitFor(state.deleteSelected());
        QVERIFY(state.selected().isEmpty());
        QCOMPARE(names(state.items()), QStringList{"keep.txt"});

        TrashService &trash = *state.trashService();
        const QList<TrashEntry> entries = trash.list();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).deletedAt, entries.at(1).deletedAt);
        QStringList paths{entries.at(0).path, entries.at(1).path};
        paths.sort();
        QCOMPARE(paths, (QStringList{"/docs/a.txt", "/docs/b.txt"}));
        QCOMPARE(trash.stats().totalSize, 3);
        const QString batch = QStringLiteral("/home/ann/.qov-trash/%1").arg(entries.first().deletedAt);
        QCOMPARE(s->fixture.read(batch + "/a.txt"), QByteArray("A"));

        // The index keeps its keys in order, with the server after them.
        const QString raw = m_prefs->text(TrashService::kIndexKey).value_or(QString());
        QVERIFY2(raw.startsWith(QStringLiteral("[{\"p\":\"/docs/a.txt\",\"n\":\"a.txt\",\"s\":1,\"d\":false,\"t\":")), qPrintable(raw));
        QVERIFY(raw.contains(QStringLiteral(",\"srv\":\"%1|ann\"}").arg(s->fixture.server.url())));

        const TrashEntry a = entries.at(0).name == u"a.txt" ? entries.at(0) : entries.at(1);
        const TrashEntry b = entries.at(0).name == u"b.txt" ? entries.at(0) : entries.at(1);
        QVERIFY(QCoro::waitFor(trash.restore(a)));
        QCOMPARE(s->fixture.read(QStringLiteral("/home/ann/docs/a.txt")), QByteArray("A"));
        QVERIFY(QFileInfo::exists(s->fixture.local(batch))); // b is still in it
        QVERIFY(QCoro::waitFor(trash.restore(b)));
        QVERIFY(!QFileInfo::exists(s->fixture.local(batch)));
        QCOMPARE(trash.list().size(), 0);
    }

    void restoreWhenTheFolderIsGoneAndTwoBatches()
    {
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/old/x.txt"), "1");
        login(*s, QStringLiteral("/old"));
        AppState &state = *s->state;
        select(state, {"x.txt"});
        QCoro::waitFor(state.deleteSelected());
        QTest::qWait(5); // a second batch of its own
        s->fixture.write(QStringLiteral("/home/ann/old/x.txt"), "2");
        QCoro::waitFor(state.refresh());
        select(state, {"x.txt"});
        QCoro::waitFor(state.deleteSelected());
        TrashService &trash = *state.trashService();
        QCOMPARE(trash.list().size(), 2);
        QVERIFY(trash.list().at(0).deletedAt > trash.list().at(1).deletedAt); // newest first

        QDir(s->fixture.local(QStringLiteral("/home/ann/old"))).removeRecursively();
        QVERIFY(QCoro::waitFor(trash.restore(trash.list().at(0))));
        QCOMPARE(s->fixture.read(QStringLiteral("/home/ann/x.txt")), QByteArray("2")); // into "/"
        QCOMPARE(trash.list().size(), 1);
        QVERIFY(QCoro::waitFor(trash.purge(trash.list().at(0))));
        QCOMPARE(trash.stats().count, 0);
    }

    void indexBelongsToItsServer()
    {
        auto s = open();
        login(*s, QStringLiteral("/"));
        TrashService &trash = *s->state->trashService();
        const QString others = QStringLiteral(
            "[{\"p\":\"/a\",\"n\":\"a\",\"s\":1,\"d\":false,\"t\":1700000000000,\"srv\":\"http://other|bob\"},"
            "{\"p\":\"/old\",\"n\":\"old\",\"s\":5,\"d\":false,\"t\":1600000000000}]");
        m_prefs->setText(TrashService::kIndexKey, others);
        QCOMPARE(trash.list().size(), 1); // the old entry without a server shows everywhere
        QCOMPARE(trash.list().first().path, QStringLiteral("/old"));
        QCoro::waitFor(trash.empty());
        const QList<TrashEntry> left = trash.readIndex();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().server, QStringLiteral("http://other|bob"));
        QVERIFY(!QCoro::waitFor(trash.purge(left.first())));

        m_prefs->setText(TrashService::kIndexKey, QStringLiteral("[{\"p\": 5}]"));
        QCOMPARE(trash.list().size(), 0);
        m_prefs->setText(TrashService::kIndexKey, QStringLiteral("not json"));
        QCOMPARE(trash.stats().count, 0);
        s->fixture.server.clearRequests();
        QCOMPARE(QCoro::waitFor(trash.moveManyToTrash({}, QStringLiteral("/"))), 0);
        QVERIFY(s->fixture.server.requests().isEmpty());
    }

    void refusalsBecomeTheError()
    {
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/a.txt"), "A");
        s->fixture.write(QStringLiteral("/home/ann/b.txt"), "B");
        login(*s, QStringLiteral("/"));
        AppState &state = *s->state;

        QCoro::waitFor(state.rename(state.items().at(0), QStringLiteral("b.txt")));
        QCOMPARE(state.error(), QStringLiteral("file [b.txt] exists"));

        // Nothing reached the recycle bin: nothing is deleted, and the user is told.
        s->fixture.server.addFault(Fault::jsonError(500, QStringLiteral("failed move")).on(QString(), QStringLiteral("^/api/fs/move$")).times(1));
        select(state, {"a.txt"});
        QCoro::waitFor(state.deleteSelected());
        QCOMPARE(state.error(), AppState::kNothingMovedToTrash);
        QCOMPARE(state.selected(), QStringList{"a.txt"});
        QVERIFY(QFile::exists(s->fixture.local(QStringLiteral("/home/ann/a.txt"))));

        s->fixture.server.clearRequests();
        state.clearSelection();
        QCoro::waitFor(state.moveSelected(QStringLiteral("/x")));
        QCOMPARE(requestsTo(s->fixture.server, QStringLiteral("/api/fs/move")), 0);

        QCoro::waitFor(state.mkdir(QStringLiteral("新建文件夹")));
        QVERIFY(QFileInfo(s->fixture.local(QStringLiteral("/home/ann/新建文件夹"))).isDir());
        select(state, {"a.txt", "b.txt"});
        QCoro::waitFor(state.copySelected(QStringLiteral("/新建文件夹")));
        QVERIFY(state.selected().isEmpty());
        QCOMPARE(s->fixture.read(QStringLiteral("/home/ann/新建文件夹/b.txt")), QByteArray("B"));
        QCoro::waitFor(state.deleteForever({"b.txt"}));
        QVERIFY(!QFile::exists(s->fixture.local(QStringLiteral("/home/ann/b.txt"))));
    }

    void uploadsThenOneReload()
    {
        auto s = open();
        login(*s, QStringLiteral("/"));
        AppState &state = *s->state;
        const QString local = m_home.filePath(QStringLiteral("up"));
        QDir().mkpath(local + "/f1/inner");
        QDir().mkpath(local + "/f2");
        for (const char *file : {"/one.txt", "/f1/inner/x.txt", "/f2/y.txt"}) {
            QFile f(local + QString::fromUtf8(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("data");
        }
        s->fixture.server.clearRequests();
        QCoro::waitFor(state.uploadFiles({local + "/f1", local + "/one.txt", local + "/f2"}));
        TransferManager &queue = *state.transferManager();
        QStringList order;
        for (const auto &task : queue.tasks())
            order << task->name;
        QCOMPARE(order, (QStringList{"one.txt", "x.txt", "y.txt"}));
        QCOMPARE(queue.finishedCount(), 3);
        QCOMPARE(requestsTo(s->fixture.server, QStringLiteral("/api/fs/list")), 1);
        QCOMPARE(names(state.items()), (QStringList{"f1", "f2", "one.txt"}));
        QVERIFY(QFileInfo(s->fixture.local(QStringLiteral("/home/ann/f1/inner"))).isDir());
    }

    void downloadsOfTheSelection()
    {
        auto s = open();
        s->fixture.write(QStringLiteral("/home/ann/a.txt"), "A");
        s->fixture.write(QStringLiteral("/home/ann/b.txt"), "B");
        s->fixture.write(QStringLiteral("/home/ann/dir/c.txt"), "C");
        login(*s, QStringLiteral("/"));
        AppState &state = *s->state;
        state.transferManager()->setMaxConcurrent(0); // plan only
        select(state, {"b.txt", "dir", "a.txt"});
        const QString target = m_home.filePath(QStringLiteral("dl"));
        state.downloadSelected(target);
        QTRY_COMPARE(state.transferManager()->tasks().size(), 3);
        QStringList sources;
        for (const auto &task : state.transferManager()->tasks())
            sources << task->sourcePath;
        QCOMPARE(sources, (QStringList{"/a.txt", "/b.txt", "/dir/c.txt"}));
        QCOMPARE(state.selected().size(), 3); // downloads keep the selection
    }
};

QTEST_GUILESS_MAIN(TstFileOperations)
#include "tst_file_operations.moc"
