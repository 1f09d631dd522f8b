#pragma once

#include <QByteArray>

#include <optional>

/// Protects a secret for the current user: DPAPI on Windows, a per-user secretbox key elsewhere.
namespace DataProtection {

/// The protected form of `plain`; throws QovError when it cannot be protected.
QByteArray protect(const QByteArray &plain);

/// The secret again, or none when it cannot be unprotected (missing or other key, damaged data).
std::optional<QByteArray> unprotect(const QByteArray &blob);

} // namespace DataProtection
