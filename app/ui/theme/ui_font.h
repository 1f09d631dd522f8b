#pragma once

/// The window's font. Its text is mostly Chinese: one face with both Chinese and Latin letters
/// keeps them on one baseline, and spares Qt the search for a fallback face at the first Chinese
/// character, the slowest part of opening fonts. The host applies it before the first text is
/// measured, and anything that draws the screens without the host does the same.
namespace UiFont {

/// Makes the first of the preferred Chinese UI families the system has the application's font;
/// leaves the system's font when it has none of them. Needs the QApplication.
void apply();

} // namespace UiFont
