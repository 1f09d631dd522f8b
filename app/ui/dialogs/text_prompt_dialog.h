#pragma once

#include "ui/dialogs/qov_dialog.h"

#include <optional>

class QLineEdit;

/// One text field and a confirm button: a new folder's name, a new name, a local folder.
class TextPromptDialog final : public QovDialog
{
    Q_OBJECT

public:
    struct Prompt
    {
        QString title;
        QString label; ///< above the field; none when empty
        QString hint;
        QString prefill;
        QString confirmText;
        /// Confirming an empty field leaves the dialog open instead of closing it.
        bool stayOpenWhenEmpty = false;
        /// A text equal to this (after trimming) is no answer: renaming to the same name.
        std::optional<QString> unchanged;
    };

    static Prompt newFolder();
    static Prompt rename(const QString &currentName);
    static Prompt saveTo(const QString &defaultDir);

    TextPromptDialog(const Prompt &prompt, const QovTheme &theme, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    /// The trimmed text once confirmed with something to do; none after cancelling, dismissing,
    /// or confirming blanks or the unchanged text.
    std::optional<QString> answer() const { return m_answer; }

private:
    void confirm();

    Prompt m_profile;
    QLineEdit *m_field = nullptr;
    std::optional<QString> m_answer;
};

/// Asks for a new folder's name ("新建文件夹"); none when there is nothing to create.
std::optional<QString> askNewFolderName(QWidget *parent, const QovTheme &theme);
/// Asks for a new name ("重命名"); none for blanks or the same name.
std::optional<QString> askNewName(QWidget *parent, const QovTheme &theme, const QString &current);
/// Asks for a local folder ("保存到") prefilled with `defaultDir`; none when dismissed.
std::optional<QString> askSaveDir(QWidget *parent, const QovTheme &theme, const QString &defaultDir);
