/*
 * Builds the home page's Qt stylesheet from the theme's colours, which are read through
 * ViewColors. The object-name selectors match names the home page gives its widgets (qovHome,
 * qovHomeRow), and the role selectors match the "role" property set on buttons. Colours fill
 * numbered placeholders, so one colour can serve several rules.
 */
#include "ui/pages/home_style.h"

#include "ui/theme/view_colors.h"

QString homeStyleSheet(const QovTheme &theme)
{
    const ViewColors c = ViewColors::of(theme);
    // The retry button's hover fill is the danger colour at 10% opacity, so it tints the
    // background instead of covering it.
    QColor retryHover = c.danger;
    retryHover.setAlphaF(0.1);
    // QString::arg takes at most nine strings per call. The first call fills %1 to %9, and the
    // second fills the lowest placeholders still left, %10 to %13, in order. retryHover is written
    // as HexArgb (#AARRGGBB) because plain name() would drop its alpha and paint it opaque.
    return QStringLiteral(R"(
QWidget#qovHome, QWidget#qovHomeRow, QStackedWidget { background: %1; }
QLabel#qovHomeTitle { color: %2; font-size: 17px; font-weight: 700; }
QLabel#qovStorageInfo { color: %3; font-size: 12px; }
QLabel#qovBatchCount { color: %2; font-size: 13px; font-weight: 600; }
QToolButton[role="nav"] { background: transparent; border: none; border-radius: 6px; padding: 5px; }
QToolButton[role="nav"]:hover { background: %6; }
QLineEdit#qovSearch {
    background: %7; border: none; border-radius: 18px; padding: 0 34px 0 6px; font-size: 13px;
    color: %2;
}
QLineEdit#qovSearch:focus { border: 1px solid %4; }
QPushButton[role="tool"], QPushButton[role="toolPrimary"], QPushButton[role="toolDanger"] {
    border: none; border-radius: 8px; padding: 7px 12px; font-size: 13px;
}
QPushButton[role="tool"] { background: transparent; color: %2; }
QPushButton[role="tool"]:hover { background: %6; }
QPushButton[role="toolPrimary"] { background: %4; color: white; font-weight: 600; }
QPushButton[role="toolPrimary"]:hover { background: %11; }
QPushButton[role="toolDanger"] { background: %8; color: %12; }
QPushButton[role="tool"]:disabled { color: %3; }
QPushButton[role="toolPrimary"]:disabled { background: %9; color: %3; }
QWidget#viewToggle { background: %9; border-radius: 9px; }
QPushButton[role="viewBtn"] { background: transparent; border: none; border-radius: 7px; padding: 5px 7px; }
QPushButton[role="viewBtn"]:checked { background: %10; border: 1px solid %5; }
QPushButton[role="crumb"], QPushButton[role="crumbLast"] {
    background: transparent; border: none; padding: 2px 3px; font-size: 13px;
}
QPushButton[role="crumb"] { color: %3; }
QPushButton[role="crumb"]:hover { color: %4; }
QPushButton[role="crumbLast"] { color: %2; font-weight: 600; }
QPushButton[role="retry"] {
    background: transparent; border: none; color: %12; font-size: 12px; padding: 4px 8px;
}
QPushButton[role="retry"]:hover { background: %13; border-radius: 6px; }
QListView { background: %1; border: none; }
)")
        .arg(c.page.name(), c.text.name(), c.muted.name(), c.primary.name(), c.rule.name(), c.buttonHover.name(),
             theme.quietFill.name(), c.dangerTint.name(), c.pill.name())
        .arg(c.raised.name(), QColor::fromRgba(QovTheme::kBrandBlueHover).name(), c.danger.name(),
             retryHover.name(QColor::HexArgb));
}
