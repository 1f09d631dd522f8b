#pragma once

#include <QString>

#include <optional>

/// Local file names made from names the server sends. Pure functions: the platform is a
/// parameter, so the Windows rules are checked on every build.
namespace LocalNames {

/// The longest suffix the client adds to a name while a download is under way.
inline constexpr int kLongestSuffix = 8; // ".qovpart"
/// Room for one name element: NTFS counts UTF-16 units, the other file systems bytes.
inline constexpr int kNameLimit = 255;

/// A name safe to create in a local folder, or nullopt when none can be made from it (empty,
/// "." or "..", a path separator). Control characters become "_"; on Windows also <>:"|?*,
/// trailing dots and spaces go, and a device name (CON, NUL, COM1, LPT1…, with any extension)
/// gets a "_" in front. Shortened, the extension kept, so that the name with ".qovpart" fits.
std::optional<QString> sanitize(const QString &name, bool windows);

/// `name (n).ext` for n ≥ 1 ("archive.tar.gz" → "archive.tar (1).gz"; ".bashrc" → ".bashrc (1)"),
/// the stem shortened where the mark would take the name past the limit.
QString numbered(const QString &name, int n, bool windows);

/// The key under which two local paths name the same file: on Windows compared without case
/// and without trailing dots and spaces of each element.
QString targetKey(const QString &path, bool windows);

} // namespace LocalNames
