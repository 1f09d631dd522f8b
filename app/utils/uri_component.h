#pragma once

#include <QString>

/// Percent-encodes UTF-8 bytes as JavaScript's encodeURIComponent does: everything but
/// A–Z a–z 0–9 - _ . ! ~ * ' ( ) becomes %XX with upper-case hex digits.
QString encodeUriComponent(const QString &text);
