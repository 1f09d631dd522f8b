// The recycle-bin page's texts: age of an entry, symbol by extension, and the size text.

#include "trash/trash_texts.h"

#include <QTest>

class TstTrashTexts : public QObject
{
    Q_OBJECT

private slots:
    void ageText_data();
    void ageText();
    void symbol_data();
    void symbol();
};

// Under a minute, and any time in the future, read as just deleted. Whole minutes, hours and days
// follow up to 29 days. From 30 days on, the calendar date is shown with zero-padded month and
// day.
void TstTrashTexts::ageText_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("now") << qint64(0) << QStringLiteral("刚刚删除");
    QTest::newRow("59 s") << qint64(59) << QStringLiteral("刚刚删除");
    QTest::newRow("from the future") << qint64(-300) << QStringLiteral("刚刚删除");
    QTest::newRow("1 min") << qint64(60) << QStringLiteral("1 分钟前删除");
    QTest::newRow("59 min 59 s") << qint64(3599) << QStringLiteral("59 分钟前删除");
    QTest::newRow("1 h") << qint64(3600) << QStringLiteral("1 小时前删除");
    QTest::newRow("23 h 59 min") << qint64(86399) << QStringLiteral("23 小时前删除");
    QTest::newRow("1 day") << qint64(86400) << QStringLiteral("1 天前删除");
    QTest::newRow("29 days and a bit") << qint64(30 * 86400 - 1) << QStringLiteral("29 天前删除");
    QTest::newRow("30 days: the date") << qint64(30 * 86400) << QStringLiteral("2024-03-17 删除");
    QTest::newRow("45 days: padded month and day") << qint64(45 * 86400) << QStringLiteral("2024-03-02 删除");
    QTest::newRow("years back") << qint64(3000LL * 86400) << QStringLiteral("2016-01-29 删除");
}

void TstTrashTexts::ageText()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, expected);
    // A fixed now, rather than the current time, lets the rows of 30 days and more expect exact
    // dates.
    const QDateTime now(QDate(2024, 4, 16), QTime(12, 0));
    QCOMPARE(trashAgeText(now.addSecs(-secondsAgo), now), expected);
}

// The symbol comes from the text after the last dot, ignoring case, or from the whole name when
// there is no dot. A trailing dot gives the plain file symbol. For a folder, the name is ignored.
void TstTrashTexts::symbol_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<int>("symbol");
    QTest::newRow("folder named like a picture") << "a.jpg" << true << int(TrashSymbol::Folder);
    QTest::newRow("archive in capitals") << "archive.TAR" << false << int(TrashSymbol::Archive);
    QTest::newRow("last dot decides") << "photo.png.gz" << false << int(TrashSymbol::Archive);
    QTest::newRow("no dot: the whole name") << "mp4" << false << int(TrashSymbol::Movie);
    QTest::newRow("webp") << "x.webp" << false << int(TrashSymbol::Image);
    QTest::newRow("m4a") << "song.M4A" << false << int(TrashSymbol::Audio);
    QTest::newRow("pptx") << "deck.pptx" << false << int(TrashSymbol::Document);
    QTest::newRow("trailing dot") << "odd." << false << int(TrashSymbol::File);
    QTest::newRow("text") << "notes.txt" << false << int(TrashSymbol::File);
}

void TstTrashTexts::symbol()
{
    QFETCH(QString, name);
    QFETCH(bool, isDir);
    QFETCH(int, symbol);
    QCOMPARE(int(trashSymbolFor(name, isDir)), symbol);
}

QTEST_GUILESS_MAIN(TstTrashTexts)
#include "tst_trash_texts.moc"
