#pragma once

#include "state/enums.h"
#include "ui/pages/home_actions.h"
#include "ui/theme/qov_theme.h"
#include "ui/lists/item_drag.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppState;
class DropZone;
class FileBrowser;
class FileKeyHandler;
class HomeShortcuts;
class QStackedWidget;
class SideNav;
class ThumbnailLoader;
class TransferPanel;

/// The main screen after login: the navigation rail, and right of it the file browser or the
/// page of the current section. The page lays out and shows the state; what the user's actions
/// mean is decided by its HomeActions.
class HomePage final : public QWidget
{
    Q_OBJECT

public:
    /// Without `actions`, the built-in ones.
    HomePage(AppState &state, const QovTheme &theme, std::unique_ptr<HomeActions> actions = nullptr,
             QWidget *parent = nullptr);
    ~HomePage() override;

    void sync();
    /// A 3-second notice at the bottom of the window; nothing when the page is not shown.
    void toast(const QString &message);

    HomeActions &actions() const { return *m_actions; }
    SideNav *sideNav() const { return m_rail; }
    FileBrowser *browser() const { return m_browser; }
    DropZone *dropZone() const { return m_zone; }
    /// The page right of the rail: the browser or the current section's page.
    QWidget *sectionPage() const;
    HomeShortcuts *shortcuts() const { return m_shortcuts; }
    ThumbnailLoader *thumbnails() const { return m_thumbnails; }
    /// The card over the file list's bottom-right corner; none without a transfer queue.
    TransferPanel *transferPanel() const;
    /// The folder row or tile at a point of the window (where files from the desktop were
    /// dropped), while the file list is shown.
    std::optional<QString> dropFolderAt(std::optional<QPoint> inWindow) const;
    /// The folder row or tile under a point on the screen, while the file list is shown.
    std::optional<DropSpot> listFolderAt(QPoint global) const;

signals:
    /// The settings page stored another theme mode ("system", "light", "dark").
    void themeModeChanged(const QString &mode);
    void languageChanged(const QString &setting);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSection(HomeSection section);
    void dropSectionPage();
    void syncTransferPanel();
    /// Lets go of everything that borrows the ending session.
    void endSessionViews();

    AppState &m_state;
    QovTheme m_theme;
    std::unique_ptr<HomeActions> m_actions;
    ThumbnailLoader *m_thumbnails = nullptr;
    DropZone *m_zone = nullptr;
    SideNav *m_rail = nullptr;
    QStackedWidget *m_content = nullptr;
    FileBrowser *m_browser = nullptr;
    QPointer<QWidget> m_sectionPage;
    HomeSection m_shownSection = HomeSection::Files;
    quint64 m_locksAsked = 0; ///< the state's lockCount() last asked about
    bool m_askingPassword = false;
    const QObject *m_sectionService = nullptr; ///< what the shown transfer/trash page borrows
    QPointer<TransferPanel> m_panel;
    HomeShortcuts *m_shortcuts = nullptr;
    FileKeyHandler *m_fileKeys = nullptr;
};
