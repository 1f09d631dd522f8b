/*
 * Wraps a QSettings in INI format and turns its loosely typed values into optional text, integers
 * and booleans. Every typed read goes through text(). A value written as a number or bool in this
 * run therefore parses the same way as the same value read back as text after a restart.
 */
#include "storage/preference_store.h"

#include "utils/local_paths.h"

#include <QVariant>

PreferenceStore::PreferenceStore(const QString &iniPath)
    : m_settings(iniPath, QSettings::IniFormat)
{ }

QString PreferenceStore::defaultPath()
{
    return LocalPaths::join(LocalPaths::appConfigDir(), QStringLiteral("settings.ini"));
}

std::optional<QString> PreferenceStore::text(const QString &key) const
{
    // An invalid QVariant means the key is absent, which gives none rather than an empty string.
    const QVariant value = m_settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    // A one-item list written by someone else comes back as a list in this process.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

std::optional<qint64> PreferenceStore::integer(const QString &key) const
{
    const auto raw = text(key);
    if (!raw)
        return std::nullopt;
    bool ok = false;
    // Surrounding spaces are trimmed: " 12 " gives 12, while "12abc" or "" fail and give none.
    const qint64 value = raw->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<bool> PreferenceStore::boolean(const QString &key) const
{
    const auto raw = text(key);
    if (!raw)
        return std::nullopt;
    // After trimming, the comparison ignores case, so " True " reads as true; anything else, such
    // as "yes", gives none.
    const QString value = raw->trimmed().toLower();
    if (value == u"true" || value == u"1")
        return true;
    if (value == u"false" || value == u"0")
        return false;
    return std::nullopt;
}

void PreferenceStore::setText(const QString &key, const QString &value)
{
    m_settings.setValue(key, value);
}

void PreferenceStore::setInteger(const QString &key, qint64 value)
{
    m_settings.setValue(key, value);
}

void PreferenceStore::setBoolean(const QString &key, bool value)
{
    m_settings.setValue(key, value);
}

void PreferenceStore::remove(const QString &key)
{
    m_settings.remove(key);
}

void PreferenceStore::sync()
{
    m_settings.sync();
}
