// Names a target folder already holds, for uploads, moves, copies, restores and downloads:
// nothing is replaced unless the user chose so, and a replacement never costs the old file
// before the new one is whole.

#include "api_fixture.h"
#include "coro_test.h"

#include "session_home.h"

#include "net/cancel_token.h"
#include "net/replacement_journal.h"
#include "storage/preference_store.h"
#include "storage/settings_store.h"

#include <QtTest>

using namespace qovtest;

// Registering these enums with the meta-type system lets the data tables below carry them in
// columns and lets QFETCH read them back; without it the data functions would not compile.
Q_DECLARE_METATYPE(ConflictChoice)
Q_DECLARE_METATYPE(TransferState)
Q_DECLARE_METATYPE(ConflictDefault)

namespace {

/// What the server's folder holds on disk, its own upload temporaries left out.
QStringList namesIn(const QString &localDir)
{
    // Hidden is included, so dot-named leftovers, such as a replacement's temporary file, stay
    // visible to the checks. The expected lists in the tests are written in name order.
    QStringList names = QDir(localDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Only names that both start with ".upload-" and end with ".part" are dropped. Any other
    // temporary, such as one ending ".qovreplace", is still counted.
    names.removeIf([](const QString &name) {
        return name.startsWith(QLatin1String(".upload-")) && name.endsWith(QLatin1String(".part"));
    });
    return names;
}

} // namespace

// Each test builds its own server fixture and signs in through the shared session home. It then
// drives uploads, moves, copies, restores or downloads onto taken names and compares the resulting
// folder contents, name by name and byte by byte.
class TstConflicts : public QObject
{
    Q_OBJECT

private:
    // Holds settings.ini for the settings store, which initTestCase creates once for the whole
    // run, so the directory must outlive every test.
    QTemporaryDir m_settingsDir;
    // Gives each test a fresh session: init() begins it and cleanup() ends it.
    SessionHome m_session;
    // This alias depends on declaration order. m_session is declared above it and so is built
    // first; moving the alias above it would bind to an unbuilt member.
    QTemporaryDir &m_home = m_session.dir;

    // Signs in as "ann" against this fixture's server and waits for the folder to open, so items()
    // already reflects the listing when the caller starts.
    std::unique_ptr<AppState> signIn(ApiFixture &fixture, const QString &folder)
    {
        auto state = m_session.signIn(fixture.server.url(), QStringLiteral("ann"));
        QCoro::waitFor(state->open(folder));
        return state;
    }
    QString localFile(const QString &name, const QByteArray &bytes)
    {
        // Source files are kept apart per test function and data row. For example, row "classic,
        // replace" writes to "src-uploadOntoAnExistingFile-classic, replace/report.txt", so rows
        // never see each other's files.
        const QString path = m_home.filePath(
            QStringLiteral("src-%1-%2/%3").arg(QTest::currentTestFunction(), QTest::currentDataTag(), name));
        writeFileAt(path, bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        // The settings the questions read (their defaults unless a test sets one).
        QCoro::waitFor(SettingsStore::create(
            std::make_shared<PreferenceStore>(m_settingsDir.filePath(QStringLiteral("settings.ini")))));
    }
    void init() { m_session.begin(); }
    void cleanup() { m_session.end(); }

    // Three profiles times three choices gives nine rows. "after" is the sorted folder listing and
    // "newLandsAs" is where "the new report" should end up.
    void uploadOntoAnExistingFile_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<ConflictChoice>("choice");
        QTest::addColumn<QStringList>("after"); // the folder's names afterwards
        QTest::addColumn<QString>("newLandsAs"); // where the new bytes are ("" for nowhere)
        const QList<QPair<const char *, Profile>> profiles{
            {"classic", Profile::Classic}, {"alist-new", Profile::AlistNew}, {"openlist", Profile::OpenList}};
        for (const auto &[tag, profile] : profiles) {
            // Replace leaves a single name holding the new bytes, whatever the server profile.
            QTest::addRow("%s, replace", tag)
                << profile << ConflictChoice::Replace << QStringList{"report.txt"} << "report.txt";
            // Skip leaves only the old file, and the test also expects no transfer task to be
            // queued.
            QTest::addRow("%s, skip", tag) << profile << ConflictChoice::Skip << QStringList{"report.txt"} << "";
            // Keep both gives the new file the first free numbered name, "report (1).txt". The old
            // name keeps its bytes.
            QTest::addRow("%s, keep both", tag) << profile << ConflictChoice::KeepBoth
                                                << QStringList{"report (1).txt", "report.txt"} << "report (1).txt";
        }
    }
    void uploadOntoAnExistingFile()
    {
        QFETCH(Profile, profile);
        QFETCH(ConflictChoice, choice);
        QFETCH(QStringList, after);
        QFETCH(QString, newLandsAs);
        ApiFixture fixture(profile);
        const QString folder = fixture.local(QStringLiteral("/home/ann/docs"));
        writeFileAt(folder + QStringLiteral("/report.txt"), "old");
        auto state = signIn(fixture, QStringLiteral("/docs"));
        const QString upload = localFile(QStringLiteral("report.txt"), "the new report");

        // Every question is recorded. Each is answered with the row's choice and forAll set to
        // false.
        QList<ConflictQuestion> asked;
        QCoro::waitFor(state->uploadFiles({upload}, [&](const ConflictQuestion &question) {
            asked << question;
            return std::optional<ConflictAnswer>(ConflictAnswer{choice, false});
        }));
        // A single file onto a single taken name asks exactly once.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().name, QStringLiteral("report.txt"));
        // The sizes come from the bytes: "old" is 3 bytes and "the new report" is 14.
        QCOMPARE(asked.first().oldSize, 3);
        QCOMPARE(asked.first().newSize, 14);
        // The upload can still be running after uploadFiles returns, so this polls until the
        // manager reports nothing active before the disk is read.
        QTRY_VERIFY(!state->transferManager()->hasActive());
        QCOMPARE(namesIn(folder), after);
        if (newLandsAs.isEmpty()) {
            QCOMPARE(readFileAt(folder + QStringLiteral("/report.txt")), QByteArray("old"));
            QVERIFY(state->transferManager()->tasks().isEmpty());
        } else {
            QCOMPARE(readFileAt(folder + u'/' + newLandsAs), QByteArray("the new report"));
            // With keep both, the old file must still hold its original three bytes.
            if (newLandsAs != u"report.txt")
                QCOMPARE(readFileAt(folder + QStringLiteral("/report.txt")), QByteArray("old"));
        }
        // The listing shows the result, and never the temporary name of a replacement.
        QStringList shown;
        // The listing is compared as well as the disk, to show the view was refreshed to the same
        // names.
        for (const FileItem &item : state->items())
            shown << item.name();
        shown.sort();
        QCOMPARE(shown, after);
    }

