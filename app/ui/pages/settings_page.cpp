/*
 * Builds the scrollable settings page as one column of tiles grouped into sections, and keeps
 * every control in step with SettingsStore. Each user choice writes to the store and then calls
 * sync(), which reads every value back from the store, AppState and the system's auto-start entry
 * and sets every widget, so the page shows what was stored rather than what was clicked. Some
 * choices also push values to AppState, apply the proxy route, or emit themeModeChanged,
 * languageChanged or showSnack for the rest of the program. The folder picker and the two dialogs
 * are reached through the replaceable callables pickDirectory, askProxy and askSpeedLimit. An
 * empty callable or a cancelled dialog counts as no answer.
 */
#include "ui/pages/settings_page.h"

#include "net/transfer_pace.h"
#include "transfers/speed_limit.h"
#include "ui/dialogs/speed_limit_dialog.h"

#include "utils/fire_and_forget.h"
#include "platform/auto_start.h"
#include "platform/native_picker.h"
#include "state/app_state.h"
#include "ui/dialogs/logout_dialog.h"
#include "storage/settings_store.h"
#include "ui/dialogs/proxy_dialog.h"
#include "models/errors.h"
#include "ui/theme/icons.h"
#include "utils/language_choice.h"
#include "ui/views/settings_tiles.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/page_parts.h"
#include "ui/widgets/toggle_switch.h"
#include "version.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// It is a function rather than a constant so that tr() runs at call time and uses whatever
// language is loaded then.
QString SettingsPage::kAutoStartFailed()
{
    return tr("无法设置开机自动启动");
}

namespace {

// Shown in the avatar in place of an initial when the user name is empty.
constexpr char kPlaceholderLetter[] = "N";

} // namespace

// The three callables start out as the native folder picker and the two dialogs. Every call site
// checks them first, so an empty one makes its action behave like a cancelled dialog.
SettingsPage::SettingsPage(AppState &state, SettingsStore &settings, const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , pickDirectory([] { return NativePicker::pickDirectory(tr("选择默认下载目录")); })
    , askProxy([this](const ProxySetting &current) { return answerOf(new ProxyDialog(current, m_theme, this)); })
    , askSpeedLimit([this](const QString &title, qint64 current) {
        return answerOf(new SpeedLimitDialog(title, current, m_theme, this));
    })
    , autoStartProgram(QCoreApplication::applicationFilePath())
    , m_state(state)
    , m_settings(settings)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("qovPage"));
    setAttribute(Qt::WA_StyledBackground);
    // The page-wide style plus combo box rules: %1 is the list background, %2 the field
    // background, %3 the text colour, and %4 is used for both the border and the selection.
    setStyleSheet(
        PageParts::styleSheet(theme)
        + QStringLiteral("QWidget#qovSettingsList { background: %1; }"
                         "QComboBox { background: %2; color: %3; border: 1px solid %4; border-radius: 6px;"
                         " padding: 4px 10px; min-width: 56px; }"
                         "QComboBox::drop-down { border: none; width: 22px; }"
                         "QComboBox::down-arrow { image: url(:/icons/expand_more.svg); width: 16px;"
                         " height: 16px; }"
                         "QComboBox QAbstractItemView { background: %2; color: %3;"
                         " selection-background-color: %4; }")
              .arg(theme.surface.name(), theme.fieldBackground.name(), theme.text.name(), theme.border.name()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton *close = nullptr;
    // header hands back its close button through the out-parameter. Adding a stretch and then the
    // button again places close at the right end of the bar; the cast relies on the bar's layout
    // being a QHBoxLayout.
    QWidget *bar = PageParts::header(tr("设置"), theme, &close, this);
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);
    bar->layout()->addWidget(close);
    connect(close, &QToolButton::clicked, this, [this] { m_state.goSection(HomeSection::Files); });
    layout->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    // Resizable, so the list follows the scroll area's width and only scrolls vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildList());
    layout->addWidget(scroll, 1);
    // This must come after buildList, because sync writes into every widget that buildList
    // creates.
    sync();
}

