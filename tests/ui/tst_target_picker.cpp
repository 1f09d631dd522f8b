// The folder picker of moves and copies against the test server: the tree read folder by folder
// as it opens, the folders it refuses and why, a new folder made in place, recent targets kept
// per account, and a level that cannot be read.

#include "alist_test_server.h"
#include "dialog_watch.h"
#include "screen_fixture.h"
#include "session_home.h"
#include "test_users.h"

#include "storage/settings_store.h"
#include "storage/window_memory.h"
#include "ui/dialogs/target_dialog.h"
#include "ui/dialogs/text_prompt_dialog.h"
#include "ui/pages/home_actions.h"
#include "ui/pages/home_page.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace qovtest;

class TstTargetPicker : public QObject
{
    Q_OBJECT

private:
    SessionHome m_home;
    AlistTestServer m_server;

    QString local(const QString &relative) const { return m_home.dir.filePath(QStringLiteral("files/") + relative); }

    /// The folders the server was asked to list, in order.
    QStringList listed() const
    {
        QStringList paths;
        for (const RecordedRequest &request : m_server.requests()) {
            if (request.path == u"/api/fs/list")
                paths << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("path")).toString();
        }
        return paths;
    }

    static QString problem(const TargetDialog &dialog)
    {
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->property("role").toString() == u"dialogError" && label->isVisible())
                return label->text();
        }
        return {};
    }

    static QString shownTarget(const TargetDialog &dialog)
    {
        return dialog.tree()->currentIndex().data(FolderTreeModel::PathRole).toString();
    }

    struct Picker
    {
        std::unique_ptr<AppState> state;
        std::unique_ptr<HomeActions> actions;
        std::unique_ptr<TargetDialog> dialog;
    };

    Picker open(const QString &user, const QStringList &sources, const QString &start)
    {
        Picker picker;
        picker.state = m_home.signIn(m_server.url(), user);
        QCoro::waitFor(picker.state->open(start));
        picker.actions = std::make_unique<HomeActions>(*picker.state);
        picker.dialog = std::make_unique<TargetDialog>(picker.actions->targetSetup(false, sources), QovTheme::light());
        picker.dialog->show();
        return picker;
    }

