#pragma once

#include "ui/theme/qov_theme.h"

#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

/// Small pieces the management pages share: their header, icon buttons, dividers and the
/// stylesheet for chips, red buttons and tiles.
namespace PageParts {

constexpr int kSnackMs = 3000;

/// An icon-only button; its tooltip is also its accessible name.
QToolButton *iconButton(const QString &icon, const QString &tooltip, const QColor &colour, QWidget *parent,
                        int iconSize = 20);
/// The title bar of a page: the title on the left, `trailing` widgets and a close button
/// ("返回文件") on the right. The close button is returned through `close`.
QWidget *header(const QString &title, const QovTheme &theme, QToolButton **close, QWidget *parent);
QFrame *divider(const QovTheme &theme, QWidget *parent);
QLabel *label(const QString &text, int pixelSize, QWidget *parent, const QString &role = {}, int weight = 400);
/// A modal question with "取消" and a red `confirmText` button; true only for the latter.
bool confirmDanger(QWidget *parent, const QString &title, const QString &text, const QString &confirmText);
/// Styles `page` as a management page and fills it with its surface; returns the surface's
/// column (its parent widget is the surface).
QVBoxLayout *setUpPage(QWidget *page, const QovTheme &theme);
/// The extra rules of the management pages, on top of the application's stylesheet.
QString styleSheet(const QovTheme &theme);

} // namespace PageParts
