/*
 * Runs a one-field text prompt from a Prompt preset. Each static preset fills in the title, label,
 * hint, prefill and confirm text, the constructor builds the field from it, and confirm() turns
 * the trimmed text into an answer or into none. Blank text either keeps the dialog open or rejects
 * it, depending on stayOpenWhenEmpty, and text equal to `unchanged` rejects as well. The free ask
 * functions choose a preset and hand a new dialog to answerOf.
 */
#include "ui/dialogs/text_prompt_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TextPromptDialog::Prompt TextPromptDialog::newFolder()
{
    Prompt prompt;
    //: dialog title
    prompt.title = tr("新建文件夹");
    //: button: create the new folder
    prompt.confirmText = tr("创建");
    return prompt;
}

TextPromptDialog::Prompt TextPromptDialog::rename(const QString &currentName)
{
    Prompt prompt;
    //: dialog title
    prompt.title = tr("重命名");
    prompt.prefill = currentName;
    //: button
    prompt.confirmText = tr("确定");
    // Confirming the old name rejects with no answer; after trimming, " a.txt " also matches a
    // current name of "a.txt".
    prompt.unchanged = currentName;
    return prompt;
}

TextPromptDialog::Prompt TextPromptDialog::saveTo(const QString &defaultDir)
{
    Prompt prompt;
    //: dialog title: choosing the local folder downloads go to
    prompt.title = tr("保存到");
    //: field label
    prompt.label = tr("本地文件夹路径");
    //: placeholder: an example of a local folder path
    prompt.hint = tr("C:\\Users\\你的用户名\\Downloads");
    prompt.prefill = defaultDir;
    prompt.confirmText = tr("确定");
    // For saveTo an empty folder is not a dismissal: confirm() puts the focus back in the field,
    // and only Cancel closes the dialog.
    prompt.stayOpenWhenEmpty = true;
    return prompt;
}

TextPromptDialog::TextPromptDialog(const Prompt &prompt, const QovTheme &theme, QWidget *parent)
    : QovDialog(prompt.title, theme, parent)
    , m_profile(prompt)
{
    setMinimumWidth(420);
    m_field = new QLineEdit(prompt.prefill, this);
    m_field->setPlaceholderText(prompt.hint);
    if (!prompt.label.isEmpty()) {
        auto *label = new QLabel(prompt.label, this);
        label->setProperty("role", QStringLiteral("fieldLabel"));
        label->setBuddy(m_field);
        body()->addWidget(label);
    }
    body()->addWidget(m_field);
    // Selecting the prefill lets the first keystroke replace it, such as a rename's old name or
    // the default folder.
    m_field->selectAll();
    // Focus given to the dialog itself goes on to the field.
    setFocusProxy(m_field);
    m_field->setFocus();

    //: button
    connect(addButton(tr("取消"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton(prompt.confirmText, ButtonKind::Primary), &QPushButton::clicked, this,
            &TextPromptDialog::confirm);
}

void TextPromptDialog::confirm()
{
    // Trimming first means a field of only spaces counts as empty, and the answer never carries
    // outer spaces.
    const QString text = m_field->text().trimmed();
    if (text.isEmpty()) {
        if (m_profile.stayOpenWhenEmpty) {
            m_field->setFocus();
            return;
        }
        // Resetting makes answer() report none for this rejection even if a value was stored
        // earlier.
        m_answer.reset();
        reject();
        return;
    }
    if (m_profile.unchanged && text == *m_profile.unchanged) {
        m_answer.reset();
        reject();
        return;
    }
    // The answer is stored before accept() so that it can be read as soon as the dialog closes.
    m_answer = text;
    accept();
}

namespace {

std::optional<QString> ask(const TextPromptDialog::Prompt &prompt, QWidget *parent, const QovTheme &theme)
{
    return answerOf(new TextPromptDialog(prompt, theme, parent));
}

} // namespace

std::optional<QString> askNewFolderName(QWidget *parent, const QovTheme &theme)
{
    return ask(TextPromptDialog::newFolder(), parent, theme);
}

std::optional<QString> askNewName(QWidget *parent, const QovTheme &theme, const QString &current)
{
    return ask(TextPromptDialog::rename(current), parent, theme);
}

std::optional<QString> askSaveDir(QWidget *parent, const QovTheme &theme, const QString &defaultDir)
{
    return ask(TextPromptDialog::saveTo(defaultDir), parent, theme);
}
