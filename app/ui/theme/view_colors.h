#pragma once

#include "ui/theme/qov_theme.h"

#include <QColor>

/// The greys and tints of the file views, for the light and the dark theme alike.
struct ViewColors
{
    QColor primary;
    QColor tint; ///< selected rows and tiles, active tab and rail item
    QColor page; ///< the page's own background (white in the light theme)
    QColor bar; ///< header, rail, status bar, path bar
    QColor rule; ///< lines between the bars
    QColor text; ///< names
    QColor muted; ///< secondary columns
    QColor faint; ///< separators, disabled icons
    QColor danger;
    QColor placeholder; ///< a picture tile before its thumbnail, the empty type page's badge
    QColor placeholderIcon; ///< the icon on a placeholder
    QColor buttonHover; ///< behind a toolbar button under the pointer
    QColor pill; ///< behind the list/grid switch and a disabled main toolbar button
    QColor raised; ///< the chosen half of the list/grid switch
    QColor dangerTint; ///< behind the toolbar's delete button

    static ViewColors of(const QovTheme &theme)
    {
        ViewColors colors;
        colors.primary = theme.primary;
        colors.danger = QColor::fromRgba(QovTheme::kDanger);
        colors.text = theme.text;
        colors.muted = QColor::fromRgba(QovTheme::kSecondaryGrey);
        if (theme.dark) {
            colors.tint = QColor(0x22, 0x33, 0x5C);
            colors.page = theme.surface;
            colors.bar = QColor(0x1B, 0x21, 0x2E);
            colors.rule = theme.border;
            colors.faint = QColor(0x4A, 0x53, 0x66);
            colors.placeholder = QColor(0x22, 0x28, 0x36);
            colors.placeholderIcon = QColor(0x4A, 0x52, 0x63);
            colors.buttonHover = QColor(0x22, 0x2A, 0x38);
            colors.pill = QColor(0x1C, 0x22, 0x30);
            colors.raised = QColor(0x2A, 0x32, 0x42);
            colors.dangerTint = QColor(0x3A, 0x20, 0x24);
        } else {
            colors.tint = QColor::fromRgba(QovTheme::kSelectionTint);
            colors.page = Qt::white;
            colors.bar = QColor(0xF5, 0xF7, 0xFA);
            colors.rule = QColor(0xE8, 0xEB, 0xF0);
            colors.faint = QColor(0xC5, 0xCB, 0xD6);
            colors.placeholder = QColor(0xF0, 0xF2, 0xF6);
            colors.placeholderIcon = QColor(0xC3, 0xC9, 0xD4);
            colors.buttonHover = QColor(0xF1, 0xF3, 0xF7);
            colors.pill = QColor(0xEE, 0xF1, 0xF5);
            colors.raised = Qt::white;
            colors.dangerTint = QColor(0xFD, 0xEA, 0xEA);
        }
        return colors;
    }
};
