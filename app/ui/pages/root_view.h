#pragma once

#include "storage/preference_store.h"
#include "ui/theme/qov_theme.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class QStackedLayout;

/// Chooses between the one-time introduction, the login screen and the logged-in screen.
class RootView final : public QWidget
{
    Q_OBJECT

public:
    using StateProvider = std::function<AppState &()>;

    RootView(std::shared_ptr<PreferenceStore> prefs, const QovTheme &theme, StateProvider state,
             QWidget *parent = nullptr);

    /// Reads "onboarding.done" once, then shows what follows from it.
    void checkOnboarding();
    QWidget *currentPage() const;
    const QovTheme &theme() const { return m_theme; }
    /// Builds the shown screen again in `theme`; what it shows lives in the state and stays.
    void setTheme(const QovTheme &theme);
    /// Builds the shown screen again, its texts read anew (after the language changed); what it
    /// shows lives in the state and stays.
    void buildAgain();

signals:
    /// The user chose another theme mode on the settings page.
    void themeModeChanged(const QString &mode);
    /// The user chose another language on the settings page.
    void languageChanged(const QString &setting);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void showPage(QWidget *page);

    std::shared_ptr<PreferenceStore> m_prefs;
    QovTheme m_theme;
    StateProvider m_state;
    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_page;
    bool m_checked = false;
    bool m_ready = false;
    bool m_showOnboarding = false;
    bool m_connected = false;
    int m_shown = -1; ///< 0 onboarding, 1 login, 2 logged in
};
