/*
 * Edits one bytes-per-second limit as a number plus a unit. Each unit's item data holds its
 * multiplier, SpeedLimit::kKiB or SpeedLimit::kMiB. The constructor splits `current` into number
 * and unit, and save() multiplies them back. Unlike the base dialog, Enter saves.
 */
#include "ui/dialogs/speed_limit_dialog.h"

#include "transfers/speed_limit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

SpeedLimitDialog::SpeedLimitDialog(const QString &title, qint64 current, const QovTheme &theme, QWidget *parent)
    : QovDialog(title, theme, parent)
{
    setMinimumWidth(360);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    //: field label before the number and its unit
    auto *label = new QLabel(tr("速度上限："), this);
    label->setProperty("role", QStringLiteral("fieldLabel"));
    m_value = new QSpinBox(this);
    // The lowest value is 1, so a zero limit cannot be entered here.
    m_value->setRange(1, 999999);
    //: screen-reader name of the number field
    m_value->setAccessibleName(tr("速度上限"));
    label->setBuddy(m_value);
    m_unit = new QComboBox(this);
    m_unit->addItem(QStringLiteral("KB/s"), SpeedLimit::kKiB);
    m_unit->addItem(QStringLiteral("MB/s"), SpeedLimit::kMiB);
    //: screen-reader name of the unit list (KB/s, MB/s)
    m_unit->setAccessibleName(tr("单位"));
    // Shown in the larger unit when it is a whole number of it.
    const bool inMiB = current >= SpeedLimit::kMiB && current % SpeedLimit::kMiB == 0;
    // With no limit yet (current <= 0), MB/s is chosen and the number starts at 10.
    m_unit->setCurrentIndex(inMiB || current <= 0 ? 1 : 0);
    // Example: current = 3*kMiB shows 3 MB/s. Anything not a whole number of MiB is shown as
    // current/kKiB KB/s, rounded down. setValue clamps results above 999999.
    m_value->setValue(current <= 0 ? 10 : int(current / (inMiB ? SpeedLimit::kMiB : SpeedLimit::kKiB)));
    row->addWidget(label);
    row->addWidget(m_value, 1);
    row->addWidget(m_unit);
    body()->addLayout(row);
    addText(tr("所有正在进行的任务共用这个速度，设置后立即生效。"), true);

    //: button
    connect(addButton(tr("取消"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    //: button
    connect(addButton(tr("确定"), ButtonKind::Primary), &QPushButton::clicked, this, &SpeedLimitDialog::save);
    m_value->setFocus();
    // Selecting the number lets typing replace it.
    m_value->selectAll();
}

void SpeedLimitDialog::keyPressEvent(QKeyEvent *event)
{
    // The spin box already keeps the number in range, so Enter can save without checks.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        save();
        return;
    }
    QovDialog::keyPressEvent(event);
}

void SpeedLimitDialog::save()
{
    // The number is widened to qint64 before the multiply, so MB/s values cannot overflow int.
    m_answer = qint64(m_value->value()) * m_unit->currentData().toLongLong();
    accept();
}
