#include "ui/pages/root_view.h"

#include "ui/pages/login_page.h"
#include "ui/pages/onboarding_page.h"
#include "ui/pages/home_actions.h"
#include "ui/pages/home_page.h"
#include "state/app_state.h"

#include <QCoreApplication>
#include <QStackedLayout>
#include <QTimer>

RootView::RootView(std::shared_ptr<PreferenceStore> prefs, const QovTheme &theme, StateProvider state, QWidget *parent)
    : QWidget(parent)
    , m_prefs(std::move(prefs))
    , m_theme(theme)
    , m_state(std::move(state))
{
    setObjectName(QStringLiteral("qovRoot"));
    setAttribute(Qt::WA_StyledBackground);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    auto *blank = new QWidget(this); // white until the introduction check has run
    blank->setAutoFillBackground(true);
    QPalette white = blank->palette();
    white.setColor(QPalette::Window, Qt::white);
    blank->setPalette(white);
    m_stack->addWidget(blank);
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_checked)
        checkOnboarding();
}

void RootView::checkOnboarding()
{
    m_checked = true;
    m_showOnboarding = shouldShowOnboarding(m_prefs.get());
    m_ready = true;
    rebuild();
}

QWidget *RootView::currentPage() const
{
    return m_page;
}

void RootView::showPage(QWidget *page)
{
    // The old page may be the sender of what got us here: let it go later.
    if (m_page) {
        m_stack->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // Laid out now, not when the posted layout requests come: the page can be built inside the
    // window's first show, whose frame would draw it at a new widget's default size and with
    // scroll bars it does not need.
    m_stack->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    page->setFocus();
}

void RootView::setTheme(const QovTheme &theme)
{
    m_theme = theme;
    buildAgain();
}

void RootView::buildAgain()
{
    // Called from the event loop, never from inside the page: it can go at once, so the new
    // one takes over the process-wide hooks (the drop handler) without the old one undoing it.
    if (m_page) {
        m_stack->removeWidget(m_page);
        delete m_page.data();
    }
    m_shown = -1;
    rebuild();
}

void RootView::rebuild()
{
    if (!m_ready)
        return;
    if (m_showOnboarding) {
        if (m_shown != 0) {
            m_shown = 0;
            showPage(new OnboardingPage(
                m_prefs, m_theme,
                [this] {
                    m_showOnboarding = false;
                    rebuild();
                },
                this));
        }
        return;
    }
    AppState &state = m_state(); // the first read creates the state and starts the automatic login
    if (!m_connected) {
        m_connected = true;
        connect(&state, &AppState::changed, this, &RootView::rebuild);
    }
    const int wanted = state.loggedIn() ? 2 : 1;
    if (wanted == m_shown)
        return;
    m_shown = wanted;
    // Each page is made inside the root: made on its own and moved in, all its widgets would
    // take the shell's style sheet a second time.
    if (wanted == 2) {
        auto *home = new HomePage(state, m_theme, nullptr, this);
        connect(home, &HomePage::themeModeChanged, this, &RootView::themeModeChanged);
        connect(home, &HomePage::languageChanged, this, &RootView::languageChanged);
        showPage(home);
    } else {
        showPage(new LoginPage(state, m_theme, this));
    }
}