    // A folder the target holds already is merged: its taken names are asked about one by one.
    void aFolderUploadMerges()
    {
        ApiFixture fixture;
        const QString album = fixture.local(QStringLiteral("/home/ann/docs/album"));
        writeFileAt(album + QStringLiteral("/a.jpg"), "old a");
        writeFileAt(album + QStringLiteral("/sub/b.jpg"), "old b");
        auto state = signIn(fixture, QStringLiteral("/docs"));
        // The local tree mirrors the remote album and adds new.jpg, which has no counterpart on
        // the server.
        const QString local = m_home.filePath(QStringLiteral("merge/album"));
        writeFileAt(local + QStringLiteral("/a.jpg"), "new a");
        writeFileAt(local + QStringLiteral("/sub/b.jpg"), "new b");
        writeFileAt(local + QStringLiteral("/new.jpg"), "new");
        QStringList asked;
        QCoro::waitFor(
            state->uploadFiles({local}, [&](const ConflictQuestion &question) -> std::optional<ConflictAnswer> {
                // Each entry records the target folder, the name and how many questions remain.
                // The first answer is Replace and every later one is Skip.
                asked << QStringLiteral("%1/%2 %3").arg(question.targetFolder, question.name).arg(question.remaining);
                return ConflictAnswer{asked.size() == 1 ? ConflictChoice::Replace : ConflictChoice::Skip, false};
            }));
        QTRY_VERIFY(!state->transferManager()->hasActive());
        // The remaining count falls from 1 to 0 across the two taken names. new.jpg is never asked
        // about, because its name is free.
        QCOMPARE(asked, (QStringList{"/docs/album/a.jpg 1", "/docs/album/sub/b.jpg 0"}));
        QCOMPARE(readFileAt(album + QStringLiteral("/a.jpg")), QByteArray("new a"));
        QCOMPARE(readFileAt(album + QStringLiteral("/sub/b.jpg")), QByteArray("old b"));
        QCOMPARE(readFileAt(album + QStringLiteral("/new.jpg")), QByteArray("new"));
        // The album and its sub folder are merged into, not duplicated as "album (1)".
        QCOMPARE(namesIn(album), (QStringList{"a.jpg", "new.jpg", "sub"}));
    }

