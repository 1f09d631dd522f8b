// The program in English: the language chosen on the settings page takes effect at once, on the
// screen in front, and no Chinese text remains on the screens of a signed-in session; choosing
// Chinese again brings the texts as written back.

#include "alist_test_server.h"
#include "test_users.h"

#include "state/app_state.h"
#include "storage/settings_store.h"
#include "storage/window_memory.h"
#include "trash/trash_service.h"
#include "transfers/transfer_manager.h"
#include "ui/dialogs/key_sheet_dialog.h"
#include "ui/pages/home_page.h"
#include "ui/pages/login_page.h"
#include "ui/pages/qov_app.h"
#include "ui/pages/root_view.h"
#include "ui/pages/settings_page.h"
#include "ui/theme/app_language.h"
#include "ui/views/category_tabs.h"
#include "screen_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace qovtest;

namespace {

/// Chinese characters and punctuation; the program's name, which is the same in every language,
/// does not count. (The ideographic space U+3000 is a space, not a text.)
bool hasChinese(QString text)
{
    text.remove(QStringLiteral("Nuvra网盘"));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3400 && u <= 0x4dbf) || (u > 0x3000 && u <= 0x303f)
            || (u >= 0xff00 && u <= 0xffef))
            return true;
    }
    return false;
}

/// Texts that stay as they are in every language: the language names on the settings page.
bool keptAsWritten(const QString &text)
{
    return text == QStringLiteral("语言 / Language") || text == QStringLiteral("简体中文");
}

QString plain(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

/// Every text `root` and the visible widgets in it show or speak (labels, buttons, fields, tips,
/// accessible names, combo entries, actions, and the header and rows of item views), as
/// "<class>: <text>" for each one holding Chinese.
QStringList chineseTexts(QWidget *root)
{
    QStringList found;
    const auto check = [&found](const QObject *owner, const QString &text) {
        const QString shown = plain(text);
        if (hasChinese(shown) && !keptAsWritten(shown))
            found << QStringLiteral("%1 %2: %3")
                         .arg(QString::fromLatin1(owner->metaObject()->className()), owner->objectName(), shown);
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(root) && widget != root)
            continue;
        check(widget, widget->toolTip());
        check(widget, widget->accessibleName());
        check(widget, widget->accessibleDescription());
        if (widget->isWindow())
            check(widget, widget->windowTitle());
        for (QAction *action : widget->actions()) {
            check(action, action->text());
            check(action, action->toolTip());
        }
        if (auto *label = qobject_cast<QLabel *>(widget))
            check(label, label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            check(button, button->text());
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            check(field, field->placeholderText());
        if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
            check(edit, edit->placeholderText());
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                check(combo, combo->itemText(i));
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int column = 0; column < model->columnCount(); ++column)
                check(model, model->headerData(column, Qt::Horizontal).toString());
            // Every text role the delegates paint or the screen reader speaks, row by row.
            QList<int> roles{Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole};
            for (int role = Qt::UserRole; role < Qt::UserRole + 64; ++role)
                roles << role;
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    for (int role : roles) {
                        const QVariant value = model->data(index, role);
                        if (value.typeId() == QMetaType::QString)
                            check(model, value.toString());
                        else if (value.typeId() == QMetaType::QStringList)
                            check(model, value.toStringList().join(u' '));
                    }
                }
            }
        }
    }
    found.removeDuplicates();
    return found;
}

} // namespace

