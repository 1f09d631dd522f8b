#include "ui/dialogs/transfer_conflict_prompt.h"
#include "ui/pages/home_page.h"

#include "bridge/drop_coordinator.h"
#include "utils/fire_and_forget.h"
#include "state/app_state.h"
#include "state/signed_in_pin.h"
#include "ui/pages/file_browser.h"
#include "ui/pages/home_actions.h"
#include "ui/pages/home_bars.h"
#include "ui/pages/home_shortcuts.h"
#include "ui/pages/file_keys.h"
#include "ui/dialogs/key_sheet_dialog.h"
#include "ui/pages/home_style.h"
#include "ui/dialogs/full_preview_dialog.h"
#include "ui/pages/category_page.h"
#include "ui/pages/section_pages.h"
#include "ui/pages/settings_page.h"
#include "ui/views/drop_zone.h"
#include "ui/views/side_nav.h"
#include "ui/lists/file_table.h"
#include "ui/lists/thumbnail_loader.h"
#include "ui/lists/transfer_panel.h"
#include "ui/video/video_screen.h"
#include "ui/widgets/feedback_overlay.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>

namespace {

/// The session object a section's page borrows; a page made without it must be made again once
/// it exists, and one made with it must go when it is replaced.
const QObject *serviceOf(const AppState &state, HomeSection section)
{
    if (section == HomeSection::Transfer)
        return state.transferManager();
    if (section == HomeSection::Trash)
        return state.trashService();
    return nullptr;
}

} // namespace

HomePage::HomePage(AppState &state, const QovTheme &theme, std::unique_ptr<HomeActions> actions, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_theme(theme)
    , m_actions(actions ? std::move(actions) : std::make_unique<HomeActions>(state))
{
    setObjectName(QStringLiteral("qovHome"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(homeStyleSheet(theme));
    m_actions->setPage(this);
    m_actions->setTheme(theme);
    m_thumbnails = new ThumbnailLoader(QString(), this);
    m_thumbnails->trustPinned(signedInPin(&state));
    m_actions->setThumbnails(m_thumbnails);

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("qovHomeRow"));
    m_rail = new SideNav(
        state, ViewColors::of(theme), [this] { fireAndForget(m_state.refresh()); }, row);
    m_content = new QStackedWidget(row);
    m_browser = new FileBrowser(state, *m_actions, theme, m_thumbnails, m_content);
    m_content->addWidget(m_browser);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(m_rail);
    rowLayout->addWidget(m_content, 1);

    HomeActions *handler = m_actions.get();
    m_zone = new DropZone(
        row, theme, [handler](const QStringList &paths) { handler->onDropUpload(paths); }, this);
    m_zone->setSpotAt([this](QPoint global) { return listFolderAt(global); });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_zone);

    m_shortcuts = new HomeShortcuts(state, this, m_browser->topBar()->searchBox(), this);
    const auto showKeys = [this] {
        showKeySheet(this, m_theme);
    };
    m_fileKeys = new FileKeyHandler(state, *m_actions, m_browser, showKeys, this);
    connect(m_browser->topBar(), &TopBar::keysWanted, this, showKeys);
    connect(&m_state, &AppState::changed, this, &HomePage::sync);
    connect(&m_state, &AppState::sessionEnding, this, &HomePage::endSessionViews);
    connect(&m_state, &AppState::serverTasksStarted, this, [this](int count) {
        //: 「传输」 is the name of the transfers section in the side bar
        m_actions->toast(tr("服务器正在后台处理 %n 个任务，进度见「传输」", nullptr, count));
    });
    sync();
}

HomePage::~HomePage()
{
    // The coordinator outlives the page; it must not call into the page's actions afterwards.
    DropCoordinator::instance().setOnDrop(nullptr);
}

void HomePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keys are listened to once the first frame is on screen.
    if (!m_shortcuts->installed()) {
        QTimer::singleShot(0, m_shortcuts, [shortcuts = m_shortcuts, keys = m_fileKeys] {
            shortcuts->install();
            keys->install();
        });
    }
    sync();
}

QWidget *HomePage::sectionPage() const
{
    return m_content->currentWidget();
}

TransferPanel *HomePage::transferPanel() const
{
    return m_panel;
}

void HomePage::toast(const QString &message)
{
    FeedbackOverlay::toast(this, message);
}

