#include "ui/dialogs/confirm_dialog.h"

#include <QPointer>
#include <QPushButton>

ConfirmDialog::ConfirmDialog(const QString &title, const QString &text, const QString &confirmText, bool danger,
                             const QovTheme &theme, QWidget *parent)
    : QovDialog(title, theme, parent)
{
    addText(text);
    connect(addButton(QStringLiteral("取消"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton(confirmText, danger ? ButtonKind::Danger : ButtonKind::Primary), &QPushButton::clicked, this,
            &QDialog::accept);
}

QString ConfirmDialog::trashQuestion(int count)
{
    if (count == 1)
        return QStringLiteral("确定将该项目移到回收站？\n之后可在回收站中还原。");
    return QStringLiteral("确定将选中的 %1 个项目移到回收站？\n之后可在回收站中还原。").arg(count);
}

QString ConfirmDialog::deleteForeverQuestion(int count)
{
    if (count == 1)
        return QStringLiteral("将永久删除该项目，不进回收站、无法恢复。确定吗？");
    return QStringLiteral("将永久删除选中的 %1 个项目，不进回收站、无法恢复。确定吗？").arg(count);
}

ConfirmDialog *ConfirmDialog::moveToTrash(int count, const QovTheme &theme, QWidget *parent)
{
    return new ConfirmDialog(QStringLiteral("移到回收站"), trashQuestion(count), QStringLiteral("移到回收站"), true,
                             theme, parent);
}

ConfirmDialog *ConfirmDialog::deleteForever(int count, const QovTheme &theme, QWidget *parent)
{
    return new ConfirmDialog(QStringLiteral("彻底删除"), deleteForeverQuestion(count), QStringLiteral("永久删除"), true,
                             theme, parent);
}

ConfirmDialog *ConfirmDialog::deleteInstead(const QString &refusal, const QString &serverWords, int count,
                                            const QovTheme &theme, QWidget *parent)
{
    const QString question = count == 1 ? QStringLiteral("要改为永久删除该项目吗？删除后无法恢复。")
                                        : QStringLiteral("要改为永久删除这 %1 个项目吗？删除后无法恢复。").arg(count);
    auto *dialog = new ConfirmDialog(QStringLiteral("无法移到回收站"), refusal + QStringLiteral("。\n") + question,
                                     QStringLiteral("永久删除"), true, theme, parent);
    if (!serverWords.isEmpty())
        dialog->addText(QStringLiteral("服务器：") + serverWords, true);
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
