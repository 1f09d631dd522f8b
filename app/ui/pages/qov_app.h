#pragma once

#include "storage/preference_store.h"
#include "ui/theme/qov_theme.h"

#include <QWidget>

#include <memory>

class AppState;
class RootView;

/// The application shell: theme, the one AppState (made on first use, automatic login started),
/// and the root screen in a box of `initialSize`, centred in the window.
class QovApp final : public QWidget
{
    Q_OBJECT

public:
    QovApp(QSize initialSize, std::shared_ptr<PreferenceStore> prefs, const QovTheme &theme,
           QWidget *parent = nullptr);
    ~QovApp() override;

    AppState &appState();
    RootView *root() const { return m_root; }
    const QovTheme &theme() const { return m_theme; }
    /// Restyles the whole shell: palette, stylesheet and the shown screen, built again.
    void applyTheme(const QovTheme &theme);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutRoot();

    QSize m_initialSize;
    std::shared_ptr<PreferenceStore> m_prefs;
    QovTheme m_theme;
    std::unique_ptr<AppState> m_state;
    RootView *m_root = nullptr;
};
