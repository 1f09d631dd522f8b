#pragma once

#include "net/proxy_route.h"
#include "storage/preference_store.h"
#include "utils/name_conflicts.h"

#include <QCoroTask>

#include <memory>

/// The settings the settings page edits; process-wide once the program entry has created it.
class SettingsStore final
{
    Q_DISABLE_COPY_MOVE(SettingsStore)

public:
    explicit SettingsStore(std::shared_ptr<PreferenceStore> prefs);

    /// Makes the process-wide instance on `prefs` and returns it.
    static QCoro::Task<SettingsStore *> create(std::shared_ptr<PreferenceStore> prefs);
    /// The process-wide instance; null before create().
    static SettingsStore *instance();

    /// USERPROFILE + "\Downloads"; without USERPROFILE "C:\Users\Downloads" on Windows and the
    /// user's download folder elsewhere.
    static QString defaultDownloadDir();

    QString themeMode() const;
    /// "语言 / Language": "system" (the default), "zh_CN" or "en" (see LanguageSetting).
    QString language() const;
    qint64 concurrent() const;
    /// "单个文件的连接数": connections one large download may open (1–8, 4 unless chosen).
    int connectionsPerFile() const;
    /// "下载限速" / "上传限速" in bytes per second; 0 for none (the default).
    qint64 downloadLimit() const;
    qint64 uploadLimit() const;
    /// What closing the window does while transfers run: "ask" (the default), "tray" (to the
    /// notification area) or "quit" (the queue goes on at the next start).
    QString closeAction() const;
    /// "传输完成时通知": a system notification when the queue is done while the window is not in
    /// front (on unless switched off).
    bool notifyDone() const;
    QString downloadDir() const;
    bool autoStart() const;
    bool showThumbs() const;
    bool confirmDelete() const;
    /// "每次下载前询问保存位置" (on unless switched off): off, downloads go to downloadDir().
    bool askSaveDir() const;
    /// What an upload does with a name the folder holds: ask (the default) or decide alone.
    ConflictDefault uploadConflict() const;
    /// Downloads into a folder holding the name keep both unless the user chose otherwise.
    ConflictDefault downloadConflict() const;
    /// The network route; a stored password comes back only when it can be unprotected.
    ProxySetting proxy() const;

    void setThemeMode(const QString &mode);
    void setLanguage(const QString &language);
    void setConcurrent(qint64 count);
    void setConnectionsPerFile(int count);
    void setDownloadLimit(qint64 bytesPerSecond);
    void setUploadLimit(qint64 bytesPerSecond);
    void setCloseAction(const QString &action);
    void setNotifyDone(bool on);
    void setDownloadDir(const QString &dir);
    void setAutoStart(bool on);
    void setShowThumbs(bool on);
    void setConfirmDelete(bool on);
    void setAskSaveDir(bool on);
    void setUploadConflict(ConflictDefault value);
    void setDownloadConflict(ConflictDefault value);
    /// Stores the route, its password protected for this user (DataProtection), never in the clear.
    void setProxy(const ProxySetting &setting);

    PreferenceStore &prefs() const { return *m_prefs; }
    const std::shared_ptr<PreferenceStore> &sharedPrefs() const { return m_prefs; }

private:
    std::shared_ptr<PreferenceStore> m_prefs;
};
