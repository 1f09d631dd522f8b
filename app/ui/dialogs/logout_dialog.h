#pragma once

#include "ui/dialogs/qov_dialog.h"

#include <optional>

class AppState;

/// "退出登录" while tasks are unfinished: keep them for the next login, or clear them.
class LogoutDialog final : public QovDialog
{
    Q_OBJECT

public:
    enum class Choice { KeepTasks, ClearTasks };

    LogoutDialog(int unfinished, const QovTheme &theme, QWidget *parent = nullptr);

    /// The choice once a button other than 取消 was pressed; none otherwise.
    std::optional<Choice> answer() const { return m_answer; }

private:
    std::optional<Choice> m_answer;
};

/// Logs out: when the queue is kept between sessions and tasks are unfinished, asks first
/// (LogoutDialog); cancelled, nothing happens.
void logOutAsking(AppState &state, QWidget *parent, const QovTheme &theme);
