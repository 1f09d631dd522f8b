#include "ui/dialogs/text_prompt_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TextPromptDialog::Spec TextPromptDialog::newFolder()
{
    Spec spec;
    spec.title = QStringLiteral("新建文件夹");
    spec.confirmText = QStringLiteral("创建");
    return spec;
}

TextPromptDialog::Spec TextPromptDialog::rename(const QString &currentName)
{
    Spec spec;
    spec.title = QStringLiteral("重命名");
    spec.prefill = currentName;
    spec.confirmText = QStringLiteral("确定");
    spec.unchanged = currentName;
    return spec;
}

TextPromptDialog::Spec TextPromptDialog::saveTo(const QString &defaultDir)
{
    Spec spec;
    spec.title = QStringLiteral("保存到");
    spec.label = QStringLiteral("本地文件夹路径");
    spec.hint = QStringLiteral("C:\\Users\\你的用户名\\Downloads");
    spec.prefill = defaultDir;
    spec.confirmText = QStringLiteral("确定");
    spec.stayOpenWhenEmpty = true;
    return spec;
}

TextPromptDialog::TextPromptDialog(const Spec &spec, const QovTheme &theme, QWidget *parent)
    : QovDialog(spec.title, theme, parent)
    , m_spec(spec)
{
    setMinimumWidth(420);
    m_field = new QLineEdit(spec.prefill, this);
    m_field->setPlaceholderText(spec.hint);
    if (!spec.label.isEmpty()) {
        auto *label = new QLabel(spec.label, this);
        label->setProperty("role", QStringLiteral("fieldLabel"));
        label->setBuddy(m_field);
        body()->addWidget(label);
    }
    body()->addWidget(m_field);
    m_field->selectAll();
    setFocusProxy(m_field);
    m_field->setFocus();

    connect(addButton(QStringLiteral("取消"), ButtonKind::Plain), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(addButton(spec.confirmText, ButtonKind::Primary), &QPushButton::clicked, this,
            &TextPromptDialog::confirm);
}

void TextPromptDialog::confirm()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty()) {
        if (m_spec.stayOpenWhenEmpty) {
            m_field->setFocus();
            return;
        }
        m_answer.reset();
        reject();
        return;
    }
    if (m_spec.unchanged && text == *m_spec.unchanged) {
        m_answer.reset();
        reject();
        return;
    }
    m_answer = text;
    accept();
}

namespace {

std::optional<QString> ask(const TextPromptDialog::Spec &spec, QWidget *parent,
                           const QovTheme &theme)
{
    // The parent may go away while the question is open, taking the dialog with it.
    const QPointer<TextPromptDialog> dialog(new TextPromptDialog(spec, theme, parent));
    dialog->exec();
    if (!dialog)
        return std::nullopt;
    const std::optional<QString> answer = dialog->answer();
    delete dialog.data();
    return answer;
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
