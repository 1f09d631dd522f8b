#pragma once

#include <QString>

#include <exception>
#include <string>

/// Base of the client's own errors: a Qt string as the text form.
class QovError : public std::exception
{
public:
    explicit QovError(QString text)
        : m_text(std::move(text))
        , m_utf8(m_text.toStdString())
    { }
    const char *what() const noexcept override { return m_utf8.c_str(); }
    const QString &text() const { return m_text; }

private:
    QString m_text;
    std::string m_utf8;
};

/// A server refusal or a user-facing failure of the client; `message` is complete Chinese text.
/// `code` is the server's: its API code (else the HTTP status) for a refusal, 401 for a session
/// the server no longer accepts, 0 for the client's own failures.
class AlistApiException final : public QovError
{
public:
    explicit AlistApiException(QString message, int code = 0)
        : QovError(std::move(message))
        , m_code(code)
    { }
    const QString &message() const { return text(); }
    int code() const { return m_code; }

private:
    int m_code = 0;
};

/// The target already holds the name and nothing was replaced; asking the same again cannot
/// change that, so it is not retried on its own.
class NameTakenError final : public QovError
{
public:
    using QovError::QovError;
};

/// A JSON value of the wrong kind.
class FormatError final : public QovError
{
public:
    using QovError::QovError;
};

/// A connection failure, a time-out or a forced close: the user's words, and the system's own
/// text (often English) as the detail for the log.
class TransportError final : public QovError
{
public:
    explicit TransportError(QString text, QString detail = {})
        : QovError(std::move(text))
        , m_detail(std::move(detail))
    { }
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

/// The text form of any caught exception (for an AlistApiException: its message alone).
QString errorText(const std::exception &error);
QString errorText(std::exception_ptr error);