// Creates every control that sync() later fills. The member pointers set here must all be non-null
// before the first sync.
QWidget *SettingsPage::buildList()
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("qovSettingsList"));
    list->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    const QColor icons = m_theme.mutedText;
    // A divider goes before every heading except the first, so the list never starts with a line.
    const auto section = [&](const QString &title, bool first) {
        if (!first)
            column->addWidget(PageParts::divider(m_theme, list));
        column->addWidget(SettingsTiles::heading(title, list));
    };

    //: Section heading on the settings page
    section(tr("账号"), true);
    // The avatar's letter is set in sync(). The label is made without a parent and reparented into
    // its row below.
    m_avatar = new QLabel;
    m_avatar->setFixedSize(40, 40);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-size: 18px;"
                                           " font-weight: 600;")
                                .arg(m_theme.brandTint.name(), m_theme.primary.name()));
    auto *chevron = new QLabel;
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), icons, 20));
    {
        auto *row = new QWidget(list);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(24, 10, 24, 10);
        rowLayout->setSpacing(16);
        m_avatar->setParent(row);
        rowLayout->addWidget(m_avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_accountTitle = PageParts::label(QString(), 15, row, {}, 600);
        m_accountSubtitle = PageParts::label(QString(), 12, row, QStringLiteral("muted"));
        texts->addWidget(m_accountTitle);
        texts->addWidget(m_accountSubtitle);
        rowLayout->addLayout(texts, 1);
        chevron->setParent(row);
        rowLayout->addWidget(chevron);
        column->addWidget(row);
    }

    const QColor on = m_theme.primary;
    const QColor off = m_theme.idleMark;
    // Creates the switch, stores it through target and routes its clicks to setSwitch under key.
    // The key strings must match those in setSwitch and switchFor, or the switch writes nothing.
    // tile() returns the subtitle label through sub, which is filled in afterwards.
    const auto switchTile = [&](const QString &key, const QString &icon, const QString &title, const QString &subtitle,
                                ToggleSwitch **target) {
        *target = new ToggleSwitch(on, off);
        connect(*target, &ToggleSwitch::clicked, this, [this, key](bool checked) { setSwitch(key, checked); });
        QLabel *sub = nullptr;
        column->addWidget(SettingsTiles::tile(icon, icons, title, &sub, *target, m_theme, list));
        sub->setText(subtitle);
    };
    //: Section heading on the settings page
    section(tr("下载与传输"), false);
    //: Button: choose another default download folder
    auto *change = new QPushButton(tr("更改"));
    change->setProperty("role", QStringLiteral("text"));
    change->setCursor(Qt::PointingHandCursor);
    connect(change, &QPushButton::clicked, this, &SettingsPage::changeDownloadDir);
    // tile() builds a plain subtitle label. It is swapped for a two-line ElidedLabel with the same
    // font, and because replaceWidget only takes the old label out of the layout, it is deleted by
    // hand.
    QLabel *placeholder = nullptr;
    QWidget *dirTile =
        SettingsTiles::tile(QStringLiteral("folder"), icons, tr("默认下载目录"), &placeholder, change, m_theme, list);
    // Long folders wrap over two lines at most, the second ending with an ellipsis.
    m_downloadDir = new ElidedLabel(2, dirTile);
    m_downloadDir->setFont(placeholder->font());
    m_downloadDir->setProperty("role", QStringLiteral("muted"));
    placeholder->parentWidget()->layout()->replaceWidget(placeholder, m_downloadDir);
    delete placeholder;
    column->addWidget(dirTile);
    change->setAccessibleName(tr("更改默认下载目录"));
    switchTile(QStringLiteral("askSaveDir"), QStringLiteral("download"), tr("每次下载前询问保存位置"),
               tr("关闭后，下载直接保存到默认下载目录"), &m_askSaveDir);

    m_concurrency = new QComboBox;
    // Each item carries its count as data, so sync() can select the stored value with findData.
    for (int n = 1; n <= 6; ++n)
        m_concurrency->addItem(QString::number(n), n);
    // activated fires only on user choices, not on the setCurrentIndex calls in sync(), so syncing
    // never writes back to the store.
    connect(m_concurrency, &QComboBox::activated, this,
            [this](int index) { chooseConcurrency(m_concurrency->itemData(index).toInt()); });
    column->addWidget(SettingsTiles::tile(QStringLiteral("speed"), icons, tr("同时传输数"), &m_concurrencyText,
                                          m_concurrency, m_theme, list));
    m_concurrency->setAccessibleName(tr("同时传输数"));

    m_connections = new QComboBox;
    // The list runs from 1 to TransferPace::kMaxConnectionsPerFile, with each count as item data.
    for (int n = 1; n <= TransferPace::kMaxConnectionsPerFile; ++n)
        m_connections->addItem(QString::number(n), n);
    m_connections->setAccessibleName(tr("单个文件的连接数"));
    connect(m_connections, &QComboBox::activated, this,
            [this](int index) { chooseConnectionsPerFile(m_connections->itemData(index).toInt()); });
    column->addWidget(SettingsTiles::tile(QStringLiteral("link"), icons, tr("单个文件的连接数"), &m_connectionsText,
                                          m_connections, m_theme, list));
    // speedLimitBox returns an empty box; its entries are built on each sync() by
    // fillSpeedLimitBox.
    m_downloadLimit = speedLimitBox(tr("下载限速"), tr("自定义下载限速"), &SettingsPage::chooseDownloadLimit);
    column->addWidget(SettingsTiles::tile(QStringLiteral("download"), icons, tr("下载限速"), &m_downloadLimitText,
                                          m_downloadLimit, m_theme, list));
    m_uploadLimit = speedLimitBox(tr("上传限速"), tr("自定义上传限速"), &SettingsPage::chooseUploadLimit);
    column->addWidget(SettingsTiles::tile(QStringLiteral("upload_file"), icons, tr("上传限速"), &m_uploadLimitText,
                                          m_uploadLimit, m_theme, list));

    // store is a pointer to the SettingsStore setter for upload or download. Items carry the enum
    // as an int, and sync() looks up the same int to select the stored choice.
    const auto conflictTile = [&](const QString &icon, const QString &title, const QString &subtitle,
                                  void (SettingsStore::*store)(ConflictDefault)) {
        auto *box = new QComboBox;
        //: Drop-down choice: ask each time what to do
        const QList<QPair<QString, ConflictDefault>> choices{{tr("询问"), ConflictDefault::Ask},
                                                             //: Same-name file: keep both (the new one is renamed)
                                                             {tr("保留两者"), ConflictDefault::KeepBoth},
                                                             //: Same-name file: skip this file
                                                             {tr("跳过"), ConflictDefault::Skip},
                                                             //: Same-name file: replace the existing one
                                                             {tr("替换"), ConflictDefault::Replace}};
        for (const auto &[label, value] : choices)
            box->addItem(label, int(value));
        box->setAccessibleName(title);
        // The lambda captures the box itself so that it reads the data of the chosen row of that
        // box.
        connect(box, &QComboBox::activated, this, [this, box, store](int index) {
            (m_settings.*store)(ConflictDefault(box->itemData(index).toInt()));
            sync();
        });
        QLabel *text = nullptr;
        column->addWidget(SettingsTiles::tile(icon, icons, title, &text, box, m_theme, list));
        text->setText(subtitle);
        return box;
    };
    m_uploadConflict =
        conflictTile(QStringLiteral("upload_file"), tr("上传遇到同名文件时"),
                     tr("目标文件夹已有同名文件：询问，或直接保留两者、跳过、替换"), &SettingsStore::setUploadConflict);
    // Items carry ProxyMode as an int. Choosing Manual opens the dialog in chooseProxy before
    // anything is stored.
    m_proxy = new QComboBox;
    m_proxy->addItem(tr("使用系统代理"), int(ProxyMode::System));
    //: Network proxy choice: no proxy
    m_proxy->addItem(tr("不使用"), int(ProxyMode::None));
    m_proxy->addItem(tr("手动设置…"), int(ProxyMode::Manual));
    m_proxy->setAccessibleName(tr("网络代理"));
    connect(m_proxy, &QComboBox::activated, this,
            [this](int index) { chooseProxy(ProxyMode(m_proxy->itemData(index).toInt())); });
    column->addWidget(
        SettingsTiles::tile(QStringLiteral("link"), icons, tr("网络代理"), &m_proxyText, m_proxy, m_theme, list));

    m_downloadConflict = conflictTile(QStringLiteral("download"), tr("下载遇到同名文件时"),
                                      tr("下载文件夹已有同名文件：默认保留两者（另存为“名称 (1)”）"),
                                      &SettingsStore::setDownloadConflict);

    switchTile(QStringLiteral("confirmDelete"), QStringLiteral("delete"), tr("删除前确认"),
               tr("删除文件或文件夹时弹出确认框"), &m_confirmDelete);

    // Items carry the strings stored by setCloseAction, and sync() selects the row whose data
    // equals the stored string.
    m_closeAction = new QComboBox;
    //: Drop-down choice: ask each time what to do
    m_closeAction->addItem(tr("询问"), QStringLiteral("ask"));
    m_closeAction->addItem(tr("最小化到通知区域"), QStringLiteral("tray"));
    //: Closing the window during transfers: quit the program
    m_closeAction->addItem(tr("退出"), QStringLiteral("quit"));
    m_closeAction->setAccessibleName(tr("传输时关闭窗口"));
    connect(m_closeAction, &QComboBox::activated, this, [this](int index) {
        m_settings.setCloseAction(m_closeAction->itemData(index).toString());
        sync();
    });
    QLabel *closeText = nullptr;
    column->addWidget(SettingsTiles::tile(QStringLiteral("close"), icons, tr("传输时关闭窗口"), &closeText,
                                          m_closeAction, m_theme, list));
    closeText->setText(tr("有任务正在传输时关闭窗口：询问，或直接最小化到通知区域、退出（下次继续）"));
    switchTile(QStringLiteral("notifyDone"), QStringLiteral("check_circle"), tr("传输完成时通知"),
               tr("窗口不在前台时，全部任务结束后发出系统通知"), &m_notifyDone);

    //: Section heading on the settings page (appearance)
    section(tr("界面"), false);
    {
        auto *themeBlock = new QWidget(list);
        auto *blockColumn = new QVBoxLayout(themeBlock);
        blockColumn->setContentsMargins(0, 0, 0, 6);
        blockColumn->setSpacing(0);
        blockColumn->addWidget(SettingsTiles::tile(QStringLiteral("palette"), icons, tr("主题外观"), nullptr, nullptr,
                                                   m_theme, themeBlock));
        auto *options = new QHBoxLayout;
        options->setContentsMargins(62, 0, 24, 8);
        options->setSpacing(12);
        // Each entry is stored value, label and icon name. The value is what chooseTheme stores
        // and what sync() compares against.
        const QList<std::array<QString, 3>> choices = {
            //: Theme: follow the system's light or dark mode
            {QStringLiteral("system"), tr("跟随系统"), QStringLiteral("brightness_auto")},
            //: Theme: light
            {QStringLiteral("light"), tr("浅色"), QStringLiteral("light_mode")},
            //: Theme: dark
            {QStringLiteral("dark"), tr("深色"), QStringLiteral("dark_mode")}};
        for (const auto &[value, label, icon] : choices) {
            auto *option = new ThemeOption(value, label, icon, m_theme, themeBlock);
            // The mode is captured by value, so each option keeps its own string after the loop
            // ends.
            connect(option, &ThemeOption::clicked, this, [this, mode = value] { chooseTheme(mode); });
            options->addWidget(option, 1);
            m_themes.append(option);
        }
        blockColumn->addLayout(options);
        column->addWidget(themeBlock);
    }
    switchTile(QStringLiteral("showThumbs"), QStringLiteral("image"), tr("显示缩略图"), tr("图片与视频显示预览缩略图"),
               &m_showThumbs);
    {
        // Named in both languages and each language in its own words: whoever cannot read the
        // one shown finds the way back.
        const QString title = QStringLiteral("语言 / Language");
        // Items carry the LanguageSetting values. sync() falls back to row 0, following the
        // system, when the stored value matches none of them.
        m_language = new QComboBox;
        //: Language choice: the language of the operating system
        m_language->addItem(tr("跟随系统"), QLatin1String(LanguageSetting::kSystem));
        m_language->addItem(QStringLiteral("简体中文"), QLatin1String(LanguageSetting::kChinese));
        m_language->addItem(QStringLiteral("English"), QLatin1String(LanguageSetting::kEnglish));
        m_language->setAccessibleName(title);
        connect(m_language, &QComboBox::activated, this,
                [this](int index) { chooseLanguage(m_language->itemData(index).toString()); });
        QLabel *text = nullptr;
        column->addWidget(
            SettingsTiles::tile(QStringLiteral("language"), icons, title, &text, m_language, m_theme, list));
        text->setText(tr("界面文字的语言，选择后立即生效"));
    }

    //: Section heading on the settings page (start with the operating system)
    section(tr("系统"), false);
    switchTile(QStringLiteral("autoStart"), QStringLiteral("power_settings_new"), tr("开机自动启动"),
               tr("登录 Windows 后自动运行Nuvra网盘"), &m_autoStart);
    {
        // The whole tile is the button: an action row, not a control at its end.
        m_logout = new QPushButton(list);
        m_logout->setAccessibleName(tr("退出登录"));
        m_logout->setCursor(Qt::PointingHandCursor);
        m_logout->setFlat(true);
        m_logout->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"
                           "QPushButton:hover { background: %1; }")
                .arg(m_theme.rowHover.name()));
        // The icon and texts are laid out inside the button itself, so the whole row is one click
        // target.
        auto *inner = new QHBoxLayout(m_logout);
        inner->setContentsMargins(24, 10, 24, 10);
        inner->setSpacing(16);
        auto *logoutIcon = new QLabel(m_logout);
        logoutIcon->setPixmap(Icons::pixmap(QStringLiteral("logout"), QColor(QovTheme::kDanger), 22));
        inner->addWidget(logoutIcon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = PageParts::label(tr("退出登录"), 14, m_logout, {}, 500);
        title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(QovTheme::kDanger).name()));
        texts->addWidget(title);
        texts->addWidget(PageParts::label(tr("清除本机保存的服务器地址与账号"), 12, m_logout, QStringLiteral("muted")));
        inner->addLayout(texts, 1);
        m_logout->setMinimumHeight(60);
        // Labels pass mouse events through, so a press on the text still reaches the button and
        // its hover style.
        for (QLabel *label : m_logout->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The click passes the state, this page as parent and the theme to logOutAsking.
        connect(m_logout, &QPushButton::clicked, this, [this] { logOutAsking(m_state, this, m_theme); });
        column->addWidget(m_logout);
    }

    //: Section heading on the settings page
    section(tr("关于"), false);
    column->addWidget(aboutBlock(list));
    column->addStretch(1);
    return list;
}

