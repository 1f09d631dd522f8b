#include "utils/local_names.h"

#include <QtTest>

class TstLocalNames : public QObject
{
    Q_OBJECT

private slots:
    void sanitize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("expected"); // "" when no safe name can be made
        const QString nul = QStringLiteral("victim") + QChar(0) + QStringLiteral("x");
        QTest::newRow("plain") << "报告 (终稿).pdf" << true << "报告 (终稿).pdf";
        QTest::newRow("NUL cannot cut the name short") << nul << false << "victim_x";
        QTest::newRow("control characters") << "a\tb\nc\x7f.txt" << false << "a_b_c_.txt";
        QTest::newRow("reserved on Windows") << "a<b>c:d\"e|f?g*h.txt" << true << "a_b_c_d_e_f_g_h.txt";
        QTest::newRow("kept elsewhere") << "a<b>c:d|e?.txt" << false << "a<b>c:d|e?.txt";
        QTest::newRow("trailing dots and spaces") << "notes. . " << true << "notes";
        QTest::newRow("trailing dot elsewhere") << "notes." << false << "notes.";
        QTest::newRow("device name") << "CON" << true << "_CON";
        QTest::newRow("device name, any case and extension") << "nul.tar.gz" << true << "_nul.tar.gz";
        QTest::newRow("device name with digits") << "com1.txt" << true << "_com1.txt";
        QTest::newRow("device name with a space before the dot") << "LPT9 .log" << true << "_LPT9 .log";
        QTest::newRow("not a device name") << "console.txt" << true << "console.txt";
        QTest::newRow("device names are fine elsewhere") << "CON" << false << "CON";
        QTest::newRow("dots only on Windows") << "..." << true << "";
        QTest::newRow("spaces only on Windows") << "   " << true << "";
        QTest::newRow("dot dot") << ".." << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("slash") << "a/b" << false << "";
        QTest::newRow("backslash") << "..\\b" << false << "";
    }
    void sanitize()
    {
        QFETCH(QString, name);
        QFETCH(bool, windows);
        QFETCH(QString, expected);
        QCOMPARE(LocalNames::sanitize(name, windows).value_or(QString()), expected);
    }

    void longNamesFitWithTheSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("extension");
        QTest::newRow("ASCII, Windows") << QString(300, u'a') + ".mkv" << true << ".mkv";
        QTest::newRow("Chinese: three bytes each in UTF-8") << QString(120, QChar(0x6587)) + ".pdf" << false << ".pdf";
        QTest::newRow("emoji pairs are never split") << QString::fromUtf8("😀").repeated(130) << true << "";
        QTest::newRow("no extension worth keeping") << QString(200, u'b') + "." + QString(100, u'c') << false << "";
    }
    void longNamesFitWithTheSuffix()
    {
        QFETCH(QString, name);
        QFETCH(bool, windows);
        QFETCH(QString, extension);
        const QString safe = LocalNames::sanitize(name, windows).value_or(QString());
        QVERIFY(!safe.isEmpty());
        const QString part = safe + QStringLiteral(".qovpart");
        const qsizetype length = windows ? part.size() : part.toUtf8().size();
        QVERIFY(length <= 255);
        QVERIFY(length > 245); // shortened, not emptied
        QVERIFY(safe.endsWith(extension));
        QVERIFY(!safe.back().isHighSurrogate());
        QVERIFY(name.startsWith(safe.chopped(extension.size())));
    }

    void numberedAndKeys()
    {
        QCOMPARE(LocalNames::numbered(QStringLiteral("cover.bin"), 1, false), QStringLiteral("cover (1).bin"));
        QCOMPARE(LocalNames::numbered(QStringLiteral("archive.tar.gz"), 2, false),
                 QStringLiteral("archive.tar (2).gz"));
        QCOMPARE(LocalNames::numbered(QStringLiteral(".bashrc"), 1, false), QStringLiteral(".bashrc (1)"));
        QCOMPARE(LocalNames::numbered(QStringLiteral("README"), 3, true), QStringLiteral("README (3)"));
        // A name at the limit keeps its mark and extension; the stem gives way.
        const QString longest = *LocalNames::sanitize(QString(300, QChar(0x6587)) + ".pdf", false);
        const QString second = LocalNames::numbered(longest, 12, false);
        QVERIFY(second.endsWith(QStringLiteral(" (12).pdf")));
        QVERIFY((second + QStringLiteral(".qovpart")).toUtf8().size() <= 255);

        const QString a = QStringLiteral("C:\\Users\\Ann\\Downloads\\Cover.BIN");
        const QString b = QStringLiteral("c:/users/ann/downloads/cover.bin. ");
        QCOMPARE(LocalNames::targetKey(a, true), LocalNames::targetKey(b, true));
        QVERIFY(LocalNames::targetKey(a, false) != LocalNames::targetKey(b, false));
    }
};

QTEST_GUILESS_MAIN(TstLocalNames)
#include "tst_local_names.moc"
