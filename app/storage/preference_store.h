#pragma once

#include <QSettings>
#include <QString>

#include <optional>

/// The per-user key-value store (INI): writes are visible to reads at once, saved in the background.
/// Values come back as text after a restart, so every read converts and checks.
class PreferenceStore final
{
    Q_DISABLE_COPY_MOVE(PreferenceStore)

public:
    explicit PreferenceStore(const QString &iniPath = defaultPath());

    /// appConfigDir() + "settings.ini".
    static QString defaultPath();

    std::optional<QString> text(const QString &key) const;
    /// None when absent or not a decimal integer.
    std::optional<qint64> integer(const QString &key) const;
    /// None when absent or not "true"/"false" (or 1/0).
    std::optional<bool> boolean(const QString &key) const;

    void setText(const QString &key, const QString &value);
    void setInteger(const QString &key, qint64 value);
    void setBoolean(const QString &key, bool value);
    void remove(const QString &key);

    /// Writes pending changes to disk now.
    void sync();

private:
    QSettings m_settings;
};
