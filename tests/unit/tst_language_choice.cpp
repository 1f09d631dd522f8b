// Which language the program speaks: the setting first, else the system's first UI language.

#include "utils/language_choice.h"

#include <QTest>

class TestLanguageChoice : public QObject
{
    Q_OBJECT

private slots:
    void choose_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<bool>("chinese");

        const QStringList chinaFirst{QStringLiteral("zh-Hans-CN"), QStringLiteral("en-US")};
        const QStringList englishFirst{QStringLiteral("en-US"), QStringLiteral("zh-CN")};
        QTest::newRow("system zh-Hans-CN") << "system" << chinaFirst << true;
        QTest::newRow("system zh_TW") << "system" << QStringList{QStringLiteral("zh_TW")} << true;
        QTest::newRow("system bare zh") << "system" << QStringList{QStringLiteral("zh")} << true;
        QTest::newRow("system en first, zh second") << "system" << englishFirst << false;
        QTest::newRow("system de-DE") << "system" << QStringList{QStringLiteral("de-DE")} << false;
        QTest::newRow("system C locale") << "system" << QStringList{QStringLiteral("C")} << false;
        QTest::newRow("system none at all") << "system" << QStringList{} << false;
        QTest::newRow("not Chinese, starts with zh") << "system" << QStringList{QStringLiteral("zha-CN")} << false;
        QTest::newRow("fixed Chinese on English system") << "zh_CN" << englishFirst << true;
        QTest::newRow("fixed English on Chinese system") << "en" << chinaFirst << false;
        QTest::newRow("unknown value follows system") << "fr" << chinaFirst << true;
        QTest::newRow("empty value follows system") << "" << englishFirst << false;
    }

    void choose()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, system);
        QFETCH(bool, chinese);
        QCOMPARE(chooseLanguage(setting, system) == UiLanguage::Chinese, chinese);
    }
};

QTEST_GUILESS_MAIN(TestLanguageChoice)
#include "tst_language_choice.moc"