    void cancellingStopsEverything()
    {
        ApiFixture fixture;
        const QString folder = fixture.local(QStringLiteral("/home/ann/docs"));
        writeFileAt(folder + QStringLiteral("/a.txt"), "A");
        writeFileAt(folder + QStringLiteral("/b.txt"), "B");
        auto state = signIn(fixture, QStringLiteral("/docs"));
        const QString a = localFile(QStringLiteral("a.txt"), "new a");
        const QString b = localFile(QStringLiteral("b.txt"), "new b");
        const QString c = localFile(QStringLiteral("c.txt"), "new c");
        int asked = 0;
        // c.txt comes first and has no conflict. a.txt is the first conflict (one more remaining)
        // and b.txt the last.
        QCoro::waitFor(state->uploadFiles({c, a, b}, [&](const ConflictQuestion &question) {
            ++asked;
            // The first conflict says one more follows; the answer for it is a cancel.
            return question.remaining == 1
                     ? std::optional<ConflictAnswer>(ConflictAnswer{ConflictChoice::Replace, false})
                     : std::nullopt;
        }));
        // Both conflicts were asked: Replace for a.txt, then an empty answer for b.txt.
        QCOMPARE(asked, 2);
        // Cancelling drops the whole run, including the already answered a.txt and the
        // conflict-free c.txt queued before it.
        QVERIFY(state->transferManager()->tasks().isEmpty()); // not even c.txt
        QCOMPARE(namesIn(folder), (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(readFileAt(folder + QStringLiteral("/a.txt")), QByteArray("A"));
    }

    void aCutReplacementKeepsTheOldFile_data() { addProfiles(); }
    void aCutReplacementKeepsTheOldFile()
    {
        QFETCH(Profile, profile);
        ApiFixture fixture(profile);
        const QString folder = fixture.local(QStringLiteral("/home/ann/docs"));
        // The old file is 100,000 bytes, while the upload below is 16 MiB. Its hash is compared
        // after the cut.
        const QByteArray old = pattern(100'000);
        writeFileAt(folder + QStringLiteral("/big.bin"), old);
        auto api = fixture.loggedIn(QStringLiteral("ann"));
        const QString upload = localFile(QStringLiteral("big.bin"), pattern(16 * 1024 * 1024));
        // The server holds the body back, so the cut comes while it is still arriving (whole, or
        // its first piece where the server takes uploads in pieces).
        fixture.server.addFault(
            Fault::latency(500).on(QStringLiteral("PUT"), QStringLiteral("^/api/fs/(put|multipart/chunk)$")));
        CancelToken token;
        auto running =
            failureOf(api->uploadFile(upload, QStringLiteral("/docs"), QStringLiteral("big.bin"), {}, &token, true));
        // Polls until exactly one body request, either the whole put or the first chunk, has
        // reached the server. The cancel then lands mid-transfer.
        QTRY_VERIFY(requestCount(fixture.server.requests(), QStringLiteral("/api/fs/put"))
                        + requestCount(fixture.server.requests(), QStringLiteral("/api/fs/multipart/chunk"))
                    == 1);
        token.cancel();
        // Only completion matters here; whether the outcome was a failure is not checked.
        QCoro::waitFor(std::move(running)); // a cut upload may end either way: the files count
        // Waits for the server to finish handling every request before inspecting its disk, so a
        // late write cannot slip in after the checks.
        QTRY_COMPARE(fixture.server.requestsInFlight(), 0);
        // The old file's hash must be unchanged after the cut.
        QCOMPARE(sha256(folder + QStringLiteral("/big.bin")),
                 QCryptographicHash::hash(old, QCryptographicHash::Sha256));
        QCOMPARE(namesIn(folder), QStringList{"big.bin"}); // no temporary file behind
    }

    // The server refuses the name taken after the check; the user is asked, and the answer holds.
    // A replacement whose temporary file could not be removed (the server refused the rename
    // and then the removal) leaves it noted; the next sign-in removes it, and nothing else.
    void aTemporaryFileLeftBehindGoesAtTheNextSignIn()
    {
        ApiFixture fixture;
        const QString folder = fixture.local(QStringLiteral("/home/ann/docs"));
        writeFileAt(folder + QStringLiteral("/report.txt"), "old");
        const QString upload = localFile(QStringLiteral("report.txt"), "new");
        {
            // The scope ends this state before the second sign-in, so that sign-in starts without
            // the first one's session.
            auto state = signIn(fixture, QStringLiteral("/docs"));
            // Both the rename that would put the temporary file in place and the removal that
            // would clean it up are refused with a 500 error.
            fixture.server.addFault(Fault::jsonError(500, QStringLiteral("failed to rename"))
                                        .on(QStringLiteral("POST"), QStringLiteral("^/api/fs/rename$")));
            fixture.server.addFault(Fault::jsonError(500, QStringLiteral("failed to remove"))
                                        .on(QStringLiteral("POST"), QStringLiteral("^/api/fs/remove$")));
            QVERIFY(waitForFailure(state->api()->uploadFile(upload, QStringLiteral("/docs"),
                                                            QStringLiteral("report.txt"), {}, nullptr, true)));
            // Faults are cleared before the next sign-in, so its cleanup removal can succeed.
            fixture.server.clearFaults();
        }
        QStringList left = namesIn(folder);
        // The folder holds exactly two names: the untouched report.txt and one temporary file.
        QCOMPARE(left.size(), 2);
        left.removeAll(QStringLiteral("report.txt"));
        QVERIFY2(left.first().endsWith(QLatin1String(".qovreplace")), qPrintable(left.first()));
        QCOMPARE(readFileAt(folder + QStringLiteral("/report.txt")), QByteArray("old"));
        // A name of any other making in the notes is never removed.
        ReplacementJournal journal(m_session.prefs, fixture.server.url() + QStringLiteral("|ann"));
        // The failed replacement noted exactly the path of its temporary file.
        QCOMPARE(journal.paths(), QStringList{QStringLiteral("/docs/") + left.first()});
        // A real file is noted next to the temporary one to show that cleanup does not remove it.
        journal.add(QStringLiteral("/docs/report.txt"));
        // Another account's notes are its own.
        ReplacementJournal other(m_session.prefs, fixture.server.url() + QStringLiteral("|bob"));
        other.add(QStringLiteral("/x/.a.1.qovreplace"));

        auto again = signIn(fixture, QStringLiteral("/docs"));
        // The next sign-in clears both of ann's entries. It polls because the cleanup may end
        // after the sign-in returns.
        QTRY_COMPARE(journal.paths(), QStringList());
        // Only the temporary file was removed. report.txt survives even though its path was noted.
        QCOMPARE(namesIn(folder), QStringList{"report.txt"});
        QCOMPARE(readFileAt(folder + QStringLiteral("/report.txt")), QByteArray("old"));
        // Bob's note is left as it was, because the cleanup only touched ann's journal.
        QCOMPARE(other.paths(), QStringList{"/x/.a.1.qovreplace"});
    }

    void aNameTakenAfterTheCheckIsAsked_data()
    {
        // One row per choice. "ends" is the task's final state after the user settles the refusal.
        QTest::addColumn<ConflictChoice>("choice");
        QTest::addColumn<QStringList>("after"); // name=content of the folder afterwards
        QTest::addColumn<TransferState>("ends");
        // "late (1).txt" is made after the refusal as well: keeping both looks again.
        QTest::newRow("replace") << ConflictChoice::Replace << QStringList{"late (1).txt=taken too", "late.txt=mine"}
                                 << TransferState::Success;
        // Skip leaves the other program's file in place and ends the task as Canceled rather than
        // Failed.
        QTest::newRow("skip") << ConflictChoice::Skip
                              << QStringList{"late (1).txt=taken too", "late.txt=someone else's"}
                              << TransferState::Canceled;
        // Because "late (1).txt" is taken before settling, keeping both has to choose again and
        // lands at "late (2).txt".
        QTest::newRow("keep both") << ConflictChoice::KeepBoth
                                   << QStringList{"late (1).txt=taken too", "late (2).txt=mine",
                                                  "late.txt=someone else's"}
                                   << TransferState::Success;
    }
    void aNameTakenAfterTheCheckIsAsked()
    {
        QFETCH(ConflictChoice, choice);
        QFETCH(QStringList, after);
        QFETCH(TransferState, ends);
        ApiFixture fixture;
        const QString folder = fixture.local(QStringLiteral("/home/ann/docs"));
        // The folder exists but is empty when the listing is read, so the upload sees no conflict
        // up front.
        QDir().mkpath(folder);
        auto state = signIn(fixture, QStringLiteral("/docs"));
        // Made behind the listing's back, after it was read.
        writeFileAt(folder + QStringLiteral("/late.txt"), "someone else's");
        const QString upload = localFile(QStringLiteral("late.txt"), "mine");
        QSignalSpy asking(state->transferManager(), &TransferManager::nameTaken);
        int asked = 0;
        // This callback must not run, because the listing held no conflict. The answer it would
        // give is never used.
        QCoro::waitFor(state->uploadFiles({upload}, [&](const ConflictQuestion &) {
            ++asked;
            return std::optional<ConflictAnswer>(ConflictAnswer{ConflictChoice::Replace, true});
        }));
        QCOMPARE(asked, 0);
        const auto task = state->transferManager()->tasks().first();
        // The server's refusal ends the task as Failed rather than overwriting the file.
        QTRY_COMPARE(task->state, TransferState::Failed);
        QCOMPARE(task->error, QStringLiteral("“late.txt” 已存在，未替换"));
        QCOMPARE(task->attempts, TransferManager::kMaxAutoRetries); // the same refusal would follow
        QCOMPARE(readFileAt(folder + QStringLiteral("/late.txt")), QByteArray("someone else's"));

        // The question follows, with what holds the name now.
        QTRY_COMPARE(asking.size(), 1);
        // The signal's first argument is the failed task's id, which settleConflict takes back
        // below.
        QCOMPARE(asking.first().first().toString(), task->id);
        QVERIFY(task->takenBy);
        // takenBy holds what now occupies the name: "someone else's" is 14 bytes.
        QCOMPARE(task->takenBy->size(), 14);
        // Taking "late (1).txt" now shows that keep both picks a free name when settled, not when
        // the refusal came.
        writeFileAt(folder + QStringLiteral("/late (1).txt"), "taken too");
        // Settling re-runs the task with the chosen answer. The test waits up to 10 s for it to
        // reach the row's final state.
        state->transferManager()->settleConflict(task->id, choice);
        QTRY_COMPARE_WITH_TIMEOUT(task->state, ends, 10000);
        QVERIFY(!state->transferManager()->hasActive());
        QStringList found;
        for (const QString &name : namesIn(folder))
            found << name + u'=' + QString::fromUtf8(readFileAt(folder + u'/' + name));
        QCOMPARE(found, after);
        // Settling caused no second nameTaken signal.
        QCOMPARE(asking.size(), 1); // asked once
    }

    // Two items of /docs go to /dest, which holds both names: the answers decide each.
    void moveAndCopyOntoTakenNames_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<ConflictChoice>("choice");
        QTest::addColumn<bool>("forAll");
        QTest::addColumn<QStringList>("dest"); // /dest afterwards: name=content
        QTest::addColumn<QStringList>("source"); // /docs afterwards
        // Three profiles times move or copy times three choices gives eighteen rows.
        const QList<QPair<const char *, Profile>> profiles{
            {"classic", Profile::Classic}, {"alist-new", Profile::AlistNew}, {"openlist", Profile::OpenList}};
        const QStringList old{"a.txt=old a", "b.txt=old b"};
        const QStringList mine{"a.txt=new a", "b.txt=new b"};
        for (const auto &[tag, profile] : profiles) {
            for (const bool copy : {false, true}) {
                const char *verb = copy ? "copy" : "move";
                // A copy leaves the sources in /docs; a move leaves /docs empty.
                const QStringList left = copy ? mine : QStringList{};
                QTest::addRow("%s, %s, replace", tag, verb)
                    << profile << copy << ConflictChoice::Replace << false << mine << left;
                // Skip for all leaves /dest old and /docs full for both verbs, since nothing was
                // moved or copied.
                QTest::addRow("%s, %s, skip for all", tag, verb)
                    << profile << copy << ConflictChoice::Skip << true << old << mine;
                // Keep both puts each new file at the first free numbered name beside the old one.
                QTest::addRow("%s, %s, keep both", tag, verb)
                    << profile << copy << ConflictChoice::KeepBoth << false
                    << QStringList{"a (1).txt=new a", "a.txt=old a", "b (1).txt=new b", "b.txt=old b"} << left;
            }
        }
    }
    void moveAndCopyOntoTakenNames()
    {
        QFETCH(Profile, profile);
        QFETCH(bool, copy);
        QFETCH(ConflictChoice, choice);
        QFETCH(bool, forAll);
        QFETCH(QStringList, dest);
        QFETCH(QStringList, source);
        ApiFixture fixture(profile);
        const QString docs = fixture.local(QStringLiteral("/home/ann/docs"));
        const QString target = fixture.local(QStringLiteral("/home/ann/dest"));
        writeFileAt(docs + QStringLiteral("/a.txt"), "new a");
        writeFileAt(docs + QStringLiteral("/b.txt"), "new b");
        writeFileAt(target + QStringLiteral("/a.txt"), "old a");
        writeFileAt(target + QStringLiteral("/b.txt"), "old b");
        auto state = signIn(fixture, QStringLiteral("/docs"));
        // Both a.txt and b.txt are selected. Both names are taken in /dest.
        state->selectAll();
        QList<int> remaining; // "apply to all" is offered for the one after the first
        // Each call records the remaining count and answers with the row's choice and forAll flag.
        const ConflictRun::Ask ask = [&](const ConflictQuestion &question) -> std::optional<ConflictAnswer> {
            remaining << question.remaining;
            return ConflictAnswer{choice, forAll};
        };
        if (copy)
            QCoro::waitFor(state->copySelected(QStringLiteral("/dest"), ask));
        else
            QCoro::waitFor(state->moveSelected(QStringLiteral("/dest"), ask));
        QVERIFY2(!state->error(), qPrintable(state->error().value_or(QString())));
        // With forAll, the first answer covers b.txt too, so only one question is asked (remaining
        // 1). Without it there are two, with 1 then 0.
        QCOMPARE(remaining, forAll ? QList<int>{1} : (QList<int>{1, 0}));
        // Lists a folder as name=content lines in namesIn order, to match the row's expected
        // lists.
        const auto contents = [](const QString &dir) {
            QStringList list;
            for (const QString &name : namesIn(dir))
                list << name + u'=' + QString::fromUtf8(readFileAt(dir + u'/' + name));
            return list;
        };
        QCOMPARE(contents(target), dest);
        QCOMPARE(contents(docs), source);
    }

    void cancellingAMoveChangesNothing()
    {
        ApiFixture fixture;
        const QString docs = fixture.local(QStringLiteral("/home/ann/docs"));
        writeFileAt(docs + QStringLiteral("/a.txt"), "new a");
        writeFileAt(docs + QStringLiteral("/z.txt"), "z");
        writeFileAt(fixture.local(QStringLiteral("/home/ann/dest/a.txt")), "old a");
        auto state = signIn(fixture, QStringLiteral("/docs"));
        state->selectAll();
        // Requests made while signing in and listing are cleared, so the counts below cover only
        // the move.
        fixture.server.clearRequests();
        // An empty answer to the first question cancels the move.
        QCoro::waitFor(state->moveSelected(QStringLiteral("/dest"),
                                           [](const ConflictQuestion &) { return std::optional<ConflictAnswer>(); }));
        // None of the changing endpoints was called, not even for z.txt, whose name was free in
        // /dest.
        for (const char *changing :
             {"/api/fs/move", "/api/fs/copy", "/api/fs/rename", "/api/fs/mkdir", "/api/fs/remove"})
            QCOMPARE(requestCount(fixture.server.requests(), QString::fromUtf8(changing)), 0);
        QCOMPARE(namesIn(docs), (QStringList{"a.txt", "z.txt"}));
    }

    // Two search results of one name into a folder that holds it, both answered 替换: the second
    // never goes over the first; and a folder is never replaced whole, whatever the answer.
    void oneRunNeverReplacesItsOwnItems()
    {
        ApiFixture fixture;
        writeFileAt(fixture.local(QStringLiteral("/home/ann/a/x.txt")), "from a");
        writeFileAt(fixture.local(QStringLiteral("/home/ann/b/x.txt")), "from b");
        writeFileAt(fixture.local(QStringLiteral("/home/ann/b/album/p.jpg")), "mine");
        const QString target = fixture.local(QStringLiteral("/home/ann/t"));
        writeFileAt(target + QStringLiteral("/x.txt"), "old");
        writeFileAt(target + QStringLiteral("/album/q.jpg"), "theirs");
        auto state = signIn(fixture, QStringLiteral("/"));
        // Results are searched from the root across all folders, and each result's name is its
        // full path.
        state->setQuery(QStringLiteral("x.txt"));
        QCoro::waitFor(state->runSearch(QStringLiteral("x.txt")));
        // Both x.txt results outside /t are selected, leaving the one already in the target out.
        for (const FileItem &item : state->displayItems()) {
            if (!item.name().startsWith(u"/t/"))
                state->toggleSelect(item);
        }
        QCOMPARE(state->selected(), (QStringList{"/a/x.txt", "/b/x.txt"}));
        QList<bool> folderAsked;
        // Every question is answered with Replace, and the code records whether it concerned a
        // folder.
        const ConflictRun::Ask replace = [&](const ConflictQuestion &question) -> std::optional<ConflictAnswer> {
            folderAsked << question.isDir;
            return ConflictAnswer{ConflictChoice::Replace, false};
        };
        QCoro::waitFor(state->copySelected(QStringLiteral("/t"), replace));
        QVERIFY2(!state->error(), qPrintable(state->error().value_or(QString())));
        QCOMPARE(folderAsked, QList<bool>{false}); // asked once: the second x.txt was this run's own
        // The first copy replaced the old x.txt. The second, although also answered Replace, got
        // "x (1).txt" rather than overwriting the first.
        QCOMPARE(readFileAt(target + QStringLiteral("/x.txt")), QByteArray("from a"));
        QCOMPARE(readFileAt(target + QStringLiteral("/x (1).txt")), QByteArray("from b"));

        state->setQuery(QString());
        // The search is cleared and /b is opened, so items() holds b's plain entries again.
        QCoro::waitFor(state->open(QStringLiteral("/b")));
        for (const FileItem &item : state->items()) {
            if (item.name() == u"album")
                state->toggleSelect(item);
        }
        folderAsked.clear();
        QCoro::waitFor(state->moveSelected(QStringLiteral("/t"), replace));
        QCOMPARE(folderAsked, QList<bool>{true}); // the question offers no 替换 for a folder
        // Answering Replace for a folder still keeps both: the target album keeps q.jpg and the
        // moved one arrives as "album (1)".
        QCOMPARE(readFileAt(target + QStringLiteral("/album/q.jpg")), QByteArray("theirs"));
        QCOMPARE(readFileAt(target + QStringLiteral("/album (1)/p.jpg")), QByteArray("mine"));
        QVERIFY(!namesIn(target).join(u',').contains(QStringLiteral("副本"))); // no holder left
    }

    void restoreOntoATakenNameAsks_data()
    {
        QTest::addColumn<ConflictChoice>("choice");
        QTest::addColumn<QStringList>("after"); // the folder afterwards: name=content
        QTest::addColumn<bool>("stillInBin");
        // Replace restores the deleted bytes over the newer file and empties the bin.
        QTest::newRow("replace") << ConflictChoice::Replace << QStringList{"r.txt=deleted"} << false;
        // Skip keeps the newer file and leaves the entry in the bin.
        QTest::newRow("skip") << ConflictChoice::Skip << QStringList{"r.txt=newer"} << true;
        QTest::newRow("keep both") << ConflictChoice::KeepBoth << QStringList{"r (1).txt=deleted", "r.txt=newer"}
                                   << false;
    }
    void restoreOntoATakenNameAsks()
    {
        QFETCH(ConflictChoice, choice);
        QFETCH(QStringList, after);
        QFETCH(bool, stillInBin);
        ApiFixture fixture;
        const QString docs = fixture.local(QStringLiteral("/home/ann/docs"));
        writeFileAt(docs + QStringLiteral("/r.txt"), "deleted");
        auto state = signIn(fixture, QStringLiteral("/docs"));
        state->selectAll();
        // Deleting moves r.txt into the bin, and exactly one item is reported moved.
        QCOMPARE(QCoro::waitFor(state->deleteSelected()).moved, 1);
        // A new file now takes the name the bin entry would restore to.
        writeFileAt(docs + QStringLiteral("/r.txt"), "newer");
        TrashService &trash = *state->trashService();
        QList<qint64> asked; // the size of what holds the name now
        const std::optional<QString> restored = QCoro::waitFor(
            trash.restore(trash.list().first(), [&](const ConflictQuestion &question) -> std::optional<ConflictAnswer> {
                asked << question.oldSize;
                return ConflictAnswer{choice, false};
            }));
        // The question reports the size of the current holder: "newer" is 5 bytes.
        QCOMPARE(asked, QList<qint64>{5});
        // restore yields a value only when something was restored, which is not the case for Skip.
        QCOMPARE(restored.has_value(), !stillInBin);
        QStringList contents;
        for (const QString &name : namesIn(docs))
            contents << name + u'=' + QString::fromUtf8(readFileAt(docs + u'/' + name));
        QCOMPARE(contents, after);
        QCOMPARE(trash.list().size(), stillInBin ? 1 : 0);
    }

    // A download into a folder that holds the name: the stored default (keep both unless changed),
    // or the user's answer.
    void downloadIntoAFolderHoldingTheName_data()
    {
        // Seven rows cover the stored download default and, for Ask, each possible answer,
        // including a cancel.
        QTest::addColumn<ConflictDefault>("setting");
        QTest::addColumn<QString>("answer"); // "" when no question is expected
        QTest::addColumn<QStringList>("after");
        const QStringList both{"photo (1).jpg=remote", "photo.jpg=mine"};
        const QStringList replaced{"photo.jpg=remote"};
        const QStringList untouched{"photo.jpg=mine"};
        // Under the default, the downloaded file lands as "photo (1).jpg" without a question.
        QTest::newRow("default keeps both") << ConflictDefault::KeepBoth << "" << both;
        QTest::newRow("ask, replace") << ConflictDefault::Ask << "replace" << replaced;
        QTest::newRow("ask, skip") << ConflictDefault::Ask << "skip" << untouched;
        QTest::newRow("ask, keep both") << ConflictDefault::Ask << "keep both" << both;
        // "cancel" is not in the answer table, so the callback returns an empty optional and
        // nothing is downloaded.
        QTest::newRow("ask, cancel") << ConflictDefault::Ask << "cancel" << untouched;
        QTest::newRow("replace unasked") << ConflictDefault::Replace << "" << replaced;
        QTest::newRow("skip unasked") << ConflictDefault::Skip << "" << untouched;
    }
    void downloadIntoAFolderHoldingTheName()
    {
        QFETCH(ConflictDefault, setting);
        QFETCH(QString, answer);
        QFETCH(QStringList, after);
        // The setting is global, so it is put back to KeepBoth further down for the later rows and
        // tests.
        SettingsStore::instance()->setDownloadConflict(setting);
        ApiFixture fixture;
        fixture.write(QStringLiteral("/home/ann/photo.jpg"), "remote");
        auto state = signIn(fixture, QStringLiteral("/"));
        // Each row gets its own download folder, named by its data tag, so rows cannot see each
        // other's files.
        const QString target = m_home.filePath(QStringLiteral("downloads-%1").arg(QTest::currentDataTag()));
        writeFileAt(target + QStringLiteral("/photo.jpg"), "mine");
        QStringList asked;
        const auto ask = [&](const ConflictQuestion &question) -> std::optional<ConflictAnswer> {
            // Records "name new/old". For the Ask rows this becomes "photo.jpg 6/4": "remote" is 6
            // bytes and "mine" is 4.
            asked << QStringLiteral("%1 %2/%3").arg(question.name).arg(question.newSize).arg(question.oldSize);
            const QHash<QString, ConflictChoice> choices{{"replace", ConflictChoice::Replace},
                                                         {"skip", ConflictChoice::Skip},
                                                         {"keep both", ConflictChoice::KeepBoth}};
            if (!choices.contains(answer))
                return std::nullopt;
            return ConflictAnswer{choices.value(answer), false};
        };
        // Only the remote photo.jpg is downloaded, into the folder that already holds a local
        // photo.jpg.
        for (const FileItem &item : state->items()) {
            if (item.name() == u"photo.jpg")
                state->downloadOne(item, target, ask);
        }
        // Reset before the checks, so a failing comparison cannot leave a changed default for
        // later rows.
        SettingsStore::instance()->setDownloadConflict(ConflictDefault::KeepBoth);
        QCOMPARE(asked, answer.isEmpty() ? QStringList() : QStringList{"photo.jpg 6/4"});
        QTRY_VERIFY_WITH_TIMEOUT(!state->transferManager()->hasActive(), 10000);
        // Skip and cancel rows may queue no task at all. When a task exists, it must have
        // succeeded.
        for (const auto &task : state->transferManager()->tasks())
            QCOMPARE(task->state, TransferState::Success);
        QStringList found;
        // Hidden is included so that a leftover dot-named partial file would show up and fail the
        // comparison.
        for (const QString &name : QDir(target).entryList(QDir::Files | QDir::Hidden))
            found << name + u'=' + QString::fromUtf8(readFileAt(target + u'/' + name));
        QCOMPARE(found, after); // and no partial file left behind
    }

    void aDownloadsNameTakenMeanwhileKeepsBothFiles()
    {
        ApiFixture fixture;
        const QByteArray remote = pattern(200'000);
        fixture.write(QStringLiteral("/home/ann/photo.jpg"), remote);
        auto state = signIn(fixture, QStringLiteral("/"));
        const QString target = m_home.filePath(QStringLiteral("downloads"));
        QDir().mkpath(target);
        // The body waits, so that another program can make the file meanwhile.
        fixture.server.addFault(Fault::latency(800).on(QStringLiteral("GET"), QStringLiteral("photo\\.jpg")));
        for (const FileItem &item : state->items()) {
            if (item.name() == u"photo.jpg")
                state->downloadOne(item, target);
        }
        const auto task = state->transferManager()->tasks().first();
        // Waits for the download to be running before the other program writes the name.
        QTRY_COMPARE(task->state, TransferState::Transferring);
        writeFileAt(target + QStringLiteral("/photo.jpg"), "made by another program");
        QTRY_COMPARE_WITH_TIMEOUT(task->state, TransferState::Success, 10000);
        QCOMPARE(readFileAt(target + QStringLiteral("/photo.jpg")), QByteArray("made by another program"));
        // The finished file takes the next free name, and the task's name follows it.
        QCOMPARE(task->name, QStringLiteral("photo (1).jpg"));
        QVERIFY(readFileAt(task->savedPath()) == remote);
    }

    // A queued download whose name another program takes before it starts: the file there is
    // never overwritten, the download takes the next free name.
    void aQueuedDownloadsNameTakenBeforeItStartsKeepsBothFiles()
    {
        ApiFixture fixture;
        const QByteArray first = pattern(100'000);
        const QByteArray second = pattern(150'001);
        fixture.write(QStringLiteral("/home/ann/first.bin"), first);
        fixture.write(QStringLiteral("/home/ann/second.bin"), second);
        auto state = signIn(fixture, QStringLiteral("/"));
        // One transfer at a time makes second.bin wait in the queue behind the delayed first.bin.
        state->transferManager()->setMaxConcurrent(1);
        const QString target = m_home.filePath(QStringLiteral("queued"));
        QDir().mkpath(target);
        // The first one holds the only place in the queue until the second's name is taken.
        fixture.server.addFault(Fault::latency(800).on(QStringLiteral("GET"), QStringLiteral("first\\.bin")));
        for (const QString &name : {QStringLiteral("first.bin"), QStringLiteral("second.bin")}) {
            for (const FileItem &item : state->items()) {
                if (item.name() == name)
                    state->downloadOne(item, target);
            }
        }
        const auto tasks = state->transferManager()->tasks();
        QCOMPARE(tasks.size(), 2);
        // Right after queueing, the second task is still Waiting, so its name is taken before it
        // starts.
        QCOMPARE(tasks.at(1)->state, TransferState::Waiting);
        writeFileAt(target + QStringLiteral("/second.bin"), "made by another program");
        QTRY_VERIFY_WITH_TIMEOUT(!state->transferManager()->hasActive(), 20000);
        QCOMPARE(tasks.at(1)->state, TransferState::Success);
        QCOMPARE(readFileAt(target + QStringLiteral("/second.bin")), QByteArray("made by another program"));
        // The second download chose its name when it started, not when it was queued.
        QCOMPARE(tasks.at(1)->name, QStringLiteral("second (1).bin"));
        QVERIFY(readFileAt(target + QStringLiteral("/second (1).bin")) == second);
        QVERIFY(readFileAt(target + QStringLiteral("/first.bin")) == first);
    }
};

// Runs the suite with a GUI-less application object, so no display is needed.
QTEST_GUILESS_MAIN(TstConflicts)
#include "tst_conflicts.moc"