void HomePage::showSection(HomeSection section)
{
    const QObject *service = serviceOf(m_state, section);
    if (section == m_shownSection && service == m_sectionService)
        return;
    const HomeSection previous = m_shownSection;
    m_shownSection = section;
    m_sectionService = service;
    // Between the type sections the page stays and scans for its new kind.
    const auto kind = categoryKindOf(section);
    if (kind && categoryKindOf(previous)) {
        if (auto *page = qobject_cast<CategoryPage *>(m_sectionPage.data())) {
            page->setKind(*kind);
            return;
        }
    }
    dropSectionPage();
    if (section == HomeSection::Files) {
        m_content->setCurrentWidget(m_browser);
        return;
    }
    m_sectionPage = createSectionPage(section, m_state, m_theme, m_content, m_actions.get());
    if (auto *settings = qobject_cast<SettingsPage *>(m_sectionPage.data())) {
        connect(settings, &SettingsPage::themeModeChanged, this, &HomePage::themeModeChanged);
        connect(settings, &SettingsPage::languageChanged, this, &HomePage::languageChanged);
    }
    m_content->addWidget(m_sectionPage);
    m_content->setCurrentWidget(m_sectionPage);
}

void HomePage::dropSectionPage()
{
    if (!m_sectionPage)
        return;
    m_content->setCurrentWidget(m_browser);
    m_content->removeWidget(m_sectionPage);
    // It may be the sender of what brought us here (a close button, the logout tile).
    m_sectionPage->hide();
    m_sectionPage->deleteLater();
    m_sectionPage = nullptr;
}

void HomePage::syncTransferPanel()
{
    TransferManager *manager = m_state.transferManager();
    if (m_panel && m_panel->manager() == manager)
        return;
    delete m_panel;
    if (!manager)
        return;
    AppState *state = &m_state;
    const auto openAll = [state] {
        state->goSection(HomeSection::Transfer);
    };
    m_panel = new TransferPanel(manager, m_theme, openAll, m_browser->table());
    new TransferConflictPrompt(manager, m_actions->conflictQuestion(), m_panel);
}

void HomePage::endSessionViews()
{
    // The session's client, queue and recycle bin go right after this: nothing shown may keep
    // them. Previews close (the page goes with the session); a player drops its client first,
    // so a restart it was about to make cannot reach a client that is gone.
    const QWidget *window = this->window();
    for (VideoScreen *player : window->findChildren<VideoScreen *>())
        player->releaseApi();
    for (FullPreviewDialog *dialog : window->findChildren<FullPreviewDialog *>())
        dialog->reject();
    if (m_sectionPage && serviceOf(m_state, m_shownSection)) {
        dropSectionPage();
        m_sectionService = nullptr;
        m_shownSection = HomeSection::Files;
    }
    delete m_panel;
}

std::optional<DropSpot> HomePage::listFolderAt(QPoint global) const
{
    if (m_state.section() != HomeSection::Files || !m_browser->isVisible())
        return std::nullopt;
    return m_browser->table()->folderSpotAt(global);
}

std::optional<QString> HomePage::dropFolderAt(std::optional<QPoint> inWindow) const
{
    const std::optional<DropSpot> spot = inWindow ? listFolderAt(window()->mapToGlobal(*inWindow)) : std::nullopt;
    return spot ? std::optional<QString>(spot->folder) : std::nullopt;
}

void HomePage::sync()
{
    const HomeSection section = m_state.section();
    // Outside the settings drops are taken by the page, and the coordinator hands host drops
    // to the same handler; in the settings only the coordinator's path remains.
    m_zone->setAcceptDrops(section != HomeSection::Settings);
    if (!DropCoordinator::instance().hasOnDrop()) {
        DropCoordinator::instance().setOnDrop([this](const QStringList &paths, std::optional<QPoint> at) {
            m_actions->onDropUpload(paths, dropFolderAt(at));
        });
    }
    showSection(section);
    syncTransferPanel();
    m_rail->sync();
    if (section == HomeSection::Files && isVisible())
        m_browser->sync();
    // A folder that wants its password asks once per refusal, after this change has been
    // shown (the question is modal).
    if (m_state.lockedFolder() && m_state.lockCount() != m_locksAsked && !m_askingPassword) {
        m_locksAsked = m_state.lockCount();
        const QString folder = *m_state.lockedFolder();
        const bool wrong = m_state.lockedPasswordWrong();
        m_askingPassword = true; // one question at a time, however many refusals come meanwhile
        QMetaObject::invokeMethod(
            this,
            [this, folder, wrong] {
                if (m_state.lockedFolder() == folder)
                    m_actions->askFolderPassword(folder, wrong);
                m_askingPassword = false;
            },
            Qt::QueuedConnection);
    }
}
