/*
 * Builds the question shown when the window is closed while transfers run: a count line, a small
 * note, a "不再询问" box and three buttons. The quit and tray buttons share one lambda that records
 * the choice together with the box's state before accepting, so answer() stays empty only after 取消
 * or dismissing.
 */
#include "ui/dialogs/close_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

CloseDialog::CloseDialog(int running, const QString &trayText, const QovTheme &theme, QWidget *parent)
    //: dialog title; %1 is the program's name
    : QovDialog(tr("关闭 %1").arg(QStringLiteral("Nuvra网盘")), theme, parent)
{
    addText(tr("有 %n 个任务正在传输", nullptr, running));
    addText(tr("退出后，未完成的任务下次登录时可以继续。"), true);
    m_remember = new QCheckBox(tr("不再询问（可在设置中更改）"), this);
    m_remember->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(theme.text.name()));
    body()->addWidget(m_remember);
    const auto choose = [this](Choice choice) {
        m_answer = Answer{choice, m_remember->isChecked()};
        accept();
    };
    //: button
    connect(addButton(tr("取消"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    //: button: quit the program, unfinished transfers go on at the next start
    connect(addButton(tr("退出（下次继续）"), ButtonKind::Plain), &QPushButton::clicked, this,
            [choose] { choose(Choice::Quit); });
    // The tray button is the default and takes focus, so pressing Enter sends the window to the
    // tray rather than quitting.
    QPushButton *tray = addButton(trayText, ButtonKind::Primary);
    connect(tray, &QPushButton::clicked, this, [choose] { choose(Choice::ToTray); });
    tray->setDefault(true);
    tray->setFocus();
}