class TstEnglishScreens : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    AlistTestServer m_server;
    std::shared_ptr<PreferenceStore> m_prefs;

    ServerConfig adminConfig() const { return {m_server.url(), QStringLiteral("admin"), QStringLiteral("admin123")}; }

    /// The program's shell in a window of `size`, shown (the login screen until signed in).
    std::unique_ptr<QovApp> shownShell(QSize size) const
    {
        auto app = std::make_unique<QovApp>(size, m_prefs, QovTheme::light());
        app->resize(size);
        app->show();
        return app;
    }
    /// The shell signed in as admin, once it shows the home page (or after 5 s without it).
    std::unique_ptr<QovApp> signedInShell(QSize size) const
    {
        auto app = shownShell(size);
        QCoro::waitFor(app->appState().login(adminConfig()));
        [[maybe_unused]] const bool home =
            QTest::qWaitFor([&app] { return qobject_cast<HomePage *>(app->root()->currentPage()) != nullptr; }, 5000);
        return app;
    }

    static void expectNoChinese(QWidget *screen, const char *where)
    {
        const QStringList left = chineseTexts(screen);
        if (!left.isEmpty())
            qWarning().noquote() << where << "still in Chinese:\n " << left.join(QStringLiteral("\n  "));
        QVERIFY2(left.isEmpty(), where);
    }

