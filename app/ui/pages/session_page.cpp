/*
 * Shows the signed-in user's name centred above a logout button, with a stretch above and below so
 * both stay in the middle of the page. sync() rebuilds the label from AppState and runs once at
 * construction and again on every AppState::changed signal. The logout click starts
 * AppState::logout without waiting for it to finish.
 */
#include "ui/pages/session_page.h"

#include "logging/fire_and_forget.h"
#include "state/app_state.h"
#include "ui/theme/icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SessionPage::SessionPage(AppState &state, const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("qovPage"));
    setAttribute(Qt::WA_StyledBackground);
    m_user = new QLabel(this);
    m_user->setProperty("role", QStringLiteral("title"));
    m_user->setAlignment(Qt::AlignCenter);
    auto *logout = new QPushButton(Icons::icon(QStringLiteral("logout"), theme.primary, 20),
                                   QStringLiteral("退出登录"), this);
    logout->setProperty("role", QStringLiteral("text"));
    logout->setCursor(Qt::PointingHandCursor);
    connect(logout, &QPushButton::clicked, this, [this] { fireAndForget(m_state.logout()); });
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_user);
    layout->addWidget(logout, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(&m_state, &AppState::changed, this, &SessionPage::sync);
    sync();
}

void SessionPage::sync()
{
    // With no config, the label still shows its prefix with an empty name rather than being
    // hidden.
    const QString user = m_state.config() ? m_state.config()->username : QString();
    m_user->setText(QStringLiteral("已登录：%1").arg(user));
}