// Builds the centred about block: the program icon, name, version and tagline, then a framed box
// of usage notes.
QWidget *SettingsPage::aboutBlock(QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(24, 8, 24, 8);
    column->setSpacing(6);
    auto *icon = new QLabel(block);
    QPixmap image = Icons::picture(QStringLiteral(":/assets/cloud_icon.png"));
    // The image is scaled to 112 px and marked at ratio 2.0, so it shows at 112 / 2 = 56 logical
    // pixels and stays sharp on high-DPI screens.
    image = image.scaled(112, 112, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(2.0);
    icon->setPixmap(image);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    const auto centred = [&](QLabel *label) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    };
    centred(PageParts::label(QStringLiteral("Nuvra网盘"), 16, block, {}, 700));
    //: %1 is the program's version number
    centred(PageParts::label(tr("版本 %1").arg(QStringLiteral(QOV_VERSION)), 12, block, QStringLiteral("muted")));
    centred(PageParts::label(tr("Nuvra 出品 · 你的 AList 私有云客户端"), 12, block, QStringLiteral("muted")));

    auto *info = new QFrame(block);
    info->setProperty("role", QStringLiteral("infoBox"));
    info->setMaximumWidth(640);
    auto *notes = new QVBoxLayout(info);
    notes->setContentsMargins(16, 14, 16, 14);
    notes->setSpacing(4);
    // Each pair is a bold title followed by a wrapped muted paragraph. The 8 px gap is added only
    // between pairs, never before the first.
    const QList<QPair<QString, QString>> texts = {
        {tr("播放格式说明"),
         tr("在线播放依赖 Windows 自带解码器：MP4(H.264/AAC) 可直接播放；MKV / AVI / HEVC 等格式需安装 "
            "K-Lite 解码包（约 18MB）。")},
        {tr("搜索说明"),
         tr("搜索由客户端遍历目录实现，大目录首次搜索需要数秒；结果按匹配文件名展示，点击可跳转到所在目录。")}};
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0)
            notes->addSpacing(8);
        notes->addWidget(PageParts::label(texts.at(i).first, 13, info, {}, 600));
        QLabel *paragraph = PageParts::label(texts.at(i).second, 12, info, QStringLiteral("muted"));
        paragraph->setWordWrap(true);
        notes->addWidget(paragraph);
    }
    column->addSpacing(8);
    // Stretches on both sides: centred, as wide as allowed, and its paragraphs wrap at that width.
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(info, 8);
    centre->addStretch(1);
    column->addLayout(centre);
    return block;
}

