#include "ui/dialogs/folder_password_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString FolderPasswordDialog::titleFor(const QString &folder)
{
    //: dialog title; %1 is the folder
    return tr("“%1” 需要密码").arg(folder);
}

FolderPasswordDialog::FolderPasswordDialog(const QString &folder, bool wrongBefore, const QovTheme &theme,
                                           QWidget *parent)
    : QovDialog(titleFor(folder), theme, parent)
{
    setMinimumWidth(420);
    addText(tr("管理员为这个文件夹设置了密码，输入后才能查看其中的内容。"), true);
    if (wrongBefore) {
        auto *wrong = new QLabel(tr("密码不正确，请重新输入"), this);
        wrong->setObjectName(QStringLiteral("qovPasswordWrong"));
        wrong->setProperty("role", QStringLiteral("dialogError"));
        body()->addWidget(wrong);
    }
    m_field = new QLineEdit(this);
    m_field->setEchoMode(QLineEdit::Password);
    //: screen-reader name of the password field
    m_field->setAccessibleName(tr("文件夹密码"));
    //: field label; & marks the Alt key letter
    auto *label = new QLabel(tr("密码(&P)"), this);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    label->setBuddy(m_field);
    body()->addWidget(label);
    body()->addWidget(m_field);
    //: check box; & marks the Alt key letter
    m_remember = new QCheckBox(tr("记住密码(&R)"), this);
    m_remember->setToolTip(tr("保存在这台电脑上，加密后仅当前用户可读"));
    m_remember->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(theme.text.name()));
    body()->addWidget(m_remember);
    setFocusProxy(m_field);
    m_field->setFocus();

    //: button
    connect(addButton(tr("取消"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    //: button: open the folder with the password
    connect(addButton(tr("打开"), ButtonKind::Primary), &QPushButton::clicked, this, &FolderPasswordDialog::confirm);
    // Enter in the field opens the folder: typing a password ends with it.
    connect(m_field, &QLineEdit::returnPressed, this, &FolderPasswordDialog::confirm);
}

void FolderPasswordDialog::confirm()
{
    if (m_field->text().isEmpty()) {
        m_field->setFocus();
        return;
    }
    m_answer = Answer{m_field->text(), m_remember->isChecked()};
    accept();
}

std::optional<FolderPasswordDialog::Answer> askFolderPassword(QWidget *parent, const QovTheme &theme,
                                                              const QString &folder, bool wrongBefore)
{
    return answerOf(new FolderPasswordDialog(folder, wrongBefore, theme, parent));
}
