#pragma once

#include <QString>

#include <exception>

/// What failed, by the failure's type and the server's code: the home page's error bar gives
/// advice from it instead of the raw text.
struct Failure
{
    enum class Kind {
        Connection, ///< no answer: the network, the server down, a time-out, a cut connection
        Refused, ///< the server answered no (its code says why)
        Other, ///< the client's own failure, its text complete
    };

    Kind kind = Kind::Other;
    /// The server's API code, else the HTTP status (401 for a session it no longer accepts).
    int code = 0;
    /// The text as shown (the server's words for a refusal).
    QString text;

    /// `shown` is the text the failure is shown with (a prefix such as "加载失败：" included).
    static Failure of(const std::exception &error, QString shown);
    /// A failure known only by its text.
    static Failure described(QString text) { return Failure{Kind::Other, 0, std::move(text)}; }
};

/// The advice for the error bar: a lost connection, an expired login, a refused or a missing
/// folder; anything else its text, shortened to 70 characters.
QString adviceFor(const Failure &failure);