// Reads every setting back and sets each widget from it. Every change handler calls this, so the
// page cannot drift from the store.
void SettingsPage::sync()
{
    const auto &config = m_state.config();
    const QString user = config ? config->username : QString();
    // The avatar shows the first character of the name in upper case, so "alice" shows "A". An
    // empty name shows the placeholder letter.
    m_avatar->setText(user.isEmpty() ? kPlaceholderLetter : user.left(1).toUpper());
    //: In place of the user name when nobody is signed in
    m_accountTitle->setText(config ? user : tr("未登录"));
    m_accountSubtitle->setText(config ? config->baseUrl : QString());
    // Without a config, the server address line is hidden, not left blank.
    m_accountSubtitle->setVisible(config.has_value());

    const QString dir = m_settings.downloadDir();
    m_downloadDir->setFullText(dir);
    const qint64 concurrent = m_settings.concurrent();
    //: %n is how many transfers run at the same time
    m_concurrencyText->setText(tr("当前 %n 个，NAS 内存有限时建议 1~2", nullptr, int(concurrent)));
    m_concurrency->setCurrentIndex(m_concurrency->findData(int(concurrent)));
    const int connections = m_settings.connectionsPerFile();
    m_connections->setCurrentIndex(m_connections->findData(connections));
    // Any count of 1 or less gets the single-connection text; for example, 4 gives the text naming
    // 4 connections.
    m_connectionsText->setText(
        connections > 1
            //: %n is the number of connections per file
            ? tr("16 MB 以上的文件同时用 %n 个连接下载；云盘限制单个连接的速度时更快", nullptr, connections)
            : tr("每个文件只用一个连接下载"));
    const qint64 downLimit = m_settings.downloadLimit();
    // The box is rebuilt on every sync, so a custom limit appears as its own entry.
    fillSpeedLimitBox(m_downloadLimit, downLimit);
    //: %1 is a speed such as "2 MB/s"
    m_downloadLimitText->setText(downLimit > 0 ? tr("所有下载共用 %1").arg(SpeedLimit::text(downLimit))
                                               : tr("不限制下载速度"));
    const qint64 upLimit = m_settings.uploadLimit();
    fillSpeedLimitBox(m_uploadLimit, upLimit);
    //: %1 is a speed such as "2 MB/s"
    m_uploadLimitText->setText(upLimit > 0 ? tr("所有上传共用 %1").arg(SpeedLimit::text(upLimit))
                                           : tr("不限制上传速度"));
    m_uploadConflict->setCurrentIndex(m_uploadConflict->findData(int(m_settings.uploadConflict())));
    m_downloadConflict->setCurrentIndex(m_downloadConflict->findData(int(m_settings.downloadConflict())));
    const ProxySetting proxy = m_settings.proxy();
    m_proxy->setCurrentIndex(m_proxy->findData(int(proxy.mode)));
    switch (proxy.mode) {
    case ProxyMode::System:
        m_proxyText->setText(tr("跟随系统设置（含 http_proxy / https_proxy 环境变量）"));
        break;
    case ProxyMode::None:
        m_proxyText->setText(tr("所有连接都直接连接服务器"));
        break;
    case ProxyMode::Manual:
        // Any type other than Socks5Proxy is shown as HTTP. The first arg() fills %1 and %2 and
        // the second fills %3, so SOCKS5 with host h and port 1080 reads "SOCKS5 h:1080".
        m_proxyText->setText(
            QStringLiteral("%1 %2:%3")
                .arg(proxy.type == QNetworkProxy::Socks5Proxy ? QStringLiteral("SOCKS5") : QStringLiteral("HTTP"),
                     proxy.host)
                .arg(proxy.port));
        break;
    }
    m_confirmDelete->setChecked(m_settings.confirmDelete());
    m_notifyDone->setChecked(m_settings.notifyDone());
    m_closeAction->setCurrentIndex(m_closeAction->findData(m_settings.closeAction()));
    // findData returns -1 for an unknown stored value; max maps that to row 0, the system entry.
    m_language->setCurrentIndex(std::max(0, m_language->findData(m_settings.language())));
    m_askSaveDir->setChecked(m_settings.askSaveDir());
    m_showThumbs->setChecked(m_settings.showThumbs());
    // The entry itself, not only the stored wish: it may have been removed outside the program.
    m_autoStart->setChecked(AutoStart::isEnabled());
    QString mode = m_settings.themeMode();
    // Any stored value other than light or dark, an empty one included, counts as system, so
    // exactly one option ends up checked.
    if (mode != u"light" && mode != u"dark")
        mode = QStringLiteral("system");
    for (ThemeOption *option : std::as_const(m_themes))
        option->setChecked(option->value() == mode);
}

