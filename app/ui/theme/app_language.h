#pragma once

#include "utils/language_choice.h"

#include <QString>

/// The language of the running program: which translations are installed.
namespace AppLanguage {

/// Shows the program in `language` from now on. Chinese is the texts as written, with Qt's own
/// texts (standard buttons, the text fields' menu) in Chinese too; English loads our translation
/// from translations/ beside the program and leaves Qt's texts in English. Every widget gets a
/// LanguageChange event; screens built afterwards read the new texts. False when the English
/// translation cannot be loaded: the program then stays in Chinese.
bool apply(UiLanguage language);

/// apply() of the language the stored setting ("system", "zh_CN", "en") gives on this system.
bool applySetting(const QString &setting);

/// The language applied last; Chinese before any.
UiLanguage current();

/// Where the translations are looked for: translations/ beside the program, in the build folder
/// as in an installation; QOV_TRANSLATIONS names another folder (programs that run elsewhere, such
/// as the tests).
QString folder();

} // namespace AppLanguage
