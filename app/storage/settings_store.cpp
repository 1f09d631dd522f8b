/*
 * Gives typed settings with defaults on top of a shared PreferenceStore. Each getter reads its key
 * afresh and each setter writes straight through, so nothing is cached here. The process-wide
 * instance lives in a function-local static unique_ptr that create() replaces and instance()
 * reads. Several getters clamp or check the stored text, so a hand-edited INI still yields usable
 * values. The proxy password is stored as base64 of bytes sealed by DataProtection.
 */
#include "storage/settings_store.h"

#include "platform/data_protection.h"
#include "build_config.h"
#include "utils/local_paths.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Renaming a key loses the values saved under the old name, since reads then fall back to their
// defaults.
constexpr char kThemeMode[] = "settings.themeMode";
constexpr char kLanguage[] = "settings.language";
constexpr char kConcurrent[] = "settings.concurrent";
constexpr char kDownloadDir[] = "settings.downloadDir";
constexpr char kAutoStart[] = "settings.autoStart";
constexpr char kShowThumbs[] = "settings.showThumbs";
constexpr char kConfirmDelete[] = "settings.confirmDelete";
constexpr char kAskSaveDir[] = "settings.askSaveDir";
constexpr char kConnectionsPerFile[] = "settings.connectionsPerFile";
constexpr char kDownloadLimit[] = "settings.downloadLimit";
constexpr char kUploadLimit[] = "settings.uploadLimit";
constexpr char kCloseAction[] = "settings.closeAction";
constexpr char kNotifyDone[] = "settings.notifyDone";

// A second create() destroys the earlier instance, so pointers returned by instance() before that
// must not be kept.
std::unique_ptr<SettingsStore> &processInstance()
{
    static std::unique_ptr<SettingsStore> instance;
    return instance;
}

} // namespace

SettingsStore::SettingsStore(std::shared_ptr<PreferenceStore> prefs)
    : m_prefs(std::move(prefs))
{ }

QCoro::Task<SettingsStore *> SettingsStore::create(std::shared_ptr<PreferenceStore> prefs)
{
    processInstance() = std::make_unique<SettingsStore>(std::move(prefs));
    co_return processInstance().get();
}

SettingsStore *SettingsStore::instance()
{
    return processInstance().get();
}

QString SettingsStore::defaultDownloadDir()
{
    // USERPROFILE is used on any platform where it is set. Without it, the Windows build falls
    // back to a fixed path, and other builds ask QStandardPaths and then the home folder.
    const QString profile = LocalPaths::env("USERPROFILE");
    if (!profile.isEmpty())
        return LocalPaths::join(profile, QStringLiteral("Downloads"));
    if (kWindowsBuild)
        return QStringLiteral("C:\\Users\\Downloads");
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty())
        return QDir::toNativeSeparators(downloads);
    return LocalPaths::join(QDir::homePath(), QStringLiteral("Downloads"));
}

QString SettingsStore::themeMode() const
{
    return m_prefs->text(kThemeMode).value_or(QStringLiteral("system"));
}

QString SettingsStore::language() const
{
    return m_prefs->text(kLanguage).value_or(QStringLiteral("system"));
}

QString SettingsStore::closeAction() const
{
    const QString action = m_prefs->text(kCloseAction).value_or(QString());
    // Any stored value other than "tray" or "quit", absence included, reads as "ask".
    // setCloseAction() stores whatever it is given, so an unknown value stays in the file but
    // reads as "ask".
    return action == u"tray" || action == u"quit" ? action : QStringLiteral("ask");
}

void SettingsStore::setCloseAction(const QString &action)
{
    m_prefs->setText(kCloseAction, action);
}

bool SettingsStore::notifyDone() const
{
    return m_prefs->boolean(kNotifyDone).value_or(true);
}

void SettingsStore::setNotifyDone(bool on)
{
    m_prefs->setBoolean(kNotifyDone, on);
}

int SettingsStore::connectionsPerFile() const
{
    // An absent or non-integer value gives 4; a stored 0 reads as 1, and 12 reads as 8.
    return int(std::clamp<qint64>(m_prefs->integer(kConnectionsPerFile).value_or(4), 1, 8));
}

qint64 SettingsStore::downloadLimit() const
{
    // Negative stored values read as 0, which means no limit.
    return std::max<qint64>(m_prefs->integer(kDownloadLimit).value_or(0), 0);
}

qint64 SettingsStore::uploadLimit() const
{
    return std::max<qint64>(m_prefs->integer(kUploadLimit).value_or(0), 0);
}

void SettingsStore::setConnectionsPerFile(int count)
{
    m_prefs->setInteger(kConnectionsPerFile, std::clamp(count, 1, 8));
}

void SettingsStore::setDownloadLimit(qint64 bytesPerSecond)
{
    m_prefs->setInteger(kDownloadLimit, std::max<qint64>(bytesPerSecond, 0));
}

void SettingsStore::setUploadLimit(qint64 bytesPerSecond)
{
    m_prefs->setInteger(kUploadLimit, std::max<qint64>(bytesPerSecond, 0));
}

qint64 SettingsStore::concurrent() const
{
    // Returned as stored, with 2 when the value is absent or not an integer.
    return m_prefs->integer(kConcurrent).value_or(2);
}

