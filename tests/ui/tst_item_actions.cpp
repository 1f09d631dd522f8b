// The context menu of an item and the dialogs its entries open.

#include "coro_test.h"
#include "models/errors.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/dialogs/file_info_dialogs.h"
#include "ui/dialogs/target_dialog.h"
#include "ui/theme/qt_translations.h"
#include "ui/dialogs/text_prompt_dialog.h"
#include "ui/widgets/item_context_menu.h"
#include "ui/widgets/share_link.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Tests the item context menu, the confirm, text-prompt, target-picker and unsupported-file
// dialogs, the choice of action targets, Qt translation loading and copyShareLink, each built
// directly with a QovTheme and no server. Menus are compared through the qovValue property of
// their actions, with separators shown as "-". Dialogs are checked through their labels and their
// buttons list, whose first entry is the cancel button. Share-link cases feed copyShareLink
// ready-made tasks that either answer a link or throw AlistApiException, and record each notice
// with its duration.
QStringList shownValues(const ItemContextMenu &menu)
{
    QStringList values;
    for (QAction *action : menu.actions())
        values.append(action->isSeparator() ? QStringLiteral("-") : action->property("qovValue").toString());
    return values;
}

// findChildren searches recursively, so labels nested inside layouts' child widgets are included.
QStringList texts(const QovDialog &dialog)
{
    QStringList result;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        result.append(label->text());
    return result;
}

// An already-finished task standing in for a request that returns a share link.
QCoro::Task<QString> answerWith(QString link)
{
    co_return link;
}

// Being a coroutine, it stores the exception in the task, so copyShareLink meets it when awaiting,
// not when calling.
QCoro::Task<QString> refuseWith(QString message)
{
    throw AlistApiException(message);
    co_return QString();
}

} // namespace

class TestItemActions : public QObject
{
    Q_OBJECT

private slots:
    void menuEntries_data()
    {
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("values");
        // Shared by every row: the number selected never changes the entries, only the folder flag
        // drops download.
        const QStringList tail{"-", "rename", "props", "-", "delete", "delete_forever"};
        QTest::newRow("file, nothing selected")
            << false << 0 << (QStringList{"download", "share", "move", "copy"} + tail);
        QTest::newRow("file, one selected") << false << 1 << (QStringList{"download", "share", "move", "copy"} + tail);
        QTest::newRow("file, two selected") << false << 2 << (QStringList{"download", "share", "move", "copy"} + tail);
        QTest::newRow("folder has no download") << true << 0 << (QStringList{"share", "move", "copy"} + tail);
        QTest::newRow("folder, three selected") << true << 3 << (QStringList{"share", "move", "copy"} + tail);
    }
    void menuEntries()
    {
        QFETCH(bool, isDir);
        QFETCH(int, selected);
        QFETCH(QStringList, values);
        // No callback is needed because nothing is chosen.
        ItemContextMenu menu(isDir, selected, QovTheme::light(), {});
        QCOMPARE(shownValues(menu), values);
    }

    void menuLabelsIconsAndChoice()
    {
        QStringList chosen;
        // A dark theme with two selected, and a callback that records each value chosen.
        ItemContextMenu menu(false, 2, QovTheme::darkTheme(),
                             [&chosen](const QString &value) { chosen.append(value); });
        const QList<std::pair<QString, QString>> labels{
            {"download", "下载"}, {"share", "分享链接"}, {"move", "移动到…"},      {"copy", "复制到…"},
            {"rename", "重命名"}, {"props", "属性"},     {"delete", "移到回收站"}, {"delete_forever", "彻底删除"}};
        // Every entry must have its label and an icon, and qovDanger is true just for delete and
        // delete_forever.
        for (const auto &[value, label] : labels) {
            QAction *action = menu.actionFor(value);
            QVERIFY2(action, qPrintable(value));
            QCOMPARE(action->text(), label);
            QVERIFY(!action->icon().isNull());
            QCOMPARE(action->property("qovDanger").toBool(), value.startsWith(u"delete"));
        }
        // Triggering in this order must reach the callback in the same order.
        menu.actionFor(QStringLiteral("delete_forever"))->trigger();
        menu.actionFor(QStringLiteral("share"))->trigger();
        QCOMPARE(chosen, (QStringList{"delete_forever", "share"}));
    }

