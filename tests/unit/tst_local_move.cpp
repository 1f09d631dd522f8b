// Putting a finished file in place: each way of renaming, onto a free and onto a taken name.

#include "platform/move_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using MoveFn = LocalMove::Outcome (*)(const QString &, const QString &);

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

Q_DECLARE_METATYPE(MoveFn)
Q_DECLARE_METATYPE(LocalMove::Outcome)

class TstLocalMove : public QObject
{
    Q_OBJECT

private slots:
    void moves_data()
    {
        QTest::addColumn<MoveFn>("move");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<LocalMove::Outcome>("outcome");
        QTest::addColumn<QByteArray>("target"); // what the target holds afterwards
        using LocalMove::Outcome;
        const MoveFn refusing = &LocalMove::withoutReplacing;
        const MoveFn claim = &LocalMove::byClaim;
        const MoveFn replacing = &LocalMove::replacing;
        QTest::newRow("refusing, free") << refusing << false << Outcome::Moved << QByteArray("new");
        QTest::newRow("refusing, taken") << refusing << true << Outcome::NameTaken << QByteArray("old");
        QTest::newRow("claim, free") << claim << false << Outcome::Moved << QByteArray("new");
        QTest::newRow("claim, taken") << claim << true << Outcome::NameTaken << QByteArray("old");
        QTest::newRow("replacing, free") << replacing << false << Outcome::Moved << QByteArray("new");
        QTest::newRow("replacing, taken") << replacing << true << Outcome::Moved << QByteArray("new");
    }
    void moves()
    {
        QFETCH(MoveFn, move);
        QFETCH(bool, taken);
        QFETCH(LocalMove::Outcome, outcome);
        QFETCH(QByteArray, target);
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("报告.docx.part"));
        const QString to = dir.filePath(QStringLiteral("报告.docx"));
        write(from, "new");
        if (taken)
            write(to, "old");
        QCOMPARE(move(from, to), outcome);
        QCOMPARE(read(to), target);
        // Moved: the partial name is gone; refused: the new bytes are still there.
        QCOMPARE(read(from), outcome == LocalMove::Outcome::Moved ? QByteArray("<none>") : QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), outcome == LocalMove::Outcome::Moved ? 1 : 2);
    }

    void aMissingSourceFailsAndLeavesNoClaim()
    {
        QTemporaryDir dir;
        const QString to = dir.filePath(QStringLiteral("a.txt"));
        QCOMPARE(LocalMove::byClaim(dir.filePath(QStringLiteral("gone.part")), to), LocalMove::Outcome::Failed);
        QVERIFY(!QFile::exists(to));
    }
};

QTEST_GUILESS_MAIN(TstLocalMove)
#include "tst_local_move.moc"
