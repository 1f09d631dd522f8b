#include "ui/dialogs/confirm_dialog.h"

#include <QPointer>
#include <QPushButton>

ConfirmDialog::ConfirmDialog(const QString &title, const QString &text, const QString &confirmText, bool danger,
                             const QovTheme &theme, QWidget *parent)
    : QovDialog(title, theme, parent)
{
    addText(text);
    //: button
    connect(addButton(tr("取消"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton(confirmText, danger ? ButtonKind::Danger : ButtonKind::Primary), &QPushButton::clicked, this,
            &QDialog::accept);
}

QString ConfirmDialog::trashQuestion(int count)
{
    if (count == 1)
        return tr("确定将该项目移到回收站？\n之后可在回收站中还原。");
    return tr("确定将选中的 %n 个项目移到回收站？\n之后可在回收站中还原。", nullptr, count);
}

QString ConfirmDialog::deleteForeverQuestion(int count)
{
    if (count == 1)
        return tr("将永久删除该项目，不进回收站、无法恢复。确定吗？");
    return tr("将永久删除选中的 %n 个项目，不进回收站、无法恢复。确定吗？", nullptr, count);
}

ConfirmDialog *ConfirmDialog::moveToTrash(int count, const QovTheme &theme, QWidget *parent)
{
    //: title and confirming button of the recycle-bin question
    const QString action = tr("移到回收站");
    return new ConfirmDialog(action, trashQuestion(count), action, true, theme, parent);
}

ConfirmDialog *ConfirmDialog::deleteForever(int count, const QovTheme &theme, QWidget *parent)
{
    //: dialog title
    const QString title = tr("彻底删除");
    //: confirming button
    const QString confirm = tr("永久删除");
    return new ConfirmDialog(title, deleteForeverQuestion(count), confirm, true, theme, parent);
}

ConfirmDialog *ConfirmDialog::deleteInstead(const QString &refusal, const QString &serverWords, int count,
                                            const QovTheme &theme, QWidget *parent)
{
    const QString question = count == 1 ? tr("要改为永久删除该项目吗？删除后无法恢复。")
                                        : tr("要改为永久删除这 %n 个项目吗？删除后无法恢复。", nullptr, count);
    //: %1 says which items the storage kept out of the recycle bin and why (no full stop of its
    //: own), %2 is the question whether to delete them for good instead
    const QString text = tr("%1。\n%2").arg(refusal, question);
    //: dialog title
    const QString title = tr("无法移到回收站");
    auto *dialog = new ConfirmDialog(title, text, tr("永久删除"), true, theme, parent);
    if (!serverWords.isEmpty()) {
        //: the server's own words about the refusal, in small print
        dialog->addText(tr("服务器：%1").arg(serverWords), true);
    }
    return dialog;
}

namespace {

bool runQuestion(ConfirmDialog *dialog)
{
    // The parent may go away while the question is open, taking the dialog with it.
    const QPointer<ConfirmDialog> guard(dialog);
    const bool confirmed = dialog->exec() == QDialog::Accepted && guard;
    delete guard.data();
    return confirmed;
}

} // namespace

bool confirmMoveToTrash(QWidget *parent, const QovTheme &theme, int count)
{
    return runQuestion(ConfirmDialog::moveToTrash(count, theme, parent));
}

bool confirmDeleteInstead(QWidget *parent, const QovTheme &theme, const QString &refusal, const QString &serverWords,
                          int count)
{
    return runQuestion(ConfirmDialog::deleteInstead(refusal, serverWords, count, theme, parent));
}

bool confirmDeleteForever(QWidget *parent, const QovTheme &theme, int count)
{
    return runQuestion(ConfirmDialog::deleteForever(count, theme, parent));
}
