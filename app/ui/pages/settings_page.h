#pragma once

#include "net/proxy_route.h"
#include "ui/theme/qov_theme.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class ElidedLabel;
class QComboBox;
class QScrollArea;
class QLabel;
class QPushButton;
class SettingsStore;
class ThemeOption;
class ToggleSwitch;

/// The page of the home page's settings section: the account, the download folder, the
/// concurrency, the switches, the theme, the logout and the about block. Every change is stored
/// at once and the page reads it back; nothing is kept here.
class SettingsPage final : public QWidget
{
    Q_OBJECT

public:
    static QString kAutoStartFailed();

    SettingsPage(AppState &state, SettingsStore &settings, const QovTheme &theme, QWidget *parent = nullptr);

    /// The folder dialog ("选择默认下载目录"); none when cancelled. A test may replace it.
    std::function<std::optional<QString>()> pickDirectory;
    /// The manual proxy entry ("手动设置代理"); none when cancelled. A test may replace it.
    std::function<std::optional<ProxySetting>(const ProxySetting &current)> askProxy;
    /// "自定义下载限速" / "自定义上传限速": bytes per second; none when cancelled. A test may replace it.
    std::function<std::optional<qint64>(const QString &title, qint64 current)> askSpeedLimit;
    /// The program registered to start at logon: this process's executable (the host).
    QString autoStartProgram;

    /// Reads every value back from the store.
    void sync();
    void changeDownloadDir();
    void chooseConcurrency(int count);
    void chooseConnectionsPerFile(int count);
    /// Bytes per second, 0 for none; stored and applied to running transfers at once.
    void chooseDownloadLimit(qint64 bytesPerSecond);
    void chooseUploadLimit(qint64 bytesPerSecond);
    void setSwitch(const QString &key, bool on);
    void chooseTheme(const QString &mode);
    /// "system", "zh_CN" or "en": stored, and the shell shows itself in that language at once.
    void chooseLanguage(const QString &setting);
    /// Brings the language choice into view, with the focus: the page is built again in the new
    /// language and would otherwise start from the top.
    void showLanguageChoice();
    /// The language choice the box shows.
    QString languageChoice() const;
    /// Stores and applies the route at once (new connections take it); 手动 asks for the entry.
    void chooseProxy(ProxyMode mode);

    QLabel *accountTitle() const { return m_accountTitle; }
    QLabel *accountSubtitle() const { return m_accountSubtitle; }
    QLabel *avatar() const { return m_avatar; }
    ElidedLabel *downloadDirLabel() const { return m_downloadDir; }
    QLabel *concurrencyLabel() const { return m_concurrencyText; }
    QComboBox *concurrencyBox() const { return m_concurrency; }
    QComboBox *connectionsBox() const { return m_connections; }
    QComboBox *downloadLimitBox() const { return m_downloadLimit; }
    QComboBox *uploadLimitBox() const { return m_uploadLimit; }
    QLabel *downloadLimitLabel() const { return m_downloadLimitText; }
    QComboBox *uploadConflictBox() const { return m_uploadConflict; }
    QComboBox *downloadConflictBox() const { return m_downloadConflict; }
    QComboBox *proxyBox() const { return m_proxy; }
    QLabel *proxyLabel() const { return m_proxyText; }
    QComboBox *closeActionBox() const { return m_closeAction; }
    QComboBox *languageBox() const { return m_language; }
    /// "confirmDelete", "askSaveDir", "showThumbs", "autoStart" or "notifyDone".
    ToggleSwitch *switchFor(const QString &key) const;
    ThemeOption *themeOption(const QString &mode) const;
    QPushButton *logoutButton() const { return m_logout; }

signals:
    void showSnack(const QString &text, const QColor &colour, int durationMs);
    /// The stored theme mode changed; the shell may apply it at once.
    void themeModeChanged(const QString &mode);
    /// The stored language choice changed; the shell applies it at once.
    void languageChanged(const QString &setting);

private:
    QWidget *buildList();
    /// A "下载限速" / "上传限速" box: the presets, the value in force when it is none of them, and
    /// "自定义…", which asks for a value under `customTitle`.
    QComboBox *speedLimitBox(const QString &title, const QString &customTitle, void (SettingsPage::*choose)(qint64));
    void fillSpeedLimitBox(QComboBox *box, qint64 current);
    void applyPace();
    QWidget *aboutBlock(QWidget *parent);

    AppState &m_state;
    SettingsStore &m_settings;
    QovTheme m_theme;

    QLabel *m_avatar = nullptr;
    QLabel *m_accountTitle = nullptr;
    QLabel *m_accountSubtitle = nullptr;
    ElidedLabel *m_downloadDir = nullptr;
    QLabel *m_concurrencyText = nullptr;
    QComboBox *m_concurrency = nullptr;
    QComboBox *m_connections = nullptr;
    QLabel *m_connectionsText = nullptr;
    QComboBox *m_downloadLimit = nullptr;
    QLabel *m_downloadLimitText = nullptr;
    QComboBox *m_uploadLimit = nullptr;
    QLabel *m_uploadLimitText = nullptr;
    QComboBox *m_uploadConflict = nullptr;
    QComboBox *m_downloadConflict = nullptr;
    QComboBox *m_proxy = nullptr;
    QLabel *m_proxyText = nullptr;
    ToggleSwitch *m_confirmDelete = nullptr;
    ToggleSwitch *m_notifyDone = nullptr;
    QComboBox *m_closeAction = nullptr;
    ToggleSwitch *m_askSaveDir = nullptr;
    ToggleSwitch *m_showThumbs = nullptr;
    ToggleSwitch *m_autoStart = nullptr;
    QList<ThemeOption *> m_themes;
    QComboBox *m_language = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_logout = nullptr;
};
