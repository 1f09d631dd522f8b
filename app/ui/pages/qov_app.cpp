#include "ui/pages/qov_app.h"

#include "ui/pages/root_view.h"
#include "ui/pages/settings_page.h"
#include "platform/window_fullscreen.h"
#include "utils/fire_and_forget.h"
#include "state/app_state.h"
#include "logging/crash_log.h"
#include "ui/theme/app_language.h"

QovApp::QovApp(QSize initialSize, std::shared_ptr<PreferenceStore> prefs, const QovTheme &theme, QWidget *parent,
               std::optional<QString> offeredServer)
    : QWidget(parent)
    , m_initialSize(initialSize)
    , m_offeredServer(std::move(offeredServer))
    , m_prefs(std::move(prefs))
    , m_theme(theme)
{
    setObjectName(QStringLiteral("qovRoot"));
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(QStringLiteral("Nuvra网盘"));
    setPalette(m_theme.palette());
    setStyleSheet(m_theme.styleSheet());
    m_root = new RootView(
        m_prefs, m_theme, [this]() -> AppState & { return appState(); }, this);
    // Queued: the choice comes from inside the page that is about to be built again.
    const auto apply = [this](const QString &mode) {
        applyTheme(QovTheme::forMode(mode));
    };
    connect(m_root, &RootView::themeModeChanged, this, apply, Qt::QueuedConnection);
    connect(m_root, &RootView::languageChanged, this, &QovApp::applyLanguage, Qt::QueuedConnection);
    connect(&WindowFullscreen::instance(), &WindowFullscreen::activeChanged, this, [this] { layoutRoot(); });
}

QovApp::~QovApp()
{
    // The screens go first: they hold references to the state.
    delete m_root;
    m_root = nullptr;
}

void QovApp::applyTheme(const QovTheme &theme)
{
    m_theme = theme;
    // The host window shows through around the centred box.
    if (QWidget *host = parentWidget())
        host->setPalette(theme.palette());
    setPalette(theme.palette());
    setStyleSheet(theme.styleSheet());
    m_root->setTheme(theme);
}

void QovApp::applyLanguage(const QString &setting)
{
    if (!AppLanguage::applySetting(setting))
        CrashLog::write(QStringLiteral("APP"),
                        QStringLiteral("英文翻译未找到（%1），界面仍显示中文").arg(AppLanguage::folder()));
    m_root->buildAgain();
    // The choice was made on the settings page: the new one shows it where it was.
    if (auto *settings = m_root->findChild<SettingsPage *>())
        settings->showLanguageChoice();
}

AppState &QovApp::appState()
{
    if (!m_state) {
        m_state = std::make_unique<AppState>(ConfigStore(), m_prefs);
        m_state->keepsQueue = true;
        fireAndForget(m_state->bootstrap(m_offeredServer));
    }
    return *m_state;
}

void QovApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutRoot();
}

void QovApp::layoutRoot()
{
    // Fullscreen fills the window; otherwise a box of the initial size, centred.
    if (WindowFullscreen::instance().active()) {
        m_root->setGeometry(rect());
        return;
    }
    const QSize box = m_initialSize.boundedTo(size());
    m_root->setGeometry(QRect(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box));
}
