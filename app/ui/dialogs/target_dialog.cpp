#include "ui/dialogs/target_dialog.h"

#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

QList<TargetDialog::Choice> TargetDialog::choicesFor(const QStringList &categories)
{
    QList<Choice> choices{{QStringLiteral("/"), QStringLiteral("根目录（全部存储）")}};
    for (const QString &path : categories) {
        if (path == u"/")
            continue;
        choices.append({path, path.startsWith(u'/') ? path.mid(1) : path});
    }
    return choices;
}

TargetDialog::TargetDialog(bool copy, const QStringList &categories, const QovTheme &theme,
                           QWidget *parent)
    : QovDialog(copy ? QStringLiteral("复制到") : QStringLiteral("移动到"), theme, parent)
    , m_choices(choicesFor(categories))
{
    m_list = new QListWidget(this);
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->setFrameShape(QFrame::NoFrame);
    for (const Choice &choice : std::as_const(m_choices))
        m_list->addItem(choice.label);
    // A short list sizes the dialog; a long one scrolls.
    const int rows = int(qMin<qsizetype>(m_choices.size(), 8));
    m_list->setFixedHeight(rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth() + 4);
    body()->addWidget(m_list);
    const auto choose = [this](QListWidgetItem *item) {
        m_target = m_choices.at(m_list->row(item)).path;
        accept();
    };
    connect(m_list, &QListWidget::itemClicked, this, choose);
    connect(m_list, &QListWidget::itemActivated, this, choose);
}

std::optional<QString> pickTransferTarget(QWidget *parent, const QovTheme &theme, bool copy,
                                          const QStringList &categories)
{
    const QPointer<TargetDialog> dialog(new TargetDialog(copy, categories, theme, parent));
    dialog->exec();
    const std::optional<QString> target = dialog ? dialog->target() : std::nullopt;
    delete dialog.data();
    return target;
}
