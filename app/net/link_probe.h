#pragma once

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

class HttpClient;

/// Asks a media link for its first byte (`Range: bytes=0-0`, no credentials) and returns the
/// HTTP status it answers with, or none when no answer came in time. The body is never read:
/// a server that ignores the range would otherwise send the whole file.
QCoro::Task<std::optional<int>> probeLinkStatus(HttpClient &client, QUrl url, std::chrono::milliseconds limit);