private slots:
    void initTestCase()
    {
        for (const QString &file :
             {QStringLiteral("pick/a.txt"), QStringLiteral("pick/docs/x.txt"), QStringLiteral("pick/docs/deep/y.txt"),
              QStringLiteral("pick/photos/p.jpg"), QStringLiteral("pick/other/o.txt")})
            writeFileAt(local(file), file.toUtf8());
        m_server.addStorage(QStringLiteral("/files"), m_home.dir.filePath(QStringLiteral("files")));
        m_server.addUser(makeUser(QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("/files"), true));
        m_server.addUser(makeUser(QStringLiteral("ann"), QStringLiteral("ann123"), QStringLiteral("/files")));
        QVERIFY(m_server.start());
    }
    void init() { m_home.begin(); }
    void cleanup()
    {
        qDeleteAll(watchers()->children());
        m_home.end();
    }

    // Opening at the current folder reads only the folders on the way there; a folder is read
    // when it is opened. Its own folder and folders inside a moved folder are refused with the
    // reason, and Enter takes a folder that is allowed.
    void theTreeOpensFolderByFolderAndRefusesWithReasons()
    {
        m_server.clearRequests();
        Picker picker = open(QStringLiteral("admin"), {QStringLiteral("/pick/docs")}, QStringLiteral("/pick"));
        TargetDialog &dialog = *picker.dialog;
        QTRY_COMPARE(shownTarget(dialog), QStringLiteral("/pick"));
        QTRY_VERIFY(dialog.folders()->isRead(QStringLiteral("/pick")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("移动到"));
        QVERIFY(!listed().contains(QStringLiteral("/pick/docs")));
        QCOMPARE(problem(dialog), QStringLiteral("“docs”已在这个文件夹中，请选择别的文件夹"));
        QVERIFY(!dialog.acceptButton()->isEnabled());

        dialog.choose(QStringLiteral("/pick/docs/deep"));
        QTRY_COMPARE(shownTarget(dialog), QStringLiteral("/pick/docs/deep"));
        QVERIFY(listed().contains(QStringLiteral("/pick/docs")));
        QCOMPARE(problem(dialog), QStringLiteral("不能把“docs”移动到它自己里面，请选择别的文件夹"));
        QVERIFY(!dialog.acceptButton()->isEnabled());
        QTest::keyClick(dialog.tree(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());

        // The arrow keys walk the tree: Up from "deep" is "docs", Down twice passes "deep" (it
        // holds no folders) to the next folder of "/pick".
        QTRY_VERIFY(dialog.folders()->isRead(QStringLiteral("/pick/docs/deep")));
        dialog.tree()->setFocus();
        QTest::keyClick(dialog.tree(), Qt::Key_Up);
        QCOMPARE(shownTarget(dialog), QStringLiteral("/pick/docs"));
        QTest::keyClick(dialog.tree(), Qt::Key_Down);
        QTest::keyClick(dialog.tree(), Qt::Key_Down);
        QCOMPARE(shownTarget(dialog), QStringLiteral("/pick/other"));
        QVERIFY(dialog.acceptButton()->isEnabled());
        QCOMPARE(problem(dialog), QString());
        QTest::keyClick(dialog.tree(), Qt::Key_Return);
        QCOMPARE(dialog.target().value_or(QString()), QStringLiteral("/pick/other"));
        QVERIFY(!dialog.isVisible());
    }

    // "新建文件夹" makes the folder inside the chosen one on the server and chooses it.
    void aNewFolderIsMadeWhereTheTreeIs()
    {
        Picker picker = open(QStringLiteral("admin"), {QStringLiteral("/pick/a.txt")}, QStringLiteral("/pick"));
        TargetDialog &dialog = *picker.dialog;
        dialog.choose(QStringLiteral("/pick/photos"));
        QTRY_COMPARE(shownTarget(dialog), QStringLiteral("/pick/photos"));
        onNextDialog([](QovDialog *prompt) {
            qobject_cast<TextPromptDialog *>(prompt)->field()->setText(QStringLiteral("2026 年"));
            click(prompt, QStringLiteral("创建"));
        });
        QTest::mouseClick(dialog.newFolderButton(), Qt::LeftButton);
        QTRY_COMPARE(shownTarget(dialog), QStringLiteral("/pick/photos/2026 年"));
        QVERIFY(QFileInfo(local(QStringLiteral("pick/photos/2026 年"))).isDir());
        QVERIFY(dialog.acceptButton()->isEnabled());

        // A name the server refuses leaves the choice where it was and says why.
        onNextDialog([](QovDialog *prompt) {
            qobject_cast<TextPromptDialog *>(prompt)->field()->setText(QStringLiteral("p.jpg"));
            click(prompt, QStringLiteral("创建"));
        });
        dialog.choose(QStringLiteral("/pick/photos"));
        QTRY_COMPARE(shownTarget(dialog), QStringLiteral("/pick/photos"));
        m_server.addFault(Fault::jsonError(500, QStringLiteral("file exists"))
                              .on(QString(), QStringLiteral("^/api/fs/mkdir$"))
                              .times(1));
        QTest::mouseClick(dialog.newFolderButton(), Qt::LeftButton);
        QTRY_VERIFY(!problem(dialog).isEmpty());
        QCOMPARE(dialog.chosen(), QStringLiteral("/pick/photos"));
    }

    // The last targets are kept per account, newest first and at most five, and offered as
    // shortcuts after the quick folders.
    void recentTargetsArePerAccount()
    {
        auto state = m_home.signIn(m_server.url(), QStringLiteral("admin"));
        QCoro::waitFor(state->open(QStringLiteral("/pick")));
        HomePage page(*state, QovTheme::light());
        page.resize(1100, 700);
        page.show();
        const QString admin = page.actions().account();
        QVERIFY(!admin.isEmpty());
        state->toggleSelect(state->displayItems().last()); // a.txt
        onNextDialog([](QovDialog *shown) {
            auto *picker = qobject_cast<TargetDialog *>(shown);
            picker->choose(QStringLiteral("/pick/other"));
            QTRY_VERIFY(picker->acceptButton()->isEnabled());
            QTest::mouseClick(picker->acceptButton(), Qt::LeftButton);
        });
        page.actions().pickTarget(true);
        QTRY_VERIFY(QFileInfo::exists(local(QStringLiteral("pick/other/a.txt"))));
        QCOMPARE(WindowMemory::recentTargets(admin), QStringList{QStringLiteral("/pick/other")});
        for (int i = 0; i < 6; ++i)
            WindowMemoryStore::saveTarget(admin, QStringLiteral("/t%1").arg(i));
        const QStringList five{"/t5", "/t4", "/t3", "/t2", "/t1"};
        QCOMPARE(WindowMemory::recentTargets(admin), five);
        const TargetDialog::Setup setup = page.actions().targetSetup(false, {QStringLiteral("/pick/a.txt")});
        QCOMPARE(setup.recent, five);
        TargetDialog offered(setup, QovTheme::light());
        QCOMPARE(offered.shortcuts()->item(0)->text(), QStringLiteral("根目录（全部存储）"));
        QCOMPARE(offered.shortcuts()->item(offered.shortcuts()->count() - 1)->text(), QStringLiteral("t1"));

        auto ann = m_home.signIn(m_server.url(), QStringLiteral("ann"));
        HomeActions annActions(*ann);
        QVERIFY(annActions.account() != admin);
        QCOMPARE(annActions.targetSetup(false, {QStringLiteral("/pick/a.txt")}).recent, QStringList());
        QFile::remove(local(QStringLiteral("pick/other/a.txt")));
    }

    // A folder that cannot be read says why; opening it again reads it again.
    void aLevelThatCannotBeReadSaysWhyAndOpensAgain()
    {
        Picker picker = open(QStringLiteral("admin"), {QStringLiteral("/pick/other/o.txt")}, QStringLiteral("/pick"));
        TargetDialog &dialog = *picker.dialog;
        QTRY_COMPARE(shownTarget(dialog), QStringLiteral("/pick"));
        QTRY_VERIFY(dialog.folders()->isRead(QStringLiteral("/pick"))); // the chosen folder opens
        m_server.addFault(Fault::jsonError(500, QStringLiteral("storage offline"))
                              .on(QString(), QStringLiteral("^/api/fs/list$"))
                              .times(1));
        const QModelIndex docs = dialog.folders()->indexOf(QStringLiteral("/pick/docs"));
        QVERIFY(docs.isValid());
        dialog.tree()->expand(docs);
        QTRY_VERIFY(problem(dialog).contains(QStringLiteral("storage offline")));
        QCOMPARE(dialog.folders()->rowCount(docs), 0);
        QVERIFY(docs.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("无法读取：")));
        dialog.tree()->collapse(docs);
        dialog.tree()->expand(docs);
        QTRY_COMPARE(dialog.folders()->rowCount(docs), 1);
        QCOMPARE(dialog.folders()->index(0, 0, docs).data().toString(), QStringLiteral("deep"));
    }
};

QTEST_MAIN(TstTargetPicker)
#include "tst_target_picker.moc"
