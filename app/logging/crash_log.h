#pragma once

#include <QString>

#include <exception>
#include <optional>

/// The application's diagnostic log: one tagged line per event in app.log, rotated at start-up.
/// Process-wide and static; it never fails its caller.
class CrashLog final
{
public:
    static constexpr qint64 kRotateAbove = 2 * 1024 * 1024;
    static constexpr int kStackLines = 12;
    /// The tag of errors that Qt reports through its message handler.
    static constexpr QLatin1StringView kFrameworkTag{"QT"};

    CrashLog() = delete;

    /// Prepares the folder and the file, rotates a big log, writes the start line.
    static void init();
    /// Routes Qt's warnings and worse, and errors of started-and-forgotten tasks, into the log.
    static void install();

    static void write(const QString &tag, const QString &message);
    static void error(const QString &tag, const QString &errorText, const std::optional<QString> &stack = std::nullopt);
    static void error(const QString &tag, const std::exception &error,
                      const std::optional<QString> &stack = std::nullopt);

    /// The asynchronous error hook: logs under "ASYNC" and still reports it on stderr.
    static void reportAsync(std::exception_ptr error);

    /// APPDATA (else the temporary folder on Windows, the user's data folder elsewhere)
    /// joined with "qov-client" and "logs".
    static QString folder();
    static QString filePath();
    static bool enabled();

    /// "2025-03-08T14:05:09.123", with three more digits when the microseconds are not zero.
    static QString timestamp();

    /// Turns the log off again (tests that open it in several folders).
    static void disable();
};
