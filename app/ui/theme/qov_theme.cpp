/*
 * Builds the program's two fixed colour sets, light and dark, and picks one for a stored mode. It
 * also turns the chosen set into a QPalette for Qt's own widgets and a stylesheet for the widgets
 * styled by role. forMode is the way in: "light" and "dark" choose directly, and any other text
 * asks systemPrefersDark at the time of the call. palette() and styleSheet() read the same fields,
 * so a colour changed in light() or darkTheme() reaches both. The stylesheet's danger and hover
 * colours come from the brand constants and do not change with the theme.
 */
#include "ui/theme/qov_theme.h"

#include "build_config.h"

#include <QGuiApplication>
#include <QSettings>

QovTheme QovTheme::light()
{
    QovTheme theme;
    theme.dark = false;
    theme.primary = QColor(0x2F, 0x6B, 0xFE);
    theme.secondary = QColor(0x18, 0x5F, 0xA5);
    theme.surface = Qt::white;
    theme.background = QColor(0xF5, 0xF7, 0xFA);
    theme.titleBar = Qt::white;
    theme.titleText = QColor(0x1A, 0x22, 0x33);
    theme.text = QColor(0x1A, 0x22, 0x33);
    theme.mutedText = QColor(0x8A, 0x94, 0xA6);
    theme.border = QColor(0xE3, 0xE7, 0xEE);
    theme.fieldBackground = Qt::white;
    theme.hoverFill = QColor(0xEE, 0xF1, 0xF6);
    theme.disabled = QColor(0xC9, 0xCF, 0xD9);
    theme.dangerFill = QColor(0xFD, 0xEC, 0xEC);
    theme.playerBar = QColor(0xF7, 0xF8, 0xFA);
    theme.dangerRule = QColor(0xF5, 0xC2, 0xC1);
    theme.dangerText = QColor(0xB9, 0x3B, 0x3A);
    // The light brand tint is the selection tint constant, the same colour ViewColors uses for
    // selected rows in the light theme.
    theme.brandTint = QColor::fromRgba(kSelectionTint);
    theme.quietFill = QColor(0xF1, 0xF3, 0xF7);
    theme.idleMark = QColor(0xD5, 0xDA, 0xE3);
    theme.rowHover = QColor(0xF7, 0xF8, 0xFA);
    theme.viewerBar = QColor(0xF7, 0xF9, 0xFC);
    theme.viewerIcon = QColor(0x4A, 0x55, 0x68);
    theme.faintText = QColor(0xB4, 0xBC, 0xC8);
    theme.thumbPlaceholder = QColor(0xF1, 0xEF, 0xE8);
    theme.thumbPlaceholderIcon = QColor(0xA8, 0xA2, 0x96);
    // An alpha of 40 is about 16% opaque, against 120 (about 47%) in the dark theme.
    theme.shadow = QColor(0, 0, 0, 40);
    return theme;
}

QovTheme QovTheme::darkTheme()
{
    QovTheme theme;
    theme.dark = true;
    // Primary and secondary match the light theme, so the brand blue of buttons and highlights
    // does not change with the theme.
    theme.primary = QColor(0x2F, 0x6B, 0xFE);
    theme.secondary = QColor(0x18, 0x5F, 0xA5);
    theme.surface = QColor(0x16, 0x1B, 0x26);
    theme.background = QColor(0x0F, 0x13, 0x1C);
    theme.titleBar = QColor(0x16, 0x1B, 0x26);
    theme.titleText = QColor(0xE6, 0xEA, 0xF2);
    theme.text = QColor(0xE6, 0xEA, 0xF2);
    theme.mutedText = QColor(0x8A, 0x94, 0xA6);
    theme.border = QColor(0x2A, 0x31, 0x40);
    theme.fieldBackground = QColor(0x1C, 0x22, 0x30);
    theme.hoverFill = QColor(0x2A, 0x31, 0x40);
    theme.disabled = QColor(0x3A, 0x42, 0x52);
    theme.dangerFill = QColor(0x4A, 0x22, 0x24);
    // playerBar and viewerIcon copy fields assigned above them. Moving these lines before surface
    // and text are set would copy a default, invalid QColor.
    theme.playerBar = theme.surface;
    theme.dangerRule = QColor(0x6A, 0x30, 0x33);
    theme.dangerText = QColor(0xF0, 0x8D, 0x8C);
    theme.brandTint = QColor(0x1D, 0x2A, 0x4A);
    theme.quietFill = QColor(0x1C, 0x22, 0x30);
    theme.idleMark = QColor(0x3A, 0x42, 0x52);
    theme.rowHover = QColor(0x1C, 0x22, 0x30);
    theme.viewerBar = QColor(0x1C, 0x22, 0x30);
    theme.viewerIcon = theme.text;
    theme.faintText = QColor(0x6F, 0x78, 0x89);
    theme.thumbPlaceholder = QColor(0x22, 0x28, 0x36);
    theme.thumbPlaceholderIcon = QColor(0x4A, 0x52, 0x63);
    theme.shadow = QColor(0, 0, 0, 120);
    return theme;
}

