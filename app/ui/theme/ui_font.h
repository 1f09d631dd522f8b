#pragma once

#include <QString>

/// The window's font. Its text is mostly Chinese: one face with both Chinese and Latin letters
/// keeps them on one baseline, and spares Qt the search for a fallback face at the first Chinese
/// character, the slowest part of opening fonts. The host applies it before the first text is
/// measured, and anything that draws the screens without the host does the same.
namespace UiFont {

/// The first of the preferred Chinese UI families the system has, or an empty text when it has
/// none of them. Reads the font database, which any thread may do.
QString preferredFamily();
/// Makes `family` the application's font; an empty one leaves the system's font. Needs the
/// QApplication, on its thread.
void use(const QString &family);
/// Both at once.
inline void apply()
{
    use(preferredFamily());
}

} // namespace UiFont
