/*
 * Maps the stored setting to a language, falling back to the first system language when the
 * setting is neither fixed value.
 */
#include "utils/language_choice.h"

UiLanguage chooseLanguage(const QString &setting, const QStringList &systemLanguages)
{
    if (setting == QLatin1String(LanguageSetting::kChinese))
        return UiLanguage::Chinese;
    if (setting == QLatin1String(LanguageSetting::kEnglish))
        return UiLanguage::English;
    // An empty list yields an empty first entry, which matches no "zh" form and so gives English.
    const QString first = systemLanguages.value(0).trimmed().toLower();
    const bool chinese = first == QLatin1String("zh") || first.startsWith(QLatin1String("zh-"))
                      || first.startsWith(QLatin1String("zh_"));
    return chinese ? UiLanguage::Chinese : UiLanguage::English;
}
