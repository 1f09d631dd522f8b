#pragma once

#include "models/errors.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

/// What a refused upload or download came back with.
struct RefusalFacts
{
    bool upload = false;
    int status = 0; ///< the HTTP status; 0 when only the JSON answer refused
    QByteArray reason; ///< the status line's reason phrase
    bool jsonAnswer = false; ///< the answer was the server's JSON (code and message below)
    int apiCode = 0;
    QString serverMessage; ///< the JSON "message", or an HTML page's <title>
    std::optional<qint64> retryAfterSeconds;
    bool redirectLoop = false;
    bool notJson = false; ///< a 2xx upload answer that is not the server's JSON
};

/// The user's words for a refusal, the raw detail for the task's details and the log, and
/// whether trying again can change anything (and after how long at the least).
struct RefusalVerdict
{
    QString text;
    QString detail;
    bool retry = false;
    std::chrono::seconds wait{0};
};

namespace TransferRefusal {

/// The decision, as a pure function of the facts: connection-level trouble behind a proxy
/// (502, 503, 504), 500, 408 and 429 may pass and are retried (429 and 503 after Retry-After);
/// every other refusal fails at once with its reason.
RefusalVerdict judge(const RefusalFacts &facts);

/// The facts of an answer: its JSON "code" and "message" when it is the server's JSON, else the
/// <title> of an HTML page (a proxy's error page), from the first bytes of `body`.
RefusalFacts facts(bool upload, int status, const QByteArray &reason, const QByteArray &body,
                   std::optional<qint64> retryAfterSeconds = std::nullopt);

/// "Retry-After: 120" in seconds (an HTTP date is read as well); none when absent or unreadable.
std::optional<qint64> retryAfter(const QByteArray &value);

} // namespace TransferRefusal

/// A transfer the server (or a proxy in front of it) refused, with its verdict.
class RefusedTransfer final : public QovError
{
public:
    explicit RefusedTransfer(RefusalVerdict verdict)
        : QovError(verdict.text)
        , m_verdict(std::move(verdict))
    { }
    const RefusalVerdict &verdict() const { return m_verdict; }

private:
    RefusalVerdict m_verdict;
};