// A missing picker, a cancelled pick or an empty path leaves the stored folder unchanged.
void SettingsPage::changeDownloadDir()
{
    const std::optional<QString> folder = pickDirectory ? pickDirectory() : std::nullopt;
    if (!folder || folder->isEmpty())
        return;
    m_settings.setDownloadDir(*folder);
    sync();
}

// Starts from the stored setting, and for Manual replaces it with the dialog's answer, which is
// prefilled with the stored values.
void SettingsPage::chooseProxy(ProxyMode mode)
{
    ProxySetting setting = m_settings.proxy();
    if (mode == ProxyMode::Manual) {
        const std::optional<ProxySetting> entered = askProxy ? askProxy(setting) : std::nullopt;
        if (!entered) {
            sync(); // cancelled: the box shows the route in force again
            return;
        }
        setting = *entered;
    }
    // Only the mode changes for System and None, so manually entered host and port stay stored for
    // the next time Manual is chosen.
    setting.mode = mode;
    try {
        // The value is stored before the route is applied. If storing throws, a red snack shows
        // for 4000 ms, the box reverts, and the route in use is left as it was.
        m_settings.setProxy(setting);
    } catch (const std::exception &error) {
        //: %1 is the reason
        emit showSnack(tr("代理设置未能保存：%1").arg(errorText(error)), QColor(QovTheme::kDanger), 4000);
        sync();
        return;
    }
    ProxyRoute::apply(setting);
    sync();
}

