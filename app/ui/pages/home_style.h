#pragma once

#include "ui/theme/qov_theme.h"

#include <QString>

/// The home page's own rules on top of the application's stylesheet: tool buttons, the view
/// switch, breadcrumbs, the search box and the history buttons.
QString homeStyleSheet(const QovTheme &theme);
