#pragma once

#include "ui/theme/qov_theme.h"

#include <QColor>

/// The greys and tints of the file views, for the light and the dark theme alike.
struct ViewColors
{
    QColor primary;
    QColor tint;        ///< selected rows and tiles, active tab and rail item
    QColor page;        ///< the page's own background (white in the light theme)
    QColor bar;         ///< header, rail, status bar, path bar
    QColor rule;        ///< lines between the bars
    QColor text;        ///< names
    QColor muted;       ///< secondary columns
    QColor faint;       ///< separators, disabled icons
    QColor danger;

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
        } else {
            colors.tint = QColor::fromRgba(QovTheme::kSelectionTint);
            colors.page = Qt::white;
            colors.bar = QColor(0xF5, 0xF7, 0xFA);
            colors.rule = QColor(0xE8, 0xEB, 0xF0);
            colors.faint = QColor(0xC5, 0xCB, 0xD6);
        }
        return colors;
    }
};
