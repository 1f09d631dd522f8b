#include "ui/pages/home_page.h"

#include "bridge/drop_coordinator.h"
#include "logging/fire_and_forget.h"
#include "state/app_state.h"
#include "ui/pages/file_browser.h"
#include "ui/pages/home_actions.h"
#include "ui/pages/home_bars.h"
#include "ui/pages/home_shortcuts.h"
#include "ui/pages/home_style.h"
#include "ui/pages/section_pages.h"
#include "ui/views/drop_zone.h"
#include "ui/views/side_nav.h"
#include "ui/views/thumbnail_loader.h"
#include "ui/widgets/feedback_overlay.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>

namespace {

bool hasService(const AppState &state, HomeSection section)
{
    if (section == HomeSection::Transfer)
        return state.transferManager();
    if (section == HomeSection::Trash)
        return state.trashService();
    return true;
}

} // namespace

HomePage::HomePage(AppState &state, const QovTheme &theme, std::unique_ptr<HomeActions> actions,
                   QWidget *parent)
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

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("qovHomeRow"));
    m_rail = new SideNav(state, ViewColors::of(theme), [this] { fireAndForget(m_state.refresh()); }, row);
    m_content = new QStackedWidget(row);
    m_browser = new FileBrowser(state, *m_actions, theme, m_thumbnails, m_content);
    m_content->addWidget(m_browser);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(m_rail);
    rowLayout->addWidget(m_content, 1);

    HomeActions *handler = m_actions.get();
    m_zone = new DropZone(row, theme, [handler](const QStringList &paths) { handler->onDropUpload(paths); }, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_zone);

    m_shortcuts = new HomeShortcuts(state, this, m_browser->topBar()->searchBox(), this);
    connect(&m_state, &AppState::changed, this, &HomePage::sync);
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
    if (!m_shortcuts->installed())
        QTimer::singleShot(0, m_shortcuts, [shortcuts = m_shortcuts] { shortcuts->install(); });
    sync();
}

QWidget *HomePage::sectionPage() const
{
    return m_content->currentWidget();
}

void HomePage::toast(const QString &message)
{
    FeedbackOverlay::toast(this, message);
}

void HomePage::showSection(HomeSection section)
{
    const bool service = hasService(m_state, section);
    if (section == m_shownSection && service == m_sectionTransfer)
        return;
    m_shownSection = section;
    m_sectionTransfer = service;
    if (m_sectionPage) {
        m_content->removeWidget(m_sectionPage);
        m_sectionPage->deleteLater();
    }
    if (section == HomeSection::Files) {
        m_content->setCurrentWidget(m_browser);
        return;
    }
    m_sectionPage = createSectionPage(section, m_state, m_theme, m_content);
    m_content->addWidget(m_sectionPage);
    m_content->setCurrentWidget(m_sectionPage);
}

void HomePage::sync()
{
    const HomeSection section = m_state.section();
    // Outside the settings drops are taken by the page, and the coordinator hands host drops
    // to the same handler; in the settings only the coordinator's path remains.
    m_zone->setAcceptDrops(section != HomeSection::Settings);
    if (!DropCoordinator::instance().hasOnDrop()) {
        HomeActions *handler = m_actions.get();
        DropCoordinator::instance().setOnDrop([handler](const QStringList &paths) { handler->onDropUpload(paths); });
    }
    showSection(section);
    m_rail->sync();
    if (section == HomeSection::Files && isVisible())
        m_browser->sync();
}