// The count is stored and shown first, then handed to AppState for the running transfers.
void SettingsPage::chooseConcurrency(int count)
{
    m_settings.setConcurrent(count);
    sync();
    m_state.setConcurrent(count);
}

void SettingsPage::chooseConnectionsPerFile(int count)
{
    m_settings.setConnectionsPerFile(count);
    applyPace();
}

void SettingsPage::chooseDownloadLimit(qint64 bytesPerSecond)
{
    m_settings.setDownloadLimit(bytesPerSecond);
    applyPace();
}

void SettingsPage::chooseUploadLimit(qint64 bytesPerSecond)
{
    m_settings.setUploadLimit(bytesPerSecond);
    applyPace();
}

// Shared by the connection and speed choosers. AppState takes all three values together, so each
// call re-reads every one from the store after the new value is written.
void SettingsPage::applyPace()
{
    sync();
    m_state.setTransferPace(m_settings.downloadLimit(), m_settings.uploadLimit(), m_settings.connectionsPerFile());
}

namespace {

// The item data of the last "custom" entry in a speed box, which the activated handler checks for
// before treating the data as a speed.
constexpr qint64 kCustomLimit = -1;

} // namespace

// choose is the SettingsPage setter that receives the final value. A plain entry passes its data
// straight through; the custom entry first asks askSpeedLimit with customTitle and the limit in
// force.
QComboBox *SettingsPage::speedLimitBox(const QString &title, const QString &customTitle,
                                       void (SettingsPage::*choose)(qint64))
{
    auto *box = new QComboBox;
    box->setAccessibleName(title);
    connect(box, &QComboBox::activated, this, [this, box, customTitle, choose](int index) {
        qint64 value = box->itemData(index).toLongLong();
        if (value == kCustomLimit) {
            // The "limit" property is written by fillSpeedLimitBox, so the dialog opens with the
            // real limit rather than the custom entry's marker value.
            const qint64 current = box->property("limit").toLongLong();
            const std::optional<qint64> entered = askSpeedLimit ? askSpeedLimit(customTitle, current) : std::nullopt;
            if (!entered) {
                sync(); // cancelled: the box shows the limit in force again
                return;
            }
            value = *entered;
        }
        (this->*choose)(value);
    });
    return box;
}

