// The decisions about names a target folder already holds, without any dialog.

#include "utils/name_conflicts.h"

#include <QTest>

class TstNameConflicts : public QObject
{
    Q_OBJECT

private slots:
    void freeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("free");
        QTest::newRow("first number") << "报告.docx" << false << QStringList{"报告.docx"} << "报告 (1).docx";
        QTest::newRow("skips taken numbers")
            << "a.txt" << false << QStringList{"a.txt", "a (1).txt", "a (2).txt"} << "a (3).txt";
        QTest::newRow("last extension only") << "backup.tar.gz" << false << QStringList{} << "backup.tar (1).gz";
        QTest::newRow("a folder is numbered whole") << "v1.2" << true << QStringList{} << "v1.2 (1)";
        QTest::newRow("no extension") << "README" << false << QStringList{} << "README (1)";
    }
    void freeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, isDir);
        QFETCH(QStringList, taken);
        QFETCH(QString, free);
        QCOMPARE(NameConflicts::freeName(name, isDir, QSet<QString>(taken.cbegin(), taken.cend())), free);
    }

    void storedDefaults()
    {
        for (ConflictDefault value :
             {ConflictDefault::Ask, ConflictDefault::KeepBoth, ConflictDefault::Skip, ConflictDefault::Replace})
            QCOMPARE(NameConflicts::fromText(NameConflicts::toText(value)), value);
        QCOMPARE(NameConflicts::fromText(QStringLiteral("overwrite-everything")), ConflictDefault::Ask);
        QCOMPARE(NameConflicts::fromText(QString()), ConflictDefault::Ask);
    }

    // A run of conflicts: (stored default, the user's answers in order) → the choices made.
    void runs_data()
    {
        QTest::addColumn<int>("fallback");
        QTest::addColumn<QList<int>>("answers"); // choice + 10 for "for all"; -1 cancels
        QTest::addColumn<QList<int>>("decided"); // choice; -1 for none (cancelled)
        const int replace = int(ConflictChoice::Replace), skip = int(ConflictChoice::Skip),
                  both = int(ConflictChoice::KeepBoth);
        QTest::newRow("asked each time") << int(ConflictDefault::Ask) << QList<int>{skip, replace, both}
                                         << QList<int>{skip, replace, both};
        QTest::newRow("for all from the second")
            << int(ConflictDefault::Ask) << QList<int>{skip, replace + 10} << QList<int>{skip, replace, replace};
        QTest::newRow("cancel stops the rest")
            << int(ConflictDefault::Ask) << QList<int>{both, -1} << QList<int>{both, -1, -1};
        QTest::newRow("stored default asks nobody")
            << int(ConflictDefault::Skip) << QList<int>{} << QList<int>{skip, skip, skip};
    }
    void runs()
    {
        QFETCH(int, fallback);
        QFETCH(QList<int>, answers);
        QFETCH(QList<int>, decided);
        int asked = 0;
        ConflictRun run(ConflictDefault(fallback), [&](const ConflictQuestion &) -> std::optional<ConflictAnswer> {
            const int answer = answers.value(asked++, -1);
            if (answer < 0)
                return std::nullopt;
            return ConflictAnswer{ConflictChoice(answer % 10), answer >= 10};
        });
        QList<int> made;
        for (int i = 0; i < decided.size(); ++i) {
            const std::optional<ConflictChoice> choice = run.decide(ConflictQuestion{});
            made << (choice ? int(*choice) : -1);
        }
        QCOMPARE(made, decided);
        QCOMPARE(asked, int(answers.size()));
    }
};

QTEST_GUILESS_MAIN(TstNameConflicts)
#include "tst_name_conflicts.moc"
