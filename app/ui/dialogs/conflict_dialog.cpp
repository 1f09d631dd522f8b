#include "ui/dialogs/conflict_dialog.h"

#include "utils/format.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

ConflictDialog::ConflictDialog(const ConflictQuestion &question, const QovTheme &theme, QWidget *parent)
    : QovDialog(question.isDir ? QStringLiteral("跳过或保留两者") : QStringLiteral("替换或跳过文件"),
                theme, parent)
{
    const QString folder = question.targetFolder.isEmpty() ? QStringLiteral("/") : question.targetFolder;
    addText(QStringLiteral("目标文件夹“%1”中已有名为“%2”的项目。").arg(folder, question.name));
    addText(QStringLiteral("新的：") + sideText(question.newSize, question.newModified), true);
    addText(QStringLiteral("已有：") + sideText(question.oldSize, question.oldModified), true);
    if (question.remaining > 0) {
        m_forAll = new QCheckBox(
            QStringLiteral("为之后的 %1 个冲突执行相同操作").arg(question.remaining), this);
        m_forAll->setAccessibleName(m_forAll->text());
        m_forAll->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(theme.text.name()));
        body()->addWidget(m_forAll);
    }
    connect(addButton(QStringLiteral("取消"), ButtonKind::Plain), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(addButton(QStringLiteral("跳过"), ButtonKind::Plain), &QPushButton::clicked, this,
            [this] { choose(ConflictChoice::Skip); });
    // A folder is never replaced whole (nor a file by a folder or the other way round).
    if (!question.isDir) {
        connect(addButton(QStringLiteral("替换"), ButtonKind::Plain), &QPushButton::clicked, this,
                [this] { choose(ConflictChoice::Replace); });
    }
    QPushButton *both = addButton(QStringLiteral("保留两者"), ButtonKind::Primary);
    connect(both, &QPushButton::clicked, this, [this] { choose(ConflictChoice::KeepBoth); });
    both->setFocus(); // the choice that loses nothing
}

QString ConflictDialog::sideText(qint64 size, const QString &modified)
{
    QStringList parts;
    parts << (size < 0 ? QStringLiteral("大小未知") : formatSize(size));
    const QString time = formatTime(modified);
    if (!modified.isEmpty() && time != u"-")
        parts << time;
    return parts.join(QStringLiteral(" · "));
}

void ConflictDialog::choose(ConflictChoice choice)
{
    m_answer = ConflictAnswer{choice, m_forAll && m_forAll->isChecked()};
    accept();
}

std::optional<ConflictAnswer> askConflict(QWidget *parent, const QovTheme &theme,
                                          const ConflictQuestion &question)
{
    return answerOf(new ConflictDialog(question, theme, parent));
}
