#pragma once

#include <QString>

/// Advice for the home page's error bar in place of a raw failure text: a lost connection, an
/// expired login, a refused or missing folder; anything else shortened to 70 characters.
QString friendlyError(const QString &text);
