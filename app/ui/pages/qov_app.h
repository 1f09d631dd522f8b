#pragma once

#include "storage/preference_store.h"
#include "ui/theme/qov_theme.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppState;
class RootView;

/// The application shell: theme, the one AppState (made on first use, automatic login started),
/// and the root screen in a box of `initialSize`, centred in the window.
class QovApp final : public QWidget
{
    Q_OBJECT

public:
    /// `offeredServer`: the address the program was started with, shown on the login instead of
    /// signing in with a saved login to another server.
    QovApp(QSize initialSize, std::shared_ptr<PreferenceStore> prefs, const QovTheme &theme, QWidget *parent = nullptr,
           std::optional<QString> offeredServer = std::nullopt);
    ~QovApp() override;

    AppState &appState();
    RootView *root() const { return m_root; }
    const QovTheme &theme() const { return m_theme; }
    /// Restyles the whole shell: palette, stylesheet and the shown screen, built again.
    void applyTheme(const QovTheme &theme);
    /// Shows the program in the language of `setting` ("system", "zh_CN", "en") at once: the
    /// translation swapped and the shown screen built again, in the same place.
    void applyLanguage(const QString &setting);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutRoot();

    QSize m_initialSize;
    std::optional<QString> m_offeredServer;
    std::shared_ptr<PreferenceStore> m_prefs;
    QovTheme m_theme;
    std::unique_ptr<AppState> m_state;
    RootView *m_root = nullptr;
};