// Lists the presets and adds the current limit if it is not among them, keeping the list sorted.
// With presets of 1, 2 and 5 MB/s and a limit of 3 MB/s, the box reads 1, 2, 3, 5, then the custom
// entry, with 3 selected.
void SettingsPage::fillSpeedLimitBox(QComboBox *box, qint64 current)
{
    QList<qint64> values = SpeedLimit::presets();
    if (!values.contains(current)) {
        values.append(current);
        std::sort(values.begin(), values.end());
    }
    box->setProperty("limit", current);
    // clear() and addItem do not emit activated, so rebuilding here never calls a chooser.
    box->clear();
    for (const qint64 value : std::as_const(values))
        box->addItem(SpeedLimit::text(value), value);
    //: Last entry of a speed-limit list: enter a value of one's own
    box->addItem(tr("自定义…"), kCustomLimit);
    box->setCurrentIndex(box->findData(current));
}

// Stores the switch named by key. An unknown key stores nothing but still resyncs the switches.
void SettingsPage::setSwitch(const QString &key, bool on)
{
    if (key == u"confirmDelete") {
        m_settings.setConfirmDelete(on);
    } else if (key == u"notifyDone") {
        m_settings.setNotifyDone(on);
    } else if (key == u"askSaveDir") {
        m_settings.setAskSaveDir(on);
    } else if (key == u"showThumbs") {
        m_settings.setShowThumbs(on);
    } else if (key == u"autoStart") {
        // The switch must tell the truth: what is stored is what the system now holds.
        const bool written = AutoStart::setEnabled(on, autoStartProgram);
        // If writing the entry failed, the value stored is what the system reports. For example, a
        // failed attempt to turn it on stores false, and a red snack is shown.
        m_settings.setAutoStart(written ? on : AutoStart::isEnabled());
        if (!written)
            emit showSnack(kAutoStartFailed(), QColor(QovTheme::kDanger), PageParts::kSnackMs);
    }
    sync();
}

