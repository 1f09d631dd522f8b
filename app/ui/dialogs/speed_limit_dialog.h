#pragma once

#include "ui/dialogs/qov_dialog.h"

#include <optional>

class QComboBox;
class QSpinBox;

/// "自定义下载限速" / "自定义上传限速": a number and its unit (KB/s or MB/s).
class SpeedLimitDialog final : public QovDialog
{
    Q_OBJECT

public:
    /// `current` in bytes per second (0: none yet).
    SpeedLimitDialog(const QString &title, qint64 current, const QovTheme &theme, QWidget *parent = nullptr);

    /// Bytes per second once 确定 was pressed; none otherwise.
    std::optional<qint64> answer() const { return m_answer; }

    QSpinBox *valueField() const { return m_value; }
    QComboBox *unitBox() const { return m_unit; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void save();

    QSpinBox *m_value = nullptr;
    QComboBox *m_unit = nullptr;
    std::optional<qint64> m_answer;
};
