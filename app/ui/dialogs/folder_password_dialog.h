#pragma once

#include "ui/dialogs/qov_dialog.h"

#include <optional>

class QCheckBox;
class QLineEdit;

/// Asks for the password the administrator set on a folder: the field, "记住密码", and after a
/// refused try the word that it was wrong.
class FolderPasswordDialog final : public QovDialog
{
    Q_OBJECT

public:
    struct Answer
    {
        QString password;
        bool remember = false;
    };

    FolderPasswordDialog(const QString &folder, bool wrongBefore, const QovTheme &theme, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QCheckBox *rememberBox() const { return m_remember; }
    /// The password once confirmed; none after cancelling or confirming an empty field.
    std::optional<Answer> answer() const { return m_answer; }

    static QString titleFor(const QString &folder);

private:
    void confirm();

    QLineEdit *m_field = nullptr;
    QCheckBox *m_remember = nullptr;
    std::optional<Answer> m_answer;
};

std::optional<FolderPasswordDialog::Answer> askFolderPassword(QWidget *parent, const QovTheme &theme,
                                                              const QString &folder, bool wrongBefore);
