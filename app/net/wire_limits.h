#pragma once

#include <QtGlobal>

/// The limits of what the transfers accept off the wire, in one place.
namespace WireLimits {

/// An answer's head: curl takes heads of a few hundred KiB (many cookies, long CSP headers
/// from a proxy); past this it is no HTTP answer worth waiting for.
constexpr qsizetype kMaxHead = 256 * 1024;
/// Redirects one download follows (a drive's link, a CDN's) before it calls it a loop.
constexpr int kMaxRedirects = 5;
/// The answer to an upload is a short JSON object; without a limit of the caller's, this one.
constexpr qint64 kMaxUploadAnswer = 8 * 1024 * 1024;
/// The first bytes of a refusal's body kept to name it (its JSON message or page title).
constexpr qsizetype kRefusalBody = 4096;

} // namespace WireLimits
