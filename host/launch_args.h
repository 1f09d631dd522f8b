#pragma once

#include <QString>
#include <QStringList>

/// What the command line asks of a start of the program.
struct LaunchArgs
{
    enum class Action {
        Run, ///< start (or hand over to the running window)
        Version, ///< print the version and end
        Help, ///< print the usage and end
        SelfTest, ///< load the application's libraries and icons offscreen, report, and end
        Refused ///< print `problem` and the usage, and end with an error
    };

    Action action = Action::Run;
    /// Start in the background (autostart): minimised.
    bool minimized = false;
    /// A server address to open the login with ("" for none).
    QString serverAddress;
    QString problem;

    /// Reads the arguments after the program's name (Qt's own options already taken out).
    static LaunchArgs parse(const QStringList &arguments);
    /// The usage text, for --help and after a refusal, naming the program as it was started.
    static QString usage(const QString &program);
    /// Whether the raw command line asks for the self-test (read before the application object
    /// exists, which needs to know that it is to run offscreen).
    static bool asksSelfTest(int argc, char **argv);
};