private slots:
    void initTestCase()
    {
        qputenv("APPDATA", m_home.filePath(QStringLiteral("appdata")).toUtf8());
        qputenv("HOME", m_home.filePath(QStringLiteral("user")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        QDir().mkpath(m_home.filePath(QStringLiteral("user")));
        // Names in Latin letters: what is left in Chinese is then the program's own text.
        QVERIFY(writeFile(m_home.filePath(QStringLiteral("files/docs/notes.md")), "# notes"));
        QVERIFY(writeFile(m_home.filePath(QStringLiteral("files/report.txt")), "report"));
        m_server.addStorage(QStringLiteral("/files"), m_home.filePath(QStringLiteral("files")));
        // More storages, with long names, than the tab row has room for beside the tool bar.
        for (const char *name : {"Family photo archive", "Movies and series", "Course materials 2024",
                                 "Windows backups", "Shared documents", "Offline downloads"}) {
            const QString path = QStringLiteral("/") + QLatin1String(name);
            QVERIFY(writeFile(m_home.filePath(QStringLiteral("more") + path + QStringLiteral("/a.txt")), "a"));
            m_server.addStorage(path, m_home.filePath(QStringLiteral("more") + path));
        }
        m_server.addUser(makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/"), true));
        QVERIFY(m_server.start());
        m_prefs = std::make_shared<PreferenceStore>(m_home.filePath(QStringLiteral("prefs.ini")));
        m_prefs->setBoolean(QStringLiteral("onboarding.done"), true);
        QCoro::waitFor(SettingsStore::create(m_prefs));
        QCoro::waitFor(WindowMemoryStore::init(m_prefs));
    }
    void cleanupTestCase()
    {
        AppLanguage::apply(UiLanguage::Chinese);
        WindowMemoryStore::detach();
    }

    void languageChoiceTakesEffectInPlace()
    {
        const auto shell = signedInShell(QSize(1200, 800));
        QovApp &app = *shell;
        AppState &state = app.appState();
        QVERIFY(qobject_cast<HomePage *>(app.root()->currentPage()));
        QVERIFY(qovtest::openAndWait(state, QStringLiteral("/files")));
        state.transferManager()->enqueueDownload({{QStringLiteral("report.txt"), 6}}, QStringLiteral("/files"),
                                                 m_home.filePath(QStringLiteral("dl")));
        state.transferManager()->pauseAll();
        state.trashService()->saveIndex(
            {TrashEntry{QStringLiteral("/files/old.txt"), QStringLiteral("old.txt"), 3, false, 1, std::nullopt}});
        state.goSection(HomeSection::Settings);
        const QPointer<QWidget> chineseHome = app.root()->currentPage();
        auto *settings = chineseHome->findChild<SettingsPage *>();
        QVERIFY(settings);

        settings->chooseLanguage(QStringLiteral("en"));
        QCOMPARE(SettingsStore::instance()->language(), QStringLiteral("en"));
        QTRY_VERIFY(!chineseHome); // built again in English, in the same place
        QCOMPARE(AppLanguage::current(), UiLanguage::English);
        QCOMPARE(state.section(), HomeSection::Settings);
        QVERIFY(state.loggedIn());
        QCOMPARE(state.transferManager()->tasks().size(), 1);
        QWidget *home = app.root()->currentPage();
        settings = home->findChild<SettingsPage *>();
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(settings->languageChoice(), QStringLiteral("en"));
        // Where the choice was made, with the focus on it: the page does not start from the top.
        QCOMPARE(app.window()->focusWidget(), settings->languageBox());
        QVERIFY(!settings->languageBox()->visibleRegion().isEmpty());
        expectNoChinese(home, "settings");

        for (const HomeSection section : {HomeSection::Files, HomeSection::Transfer, HomeSection::Trash,
                                          HomeSection::Pictures, HomeSection::Docs}) {
            state.goSection(section);
            QCoreApplication::processEvents();
            expectNoChinese(app.root()->currentPage(), qPrintable(QStringLiteral("section %1").arg(int(section))));
        }

        KeySheetDialog sheet(QovTheme::light(), app.root());
        sheet.show();
        expectNoChinese(&sheet, "key sheet");
        sheet.close();

        // Chinese again: the texts as written.
        state.goSection(HomeSection::Settings);
        const QPointer<QWidget> englishHome = app.root()->currentPage();
        englishHome->findChild<SettingsPage *>()->chooseLanguage(QStringLiteral("zh_CN"));
        QTRY_VERIFY(!englishHome);
        QCOMPARE(AppLanguage::current(), UiLanguage::Chinese);
        QVERIFY(!chineseTexts(app.root()->currentPage()).isEmpty());
        state.transferManager()->cancelAll();
        QCoro::waitFor(state.logout());
    }

    void tabsBeyondTheToolBarAreReachable()
    {
        QVERIFY(AppLanguage::apply(UiLanguage::English));
        const auto back = qScopeGuard([] { AppLanguage::apply(UiLanguage::Chinese); });
        const auto shell = signedInShell(QSize(1100, 760));
        QovApp &app = *shell;
        AppState &state = app.appState();
        QVERIFY(qobject_cast<HomePage *>(app.root()->currentPage()));
        auto *tabs = app.root()->currentPage()->findChild<CategoryTabs *>();
        QVERIFY(tabs);
        QTRY_VERIFY(tabs->tabs().size() >= 7);
        QScrollBar *bar = tabs->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0); // the row does not fit
        QCOMPARE(bar->value(), 0);
        QVERIFY(!tabs->moreBefore()->isVisible());
        QVERIFY(tabs->moreAfter()->isVisible());
        QPushButton *last = tabs->tabs().last();
        QVERIFY(last->visibleRegion().isEmpty());

        // The arrow shows what lies beyond; the other arrow leads back.
        tabs->moreAfter()->click();
        QVERIFY(bar->value() > 0);
        QVERIFY(tabs->moreBefore()->isVisible());
        tabs->moreBefore()->click();
        QCOMPARE(bar->value(), 0);
        QVERIFY(!tabs->moreBefore()->isVisible());

        // The wheel moves the row sideways.
        QWheelEvent wheel(QPointF(20, 20), tabs->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tabs->viewport(), &wheel);
        QVERIFY(bar->value() > 0);
        bar->setValue(0);

        // A storage opened another way brings its tab into view.
        QCoro::waitFor(state.switchCategory(int(tabs->tabs().size()) - 1));
        QTRY_VERIFY(last->isChecked());
        QTRY_VERIFY(!last->visibleRegion().isEmpty());
        QVERIFY(!tabs->moreAfter()->isVisible());
        QCoro::waitFor(state.logout());
    }

    void loginScreenInEnglish()
    {
        QVERIFY(AppLanguage::apply(UiLanguage::English));
        SettingsStore::instance()->setLanguage(QStringLiteral("en"));
        const auto app = shownShell(QSize(1100, 760));
        QTRY_VERIFY(qobject_cast<LoginPage *>(app->root()->currentPage()));
        expectNoChinese(app->root()->currentPage(), "login");
        AppLanguage::apply(UiLanguage::Chinese);
        SettingsStore::instance()->setLanguage(QStringLiteral("system"));
    }
};

QTEST_MAIN(TstEnglishScreens)
#include "tst_english_screens.moc"