bool QovTheme::systemPrefersDark()
{
    // On Windows the registry value AppsUseLightTheme decides, and 0 means dark. When the value is
    // missing it reads as 1, so the system counts as light.
    if (kWindowsBuild) {
        const QSettings personalize(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
            QSettings::NativeFormat);
        return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
    }
    // Elsewhere the palette decides: dark when the window background is darker than its text. For
    // example, background lightness 30 under text lightness 220 gives true.
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QovTheme QovTheme::forMode(const QString &mode)
{
    if (mode == u"light")
        return light();
    if (mode == u"dark")
        return darkTheme();
    // Any other text, "system" or an empty one alike, asks the system again on each call; nothing
    // is cached.
    return systemPrefersDark() ? darkTheme() : light();
}

QPalette QovTheme::palette() const
{
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, fieldBackground);
    palette.setColor(QPalette::AlternateBase, surface);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, primary);
    // Highlighted text is white in both themes because the highlight is the brand blue in both.
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, mutedText);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, text);
    return palette;
}

QString QovTheme::styleSheet() const
{
    // name() writes "#RRGGBB" and drops alpha. That is enough here, since every colour passed to
    // the stylesheet is opaque in both themes.
    const auto c = [](const QColor &color) {
        return color.name();
    };
    // The nine arguments fill %1 to %9 in order: background, text, muted text, field background,
    // border, primary, surface, danger, brand hover. Adding a colour means appending an argument
    // and using the next number.
    return QStringLiteral(R"(
QWidget#qovRoot, QWidget#qovPage { background: %1; }
QLabel { color: %2; }
QLabel[role="muted"] { color: %3; }
QLabel[role="error"] { color: %8; }
QLabel[role="title"] { color: %2; font-size: 20px; font-weight: 600; }
QLineEdit {
    background: %4; color: %2; border: 1px solid %5; border-radius: 8px;
    padding: 8px 10px; font-size: 14px; selection-background-color: %6;
}
QLineEdit:focus { border: 1px solid %6; }
QLineEdit[echoMode="2"] { lineedit-password-character: 8226; }
QPushButton[role="primary"] {
    background: %6; color: white; border: none; border-radius: 8px;
    padding: 10px 16px; font-size: 15px; font-weight: 600;
}
QPushButton[role="primary"]:hover { background: %9; }
QPushButton[role="primary"]:disabled { background: %6; }
QPushButton[role="text"] {
    background: transparent; color: %6; border: none; padding: 6px 10px; font-size: 14px;
}
QPushButton[role="text"]:hover { color: %9; }
QToolButton[role="icon"] { background: transparent; border: none; padding: 2px; }
QFrame[role="card"] { background: %7; border: 1px solid %5; border-radius: 12px; }
)")
        .arg(c(background), c(text), c(mutedText), c(fieldBackground), c(border), c(primary), c(surface),
             c(QColor::fromRgba(kDanger)), c(QColor::fromRgba(kBrandBlueHover)));
}
