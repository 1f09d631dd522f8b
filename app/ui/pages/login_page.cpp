#include "ui/pages/login_page.h"

#include "ui/dialogs/certificate_dialog.h"
#include "utils/fire_and_forget.h"
#include "state/app_state.h"
#include "storage/saved_servers.h"
#include "ui/theme/icons.h"
#include "ui/widgets/saved_server_list.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr char kLogo[] = ":/assets/logo.png";
constexpr int kFieldIconSize = 20;
constexpr char kServerIcon[] = "dns";
constexpr char kUserIcon[] = "person";
constexpr char kPasswordIcon[] = "lock";
constexpr char kShowPasswordIcon[] = "visibility_off";

} // namespace

QString LoginPage::kDefaultServer()
{
    return QStringLiteral("http://127.0.0.1:5244");
}
QString LoginPage::kDefaultUser()
{
    return QStringLiteral("admin");
}

/// A small white circle that turns while the login runs.
class BusySpinner final : public QWidget
{
public:
    explicit BusySpinner(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_timer.setInterval(16);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }
    void setRunning(bool running)
    {
        setVisible(running);
        if (running)
            m_timer.start();
        else
            m_timer.stop();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Qt::white, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawArc(QRectF(2, 2, 16, 16), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

LoginPage::LoginPage(AppState &state, const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , askTrust([this](const QString &server, const CertificateFacts &facts, bool changed) {
        return askCertificateTrust(this, m_theme, server, facts, changed);
    })
    , m_state(state)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("qovPage"));
    setAttribute(Qt::WA_StyledBackground);

    // Every widget is made where it stays: one moved into the page later takes the shell's style
    // sheet a second time.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setObjectName(QStringLiteral("qovPage"));
    // The scroll area fills its content with the window colour, here the page's background, and
    // the content hides what lies below: nothing else draws a background of its own.
    auto *center = new QWidget(scroll->viewport());
    QPalette background = center->palette();
    background.setColor(QPalette::Window, theme.background);
    center->setPalette(background);
    auto *column = new QWidget(center);
    column->setMaximumWidth(400);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addStretch(1);

    auto *logo = new QLabel(column);
    QPixmap logoImage = Icons::picture(kLogo);
    logoImage.setDevicePixelRatio(2.0);
    logo->setPixmap(logoImage);
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    auto *publisher = new QLabel(tr("Nuvra 出品 · 你的 AList 私有云客户端"), column);
    publisher->setProperty("role", QStringLiteral("muted"));
    publisher->setAlignment(Qt::AlignCenter);
    QFont small = publisher->font();
    small.setPixelSize(12);
    publisher->setFont(small);
    layout->addWidget(publisher);
    layout->addSpacing(18);

    m_servers = new SavedServerList(theme, column);
    layout->addWidget(m_servers);
    connect(m_servers, &SavedServerList::chosen, this, &LoginPage::choose);
    connect(m_servers, &SavedServerList::removeWanted, this,
            [this](const ServerConfig &server) { fireAndForget(m_state.forgetServer(server)); });

    const auto field = [&](const QString &placeholder, const QString &icon, const QString &text) {
        auto *edit = new QLineEdit(text, column);
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(placeholder);
        edit->addAction(Icons::icon(icon, theme.mutedText, kFieldIconSize), QLineEdit::LeadingPosition);
        edit->setMinimumHeight(42);
        layout->addWidget(edit);
        return edit;
    };
    auto *serverLabel = new QLabel(tr("服务器地址"), column);
    layout->addWidget(serverLabel);
    m_server = field(kDefaultServer(), kServerIcon, kDefaultServer());
    serverLabel->setBuddy(m_server);
    //: Label above the user name field, and the empty field's placeholder
    auto *userLabel = new QLabel(tr("用户名"), column);
    layout->addWidget(userLabel);
    //: Label above the user name field, and the empty field's placeholder
    m_user = field(tr("用户名"), kUserIcon, kDefaultUser());
    userLabel->setBuddy(m_user);
    //: Label above the password field, and the empty field's placeholder
    auto *passwordLabel = new QLabel(tr("密码"), column);
    layout->addWidget(passwordLabel);
    //: Label above the password field, and the empty field's placeholder
    m_password = field(tr("密码"), kPasswordIcon, QString());
    passwordLabel->setBuddy(m_password);
    m_password->setEchoMode(QLineEdit::Password);
    QAction *eye = m_password->addAction(Icons::icon(kShowPasswordIcon, theme.mutedText, kFieldIconSize),
                                         QLineEdit::TrailingPosition);
    eye->setToolTip(tr("显示密码"));
    connect(eye, &QAction::triggered, this, [this, eye] {
        m_obscured = !m_obscured;
        m_password->setEchoMode(m_obscured ? QLineEdit::Password : QLineEdit::Normal);
        eye->setIcon(Icons::icon(m_obscured ? kShowPasswordIcon : QStringLiteral("visibility"), m_theme.mutedText,
                                 kFieldIconSize));
        eye->setToolTip(m_obscured ? tr("显示密码") : tr("隐藏密码"));
    });
    // Enter submits even while a login runs; AppState ignores the second one.
    connect(m_password, &QLineEdit::returnPressed, this, [this] { fireAndForget(submit()); });

    // Unticked, the password is used for this login only: the next start (and the server list)
    // asks for it again.
    m_remember = new QCheckBox(tr("记住密码"), column);
    m_remember->setChecked(true);
    m_remember->setCursor(Qt::PointingHandCursor);
    m_remember->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(theme.text.name()));
    layout->addWidget(m_remember);

    m_error = new QLabel(column);
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    //: Button: sign in to the server
    m_login = new QPushButton(tr("登录"), column);
    m_login->setProperty("role", QStringLiteral("primary"));
    m_login->setCursor(Qt::PointingHandCursor);
    m_login->setMinimumHeight(46);
    m_spinner = new BusySpinner(m_login);
    m_spinner->setRunning(false);
    m_login->installEventFilter(this); // keeps the spinner centred when the button resizes
    connect(m_login, &QPushButton::clicked, this, [this] { fireAndForget(submit()); });
    layout->addSpacing(6);
    layout->addWidget(m_login);
    layout->addStretch(1);

    auto *centerLayout = new QHBoxLayout(center);
    centerLayout->addStretch(1);
    centerLayout->addWidget(column, 4);
    centerLayout->addStretch(1);
    scroll->setWidget(center);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(&m_state, &AppState::changed, this, &LoginPage::sync);
    sync();
}

void LoginPage::prepareImages()
{
    Icons::preparePicture(kLogo);
    for (const char *icon : {kServerIcon, kUserIcon, kPasswordIcon, kShowPasswordIcon})
        Icons::prepareShape(icon, kFieldIconSize);
}

void LoginPage::sync()
{
    // A login the server stopped accepting, or a saved one whose automatic sign-in failed (the
    // server down, its certificate changed), comes back with its address and user name (never
    // its password), unless the user has typed something else already.
    std::optional<ServerConfig> known = m_state.expiredLogin();
    if (!known && !m_state.loggedIn() && !m_state.loading())
        known = m_state.config();
    if (known && !m_server->isModified() && !m_user->isModified()) {
        m_server->setText(known->baseUrl);
        m_user->setText(known->username);
        // Ticked as the user left it with this account: a login kept without its password was
        // one the user did not want remembered (one the server ended keeps it in the list).
        for (const ServerConfig &server : m_state.savedServers()) {
            if (SavedServers::sameAccount(server, *known))
                m_remember->setChecked(!server.password.isEmpty());
        }
    }
    // An address the program was handed (its command line, a second start) replaces what the
    // field holds; the user name stays for the user to keep or change.
    if (const std::optional<QString> offered = m_state.offeredServer()) {
        // A password typed for the server the field named before is not sent to this one.
        if (m_server->text() != *offered)
            m_password->clear();
        m_server->setText(*offered);
        m_server->setModified(true);
        m_state.clearOfferedServer();
        (m_user->text().isEmpty() ? m_user : m_password)->setFocus(Qt::OtherFocusReason);
    }
    m_servers->setServers(m_state.savedServers());
    // "切换服务器": the list first.
    if (m_state.choosingServer()) {
        m_state.clearChoosingServer();
        // Once the page is in place (it is made when the session ends).
        QTimer::singleShot(0, this, [this] {
            if (QPushButton *first = m_servers->row(0))
                first->setFocus(Qt::OtherFocusReason);
        });
    }
    const QString error = m_state.error().value_or(QString());
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    const bool busy = m_state.loading();
    m_login->setEnabled(!busy);
    //: Button: sign in to the server
    m_login->setText(busy ? QString() : tr("登录"));
    m_spinner->move((m_login->width() - m_spinner->width()) / 2, (m_login->height() - m_spinner->height()) / 2);
    m_spinner->setRunning(busy);
}

bool LoginPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_login && event->type() == QEvent::Resize)
        m_spinner->move((m_login->width() - m_spinner->width()) / 2, (m_login->height() - m_spinner->height()) / 2);
    return QWidget::eventFilter(watched, event);
}

