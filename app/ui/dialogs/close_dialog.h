#pragma once

#include "ui/dialogs/qov_dialog.h"

#include <optional>

class QCheckBox;

/// Closing the window while transfers run: "有 N 个任务正在传输" — to the notification area, quit
/// (the queue goes on at the next start), or stay; "不再询问" keeps the choice.
class CloseDialog final : public QovDialog
{
    Q_OBJECT

public:
    enum class Choice { ToTray, Quit };
    struct Answer
    {
        Choice choice = Choice::ToTray;
        bool remember = false;
    };

    /// `trayText`: "最小化到通知区域", or "最小化" where the system has no notification area.
    CloseDialog(int running, const QString &trayText, const QovTheme &theme, QWidget *parent = nullptr);

    /// The choice once one was pressed; none for 取消.
    std::optional<Answer> answer() const { return m_answer; }
    QCheckBox *rememberBox() const { return m_remember; }

private:
    QCheckBox *m_remember = nullptr;
    std::optional<Answer> m_answer;
};