// The mode is stored and the options are rechecked before the signal, so whoever receives it finds
// the store already updated.
void SettingsPage::chooseTheme(const QString &mode)
{
    m_settings.setThemeMode(mode);
    sync();
    emit themeModeChanged(mode);
}

// The setting is stored and the box is updated, then languageChanged is emitted so the new
// language can take effect.
void SettingsPage::chooseLanguage(const QString &setting)
{
    m_settings.setLanguage(setting);
    sync();
    emit languageChanged(setting);
}

// Scrolls the language box into view with an 80 px vertical margin and gives it keyboard focus.
void SettingsPage::showLanguageChoice()
{
    // Laid out first: the tile's place is known only then.
    m_scroll->widget()->adjustSize();
    m_scroll->ensureWidgetVisible(m_language, 0, 80);
    m_language->setFocus(Qt::OtherFocusReason);
}

// Returns the stored value of the selected row, not its translated label.
QString SettingsPage::languageChoice() const
{
    return m_language->currentData().toString();
}

// Uses the same keys as switchTile and setSwitch. Any other key gives nullptr.
ToggleSwitch *SettingsPage::switchFor(const QString &key) const
{
    if (key == u"confirmDelete")
        return m_confirmDelete;
    if (key == u"askSaveDir")
        return m_askSaveDir;
    if (key == u"showThumbs")
        return m_showThumbs;
    if (key == u"autoStart")
        return m_autoStart;
    if (key == u"notifyDone")
        return m_notifyDone;
    return nullptr;
}

// Finds the option whose stored value equals mode, or nullptr when none does.
ThemeOption *SettingsPage::themeOption(const QString &mode) const
{
    for (ThemeOption *option : m_themes) {
        if (option->value() == mode)
            return option;
    }
    return nullptr;
}