    void actionTargetsFollowTheSelection_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("targets");
        // The clicked item is used only when the selection is empty; otherwise the selection
        // replaces it.
        QTest::newRow("nothing selected: the clicked item") << QStringList{} << QStringList{"c.txt"};
        QTest::newRow("two others selected: those two, not the clicked one")
            << QStringList{"a.txt", "b.txt"} << QStringList{"a.txt", "b.txt"};
    }
    void actionTargetsFollowTheSelection()
    {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, targets);
        QCOMPARE(actionTargets(selected, QStringLiteral("c.txt")), targets);
    }

    void deleteQuestions_data()
    {
        QTest::addColumn<bool>("permanent");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("confirm");
        // With one item the wording speaks of that item; with more, the count appears in the text.
        QTest::newRow("trash, one") << false << 1 << "移到回收站"
                                    << "确定将该项目移到回收站？\n之后可在回收站中还原。"
                                    << "移到回收站";
        QTest::newRow("trash, three") << false << 3 << "移到回收站"
                                      << "确定将选中的 3 个项目移到回收站？\n之后可在回收站中还原。"
                                      << "移到回收站";
        QTest::newRow("forever, one") << true << 1 << "彻底删除"
                                      << "将永久删除该项目，不进回收站、无法恢复。确定吗？"
                                      << "永久删除";
        QTest::newRow("forever, two") << true << 2 << "彻底删除"
                                      << "将永久删除选中的 2 个项目，不进回收站、无法恢复。确定吗？"
                                      << "永久删除";
    }
    void deleteQuestions()
    {
        QFETCH(bool, permanent);
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, confirm);
        // No parent is given, so the unique_ptr owns the dialog.
        std::unique_ptr<ConfirmDialog> dialog(permanent
                                                  ? ConfirmDialog::deleteForever(count, QovTheme::light(), nullptr)
                                                  : ConfirmDialog::moveToTrash(count, QovTheme::light(), nullptr));
        QCOMPARE(dialog->windowTitle(), title);
        QVERIFY(texts(*dialog).contains(text));
        // Cancel comes first, and the confirming button carries the dialogDanger role.
        QCOMPARE(dialog->buttons().size(), 2);
        QCOMPARE(dialog->buttons().at(0)->text(), QStringLiteral("取消"));
        QPushButton *yes = dialog->buttons().at(1);
        QCOMPARE(yes->text(), confirm);
        QCOMPARE(yes->property("role").toString(), QStringLiteral("dialogDanger"));

        // Enter confirms nothing, even with the red button focused.
        dialog->show();
        yes->setFocus();
        // Return with the confirming button focused must leave the dialog open and rejected.
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // Only a real click on the button accepts.
        QTest::mouseClick(yes, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    void textPrompts_data()
    {
        QTest::addColumn<int>("kind"); // 0 new folder, 1 rename "a.txt", 2 save to
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QString>("answer"); // "" for none
        // The typed text is trimmed, so surrounding blanks never reach the answer.
        QTest::newRow("new folder") << 0 << "  照片 " << false << "照片";
        QTest::newRow("new folder of blanks does nothing") << 0 << "   " << false << "";
        QTest::newRow("rename") << 1 << "b.txt" << false << "b.txt";
        // After trimming this equals the old name, so there is no answer.
        QTest::newRow("rename to the same name does nothing") << 1 << " a.txt  " << false << "";
        QTest::newRow("rename to blanks does nothing") << 1 << "  " << false << "";
        QTest::newRow("save to a folder") << 2 << " /tmp/x " << false << "/tmp/x";
        // An empty path keeps the dialog open instead of closing without an answer.
        QTest::newRow("save to nothing stays open") << 2 << "" << true << "";
    }
    void textPrompts()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(bool, stillOpen);
        QFETCH(QString, answer);
        // kind picks which factory builds the prompt.
        const TextPromptDialog::Prompt prompt = kind == 0 ? TextPromptDialog::newFolder()
                                              : kind == 1
                                                  ? TextPromptDialog::rename(QStringLiteral("a.txt"))
                                                  : TextPromptDialog::saveTo(QStringLiteral("/home/me/Downloads"));
        TextPromptDialog dialog(prompt, QovTheme::light());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The field has focus as soon as the dialog is active.
        QCOMPARE(QApplication::focusWidget(), dialog.field());
        dialog.field()->setText(typed); // keyClicks takes Latin-1 only
        // Enter in the field submits nothing.
        QTest::keyClick(dialog.field(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // The second button is the one that submits.
        QTest::mouseClick(dialog.buttons().at(1), Qt::LeftButton);
        QCOMPARE(dialog.isVisible(), stillOpen);
        QCOMPARE(dialog.answer().value_or(QString()), answer);
    }

    void prefillsAndLabels()
    {
        // Rename starts with the old name already in the field.
        TextPromptDialog rename(TextPromptDialog::rename(QStringLiteral("a.txt")), QovTheme::light());
        QCOMPARE(rename.field()->text(), QStringLiteral("a.txt"));
        QCOMPARE(rename.buttons().at(1)->text(), QStringLiteral("确定"));

        TextPromptDialog folder(TextPromptDialog::newFolder(), QovTheme::light());
        QVERIFY(folder.field()->text().isEmpty());
        QCOMPARE(folder.buttons().at(1)->text(), QStringLiteral("创建"));

        TextPromptDialog saveTo(TextPromptDialog::saveTo(QStringLiteral("/home/me/Downloads")), QovTheme::light());
        QCOMPARE(saveTo.windowTitle(), QStringLiteral("保存到"));
        QCOMPARE(saveTo.field()->text(), QStringLiteral("/home/me/Downloads"));
        QCOMPARE(saveTo.field()->placeholderText(), QStringLiteral("C:\\Users\\你的用户名\\Downloads"));
        bool labelled = false;
        // The path label must be the field's buddy, not just present somewhere.
        for (QLabel *candidate : saveTo.findChildren<QLabel *>())
            labelled |= candidate->text() == u"本地文件夹路径" && candidate->buddy() == saveTo.field();
        QVERIFY(labelled);

        // Cancelling gives no answer, whatever was typed.
        saveTo.show();
        // The first button cancels, and no answer is left even though the field holds a path.
        QTest::mouseClick(saveTo.buttons().at(0), Qt::LeftButton);
        QVERIFY(!saveTo.answer());
    }

    // The picker's shortcuts: the root first, the quick folders, then recent targets not
    // already listed.
    void targetShortcuts()
    {
        // /files is already a quick folder and is not repeated, and "bad" is not listed.
        const QList<TargetDialog::Shortcut> shortcuts =
            TargetDialog::shortcutsFor({"/", "/files", "/home/ann"}, {"/files", "/files/照片/2026", "bad"});
        QStringList paths;
        QStringList labels;
        for (const TargetDialog::Shortcut &shortcut : shortcuts) {
            paths << shortcut.path;
            labels << shortcut.label;
        }
        QCOMPARE(paths, (QStringList{"/", "/files", "/home/ann", "/files/照片/2026"}));
        // Labels drop the leading slash, while the root has a label of its own.
        QCOMPARE(labels, (QStringList{"根目录（全部存储）", "files", "home/ann", "files/照片/2026"}));
    }

    // Qt's own texts (standard buttons, the context menu of a text field) speak Chinese.
    void qtTextsAreChinese()
    {
        // The translations must load before translate returns the Chinese texts.
        QVERIFY(loadQtTranslations());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QVERIFY(QCoreApplication::translate("QLineEdit", "&Copy").startsWith(QStringLiteral("复制")));
    }

    void unsupportedFile()
    {
        // Kind and size are placed together in the label text.
        UnsupportedFileDialog dialog(QStringLiteral("setup.exe"), QStringLiteral("文件"), QStringLiteral("1.5 KB"),
                                     QovTheme::light());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("setup.exe"));
        QVERIFY(texts(dialog).contains(QStringLiteral("该格式暂不支持在线预览（文件，1.5 KB）")));
        QVERIFY(texts(dialog).contains(QStringLiteral("可下载到本地后用对应程序打开。")));
        dialog.show();
        // The download button both records the choice and closes the dialog.
        QTest::mouseClick(dialog.button(QStringLiteral("下载")), Qt::LeftButton);
        QVERIFY(dialog.downloadChosen());
        QVERIFY(!dialog.isVisible());

        UnsupportedFileDialog closed(QStringLiteral("a.bin"), QStringLiteral("文件"), QStringLiteral("0 B"),
                                     QovTheme::light());
        closed.show();
        // Closing leaves downloadChosen false.
        QTest::mouseClick(closed.button(QStringLiteral("关闭")), Qt::LeftButton);
        QVERIFY(!closed.downloadChosen());
    }

    void shareLink()
    {
        QWidget page;
        QStringList notices;
        // Each notice is recorded as its text and duration joined by " @".
        NoticeFn notice = [&notices](const QString &text, int ms) {
            notices.append(text + QStringLiteral(" @") + QString::number(ms));
        };

        std::function<QCoro::Task<QString>()> ok = [] {
            return answerWith(QStringLiteral("http://s/x"));
        };
        // waitFor runs the whole coroutine, so the clipboard is set once it returns.
        QCoro::waitFor(copyShareLink(ok, &page, notice));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://s/x"));
        // takeFirst empties the list, so later checks see only new notices.
        QCOMPARE(notices.takeFirst(), QStringLiteral("分享链接已复制到剪贴板 @4000"));

        std::function<QCoro::Task<QString>()> refused = [] {
            return refuseWith(QStringLiteral("权限不足"));
        };
        // On refusal the clipboard is not asserted, and the error message follows a fixed prefix.
        QCoro::waitFor(copyShareLink(refused, &page, notice));
        QCOMPARE(notices.takeFirst(), QStringLiteral("获取链接失败：权限不足 @4000"));

        // Once the page is gone nothing lands on the clipboard or the screen.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        auto *gone = new QWidget;
        // After the delete the guard is null and is passed where the page would be.
        const QPointer<QWidget> guard(gone);
        delete gone;
        std::function<QCoro::Task<QString>()> late = [] {
            return answerWith(QStringLiteral("http://s/y"));
        };
        // The link is still answered, but with the page gone neither the clipboard nor the notices
        // change.
        QCoro::waitFor(copyShareLink(late, guard, notice));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(notices.isEmpty());
    }
};

QTEST_MAIN(TestItemActions)
#include "tst_item_actions.moc"