void LoginPage::choose(const ServerConfig &server)
{
    m_server->setText(server.baseUrl);
    m_server->setModified(true);
    m_user->setText(server.username);
    m_user->setModified(true);
    m_password->setText(server.password);
    // As the user left it last time with this server.
    m_remember->setChecked(!server.password.isEmpty());
    if (server.password.isEmpty()) {
        m_password->setFocus(Qt::OtherFocusReason);
        return;
    }
    fireAndForget(submit());
}

QCoro::Task<> LoginPage::submit()
{
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    ServerConfig config{m_server->text().trimmed().remove(trailingSlashes), m_user->text().trimmed(),
                        m_password->text()};
    // The certificate trusted for this server before stays trusted when signing in again.
    QList<ServerConfig> known = m_state.savedServers();
    for (const std::optional<ServerConfig> &login : {m_state.config(), m_state.expiredLogin()}) {
        if (login)
            known.prepend(*login);
    }
    for (const ServerConfig &login : std::as_const(known)) {
        if (login.baseUrl == config.baseUrl && config.certificateSha256.isEmpty())
            config.certificateSha256 = login.certificateSha256;
    }
    const bool remember = m_remember->isChecked();
    const QPointer<LoginPage> self(this);
    co_await m_state.login(config, remember);
    if (!self || m_state.loggedIn() || !m_state.error() || !config.baseUrl.startsWith(QStringLiteral("https://")))
        co_return;
    // Refused over https: perhaps a certificate of the NAS's own. Let the user look at it.
    const std::optional<CertificateFacts> facts = co_await CertificateProbe::inspect(QUrl(config.baseUrl));
    if (!self || !facts || facts->problems.isEmpty() || facts->sha256 == config.certificateSha256)
        co_return;
    const QUrl url(config.baseUrl);
    const QString server = url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
    if (!askTrust || !askTrust(server, *facts, !config.certificateSha256.isEmpty()) || !self)
        co_return;
    config.certificateSha256 = facts->sha256;
    co_await m_state.login(config, remember);
}
