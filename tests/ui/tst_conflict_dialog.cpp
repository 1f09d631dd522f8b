// The conflict question on screen: its choices, "apply to all", the pictures of both sides, and
// the queue's question about a name the server found taken while an upload ran.

#include "api_fixture.h"
#include "session_home.h"

#include "ui/dialogs/conflict_dialog.h"
#include "ui/dialogs/transfer_conflict_prompt.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace qovtest;

// Declared as a metatype so that ConflictChoice can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(ConflictChoice)

namespace {

// Finds a button by its exact shown text and returns null when none matches, which lets tests
// prove that a choice is absent.
QPushButton *buttonNamed(QWidget &dialog, const QString &text)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Every test asks about the same file and changes only whether it is a folder and how many
// conflicts follow this one; the last two fields are left empty.
ConflictQuestion question(bool isDir, int remaining)
{
    return ConflictQuestion{QStringLiteral("海边.png"),
                            QStringLiteral("/相册"),
                            412'000,
                            QStringLiteral("2026-12-16T20:15:00+08:00"),
                            329'000,
                            QStringLiteral("2026-05-20T09:00:00+08:00"),
                            isDir,
                            remaining,
                            {},
                            {}};
}

} // namespace

class TstConflictDialog : public QObject
{
    Q_OBJECT

private:
    SessionHome m_session;

private slots:
    void init() { m_session.begin(); }
    void cleanup() { m_session.end(); }

