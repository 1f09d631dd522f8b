#pragma once

#include <QString>
#include <QStringList>

/// The language the program's texts are shown in. The texts are written in Chinese; English
/// comes from a translation loaded at start and whenever the setting changes.
enum class UiLanguage { Chinese, English };

/// The stored setting "settings.language": "system" follows the system, "zh_CN" and "en" fix the
/// language. Anything else (an older or damaged value) reads as "system".
namespace LanguageSetting {
inline constexpr char kSystem[] = "system";
inline constexpr char kChinese[] = "zh_CN";
inline constexpr char kEnglish[] = "en";
} // namespace LanguageSetting

/// Decides the language from the setting and the system's user-interface languages, most
/// preferred first, as QLocale::uiLanguages() gives them ("zh-Hans-CN", "en-US", "C"). Following
/// the system, the first language decides: any Chinese ("zh…") gives Chinese, anything else
/// (including none at all) English.
UiLanguage chooseLanguage(const QString &setting, const QStringList &systemLanguages);