QString SettingsStore::downloadDir() const
{
    const auto dir = m_prefs->text(kDownloadDir);
    // A stored empty string is returned as is; only an absent key falls back to the default
    // folder.
    return dir ? *dir : defaultDownloadDir();
}

bool SettingsStore::autoStart() const
{
    return m_prefs->boolean(kAutoStart).value_or(false);
}

bool SettingsStore::showThumbs() const
{
    return m_prefs->boolean(kShowThumbs).value_or(true);
}

bool SettingsStore::confirmDelete() const
{
    return m_prefs->boolean(kConfirmDelete).value_or(true);
}

bool SettingsStore::askSaveDir() const
{
    return m_prefs->boolean(kAskSaveDir).value_or(true);
}

ConflictDefault SettingsStore::uploadConflict() const
{
    return NameConflicts::fromText(m_prefs->text(QStringLiteral("settings.uploadConflict")).value_or(QString()));
}

ConflictDefault SettingsStore::downloadConflict() const
{
    // Unlike uploads, downloads pass KeepBoth as the fallback to NameConflicts::fromText.
    return NameConflicts::fromText(m_prefs->text(QStringLiteral("settings.downloadConflict")).value_or(QString()),
                                   ConflictDefault::KeepBoth);
}

ProxySetting SettingsStore::proxy() const
{
    ProxySetting setting;
    setting.mode = ProxyRoute::modeFromText(m_prefs->text(QStringLiteral("settings.proxy.mode")).value_or(QString()));
    // Only the exact text "socks5" selects SOCKS5; anything else, absence included, gives HTTP.
    setting.type = m_prefs->text(QStringLiteral("settings.proxy.type")).value_or(QString()) == u"socks5"
                     ? QNetworkProxy::Socks5Proxy
                     : QNetworkProxy::HttpProxy;
    setting.host = m_prefs->text(QStringLiteral("settings.proxy.host")).value_or(QString());
    // Ports are clamped to 0–65535: a stored -1 reads as 0 and 70000 as 65535.
    setting.port =
        quint16(std::clamp<qint64>(m_prefs->integer(QStringLiteral("settings.proxy.port")).value_or(0), 0, 65535));
    setting.user = m_prefs->text(QStringLiteral("settings.proxy.user")).value_or(QString());
    // An absent value decodes to an empty blob and leaves the password empty; a blob that fails to
    // unseal also gives an empty password.
    const QByteArray blob =
        QByteArray::fromBase64(m_prefs->text(QStringLiteral("settings.proxy.password")).value_or(QString()).toLatin1());
    if (!blob.isEmpty())
        setting.password = QString::fromUtf8(DataProtection::unprotect(blob).value_or(QByteArray()));
    return setting;
}

void SettingsStore::setProxy(const ProxySetting &setting)
{
    m_prefs->setText(QStringLiteral("settings.proxy.mode"), ProxyRoute::modeText(setting.mode));
    m_prefs->setText(QStringLiteral("settings.proxy.type"),
                     setting.type == QNetworkProxy::Socks5Proxy ? QStringLiteral("socks5") : QStringLiteral("http"));
    // The host is trimmed before it is stored.
    m_prefs->setText(QStringLiteral("settings.proxy.host"), setting.host.trimmed());
    m_prefs->setInteger(QStringLiteral("settings.proxy.port"), setting.port);
    m_prefs->setText(QStringLiteral("settings.proxy.user"), setting.user);
    // An empty password removes the key rather than storing a sealed empty value, so proxy() finds
    // an empty blob and skips unsealing.
    if (setting.password.isEmpty())
        m_prefs->remove(QStringLiteral("settings.proxy.password"));
    else
        m_prefs->setText(QStringLiteral("settings.proxy.password"),
                         QString::fromLatin1(DataProtection::protect(setting.password.toUtf8()).toBase64()));
}

void SettingsStore::setThemeMode(const QString &mode)
{
    m_prefs->setText(kThemeMode, mode);
}

void SettingsStore::setLanguage(const QString &language)
{
    m_prefs->setText(kLanguage, language);
}

void SettingsStore::setConcurrent(qint64 count)
{
    m_prefs->setInteger(kConcurrent, count);
}

void SettingsStore::setDownloadDir(const QString &dir)
{
    m_prefs->setText(kDownloadDir, dir);
}

void SettingsStore::setAutoStart(bool on)
{
    m_prefs->setBoolean(kAutoStart, on);
}

void SettingsStore::setShowThumbs(bool on)
{
    m_prefs->setBoolean(kShowThumbs, on);
}

void SettingsStore::setConfirmDelete(bool on)
{
    m_prefs->setBoolean(kConfirmDelete, on);
}

void SettingsStore::setAskSaveDir(bool on)
{
    m_prefs->setBoolean(kAskSaveDir, on);
}

void SettingsStore::setUploadConflict(ConflictDefault value)
{
    m_prefs->setText(QStringLiteral("settings.uploadConflict"), NameConflicts::toText(value));
}

void SettingsStore::setDownloadConflict(ConflictDefault value)
{
    m_prefs->setText(QStringLiteral("settings.downloadConflict"), NameConflicts::toText(value));
}
