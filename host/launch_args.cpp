/*
 * Reads the arguments into one LaunchArgs in a single pass. Flags set the action or minimised,
 * plain arguments must parse as a server address, and the first bad argument ends parsing with
 * Refused and a message. parse is called before and after Qt strips its options, so it must not
 * depend on a display.
 */
#include "launch_args.h"

#include "utils/server_address.h"

LaunchArgs LaunchArgs::parse(const QStringList &arguments)
{
    LaunchArgs args;
    // Sets Refused and the message and returns a copy; the caller returns it at once, so later
    // arguments are never looked at.
    const auto refuse = [&args](const QString &problem) {
        args.action = Action::Refused;
        args.problem = problem;
        return args;
    };
    // Action flags overwrite one another, so the last of --version, --help and --self-test on the
    // line decides the action.
    for (const QString &argument : arguments) {
        if (argument == u"--version" || argument == u"-v") {
            args.action = Action::Version;
        } else if (argument == u"--help" || argument == u"-h" || argument == u"-?" || argument == u"/?") {
            args.action = Action::Help;
        } else if (argument == u"--self-test") {
            args.action = Action::SelfTest;
        } else if (argument == u"--minimized") {
            args.minimized = true;
        } else if (argument.startsWith(u'-')) {
            return refuse(QStringLiteral("unknown option: %1").arg(argument));
        } else if (const std::optional<QString> address = ServerAddress::fromArgument(argument)) {
            // Repeating the same address is accepted; only a different second one is refused.
            if (!args.serverAddress.isEmpty() && args.serverAddress != *address)
                return refuse(QStringLiteral("more than one server address: %1").arg(argument));
            args.serverAddress = *address;
        } else {
            return refuse(QStringLiteral("not a server address (http://host:port or https://…, "
                                         "without a user name or password): %1")
                              .arg(argument));
        }
    }
    // Asking what the program is wins over starting it.
    return args;
}

bool LaunchArgs::asksSelfTest(int argc, char **argv)
{
    // Stops at argc or the first null entry and matches only the exact long spelling.
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (qstrcmp(argv[i], "--self-test") == 0)
            return true;
    }
    return false;
}

QString LaunchArgs::usage(const QString &program)
{
    return QStringLiteral("Usage: %1 [options] [server address]\n"
                          "\n"
                          "Nuvra网盘, a desktop client for AList and OpenList servers.\n"
                          "\n"
                          "  server address   open the login with this address, e.g. http://nas:5244\n"
                          "  --minimized      start minimised (as the system's autostart does)\n"
                          "  --version, -v    print the version and exit\n"
                          "  --help, -h       print this text and exit\n"
                          "  --self-test      load the program's libraries and icons without a window, report\n"
                          "                   what failed, and exit (0 when all is there)\n"
                          "\n"
                          "Started again while it runs, the program brings its window to the front (and hands it\n"
                          "the server address) instead of opening a second one.\n")
        .arg(program);
}
