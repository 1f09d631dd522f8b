/*
 * Asks how to log out when unfinished transfers would be kept, then starts the logout without
 * waiting for it to finish. logOutAsking counts downloads plus uploads and shows the dialog only
 * when the state keeps the queue and that count is above zero. In every other case it logs out
 * with keep set to true.
 */
#include "ui/dialogs/logout_dialog.h"

#include "state/app_state.h"
#include "transfers/transfer_manager.h"
#include "utils/fire_and_forget.h"

#include <QPushButton>

LogoutDialog::LogoutDialog(int unfinished, const QovTheme &theme, QWidget *parent)
    //: dialog title
    : QovDialog(tr("退出登录"), theme, parent)
{
    addText(tr("还有 %n 个任务未完成。保留的任务在下次登录这个账号时可以继续。", nullptr, unfinished));
    //: button
    connect(addButton(tr("取消"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    //: button: log out and drop the unfinished transfers
    connect(addButton(tr("清除任务"), ButtonKind::Danger), &QPushButton::clicked, this, [this] {
        m_answer = Choice::ClearTasks;
        accept();
    });
    //: button: log out, keeping the unfinished transfers for the next login
    QPushButton *keep = addButton(tr("保留任务并退出"), ButtonKind::Primary);
    connect(keep, &QPushButton::clicked, this, [this] {
        m_answer = Choice::KeepTasks;
        accept();
    });
    keep->setDefault(true);
    keep->setFocus();
}

void logOutAsking(AppState &state, QWidget *parent, const QovTheme &theme)
{
    const TransferManager *manager = state.transferManager();
    const int unfinished = manager ? manager->downloadingCount() + manager->uploadingCount() : 0;
    bool keep = true;
    // With no transfer manager the count is 0 and no question is asked. 取消 or dismissing yields no
    // choice, and the function returns without logging out.
    if (state.keepsQueue && unfinished > 0) {
        const std::optional<LogoutDialog::Choice> choice = answerOf(new LogoutDialog(unfinished, theme, parent));
        if (!choice)
            return;
        keep = *choice == LogoutDialog::Choice::KeepTasks;
    }
    fireAndForget(state.logout(keep));
}