    void eachChoiceAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<ConflictChoice>("choice");
        QTest::addColumn<bool>("forAll");
        QTest::newRow("replace") << "替换" << ConflictChoice::Replace << false;
        QTest::newRow("skip, for all") << "跳过" << ConflictChoice::Skip << true;
        QTest::newRow("keep both, for all") << "保留两者" << ConflictChoice::KeepBoth << true;
    }
    void eachChoiceAnswers()
    {
        QFETCH(QString, button);
        QFETCH(ConflictChoice, choice);
        QFETCH(bool, forAll);
        // With 2 conflicts remaining, the "apply to all" box exists and its text carries that
        // count.
        ConflictDialog dialog(question(false, 2), QovTheme::light());
        dialog.show();
        QVERIFY(dialog.forAllBox());
        QCOMPARE(dialog.forAllBox()->text(), QStringLiteral("为之后的 2 个冲突执行相同操作"));
        // The box is set before the click, so the answer must take forAll from the box as it
        // stands at that moment.
        dialog.forAllBox()->setChecked(forAll);
        QPushButton *clicked = buttonNamed(dialog, button);
        QVERIFY(clicked);
        clicked->click();
        // answer() is an optional that a choice button fills, so its presence alone shows that a
        // choice was made.
        QVERIFY(dialog.answer());
        QCOMPARE(dialog.answer()->choice, choice);
        QCOMPARE(dialog.answer()->forAll, forAll);
    }

    void cancelAndEscapeStopEverything()
    {
        // With 0 remaining nothing follows, so no "apply to all" box is built; both Cancel and
        // Escape leave the answer empty.
        ConflictDialog byButton(question(false, 0), QovTheme::darkTheme());
        byButton.show();
        QVERIFY(!byButton.forAllBox()); // nothing follows
        buttonNamed(byButton, QStringLiteral("取消"))->click();
        QVERIFY(!byButton.answer());
        ConflictDialog byKey(question(false, 0), QovTheme::darkTheme());
        byKey.show();
        // The window must be active first, or the Escape key would not reach the dialog.
        QVERIFY(QTest::qWaitForWindowActive(&byKey));
        QTest::keyClick(&byKey, Qt::Key_Escape);
        QVERIFY(!byKey.answer());
        QVERIFY(!byKey.isVisible());
    }

    void aFolderIsNeverReplaced()
    {
        // The dialog is never shown, because findChildren also finds hidden buttons; the folder
        // check rests only on which buttons were created.
        ConflictDialog dialog(question(true, 0), QovTheme::light());
        QVERIFY(!buttonNamed(dialog, QStringLiteral("替换")));
        QVERIFY(buttonNamed(dialog, QStringLiteral("跳过")) && buttonNamed(dialog, QStringLiteral("保留两者")));
    }

    // Both sides' pictures when there are some; a thumbnail that arrives later is put in.
    void picturesOfBothSides()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("sea.png"));
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(png));
        const QString text = dir.filePath(QStringLiteral("notes.png")); // a picture's name, not one
        writeFileAt(text, "not a picture");

        // A 640×480 image comes back as 64×48 at scale 1.0 and as 128×96 at scale 2.0, keeping its
        // 4:3 shape. A file named .png that is not an image, and a missing file, both give a null
        // pixmap.
        const QPixmap local = localPicture(png, 1.0);
        QCOMPARE(local.size(), QSize(64, 48));
        QVERIFY(localPicture(text, 1.0).isNull());
        QVERIFY(localPicture(dir.filePath(QStringLiteral("gone.png")), 1.0).isNull());
        QCOMPARE(localPicture(png, 2.0).size(), QSize(128, 96));

        // No picture: no room kept for one.
        ConflictDialog without(question(false, 0), QovTheme::light());
        without.show();
        QVERIFY(!without.pictureLabel(false)->isVisible() && !without.pictureLabel(true)->isVisible());
        // One side's picture: both keep the room, so the two texts line up.
        ConflictDialog with(question(false, 0), QovTheme::light(), nullptr, ConflictPictures{local, {}});
        with.show();
        QVERIFY(with.pictureLabel(false)->isVisible() && with.pictureLabel(true)->isVisible());
        QCOMPARE(with.pictureLabel(false)->pixmap().size(), local.size());
        QVERIFY(with.pictureLabel(true)->pixmap().isNull());
        QCOMPARE(with.pictureLabel(false)->accessibleName(), QStringLiteral("新的文件的缩略图"));
        QCOMPARE(with.pictureLabel(true)->accessibleName(), QStringLiteral("已有文件的缩略图"));
        // A thumbnail that arrives while the question is open is put in.
        without.setPicture(true, local);
        QVERIFY(without.pictureLabel(true)->isVisible() && !without.pictureLabel(true)->pixmap().isNull());
    }

    // Two uploads find their names taken after the check: one question, "apply to all" answers
    // the other, and the answer holds on the server.
    void theQueueAsksOnceForAll()
    {
        ApiFixture fixture;
        const QString folder = fixture.local(QStringLiteral("/home/ann/docs"));
        QDir().mkpath(folder);
        auto state = m_session.signIn(fixture.server.url(), QStringLiteral("ann"));
        QCoro::waitFor(state->open(QStringLiteral("/docs")));
        writeFileAt(folder + QStringLiteral("/a.txt"), "theirs a");
        writeFileAt(folder + QStringLiteral("/b.txt"), "theirs b");
        const QString src = m_session.dir.filePath(QStringLiteral("src"));
        writeFileAt(src + QStringLiteral("/a.txt"), "mine a");
        writeFileAt(src + QStringLiteral("/b.txt"), "mine b");

        QList<ConflictQuestion> asked;
        TransferConflictPrompt *prompt = nullptr;
        // The callback captures prompt by reference, so it reads the prompt through that pointer
        // once the constructor has returned.
        prompt = new TransferConflictPrompt(
            state->transferManager(),
            [&](const ConflictQuestion &q) -> std::optional<ConflictAnswer> {
                asked << q;
                // The question stays on screen until the other refusal waits behind it, as a user
                // who takes a moment would see.
                [&] {
                    // Wrapped in its own lambda because QTRY_COMPARE returns nothing on failure,
                    // which would not compile in a callback that returns an optional.
                    QTRY_COMPARE_WITH_TIMEOUT(prompt->waiting(), 1, 10000);
                }();
                // Replace with forAll set, so b's waiting refusal is answered without a second
                // question.
                return ConflictAnswer{ConflictChoice::Replace, true};
            },
            state.get());
        // Only one transfer runs at a time, so b's refusal queues behind a's open question.
        state->transferManager()->setMaxConcurrent(1);
        QCoro::waitFor(state->uploadFiles({src + QStringLiteral("/a.txt"), src + QStringLiteral("/b.txt")}));
        QTRY_COMPARE_WITH_TIMEOUT(readFileAt(folder + QStringLiteral("/a.txt")), QByteArray("mine a"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(readFileAt(folder + QStringLiteral("/b.txt")), QByteArray("mine b"), 10000);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().name, QStringLiteral("a.txt"));
        // The existing "theirs a" is 8 bytes and the upload "mine a" is 6.
        QCOMPARE(asked.first().oldSize, 8);
        QCOMPARE(asked.first().newSize, 6);
        QVERIFY(asked.first().newPicture.endsWith(QLatin1String(".txt")));
        QTRY_VERIFY(!state->transferManager()->hasActive());
        for (const auto &task : state->transferManager()->tasks())
            QCOMPARE(task->state, TransferState::Success);
        // Hidden files are counted as well, so a leftover dot-named temporary file would raise the
        // count above 2.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
    }
};

QTEST_MAIN(TstConflictDialog)
#include "tst_conflict_dialog.moc"
