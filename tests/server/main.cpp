// alist-test-server: the test server as a program, for the demo and the benchmarks.

#include "alist_test_server.h"
#include "body_pace.h"
#include "tls_front.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// Written only by requestStop and read by the poll timer in main.
std::atomic<bool> g_stopRequested = false;

void requestStop(int)
{
    g_stopRequested = true;
}

// An exact, case-sensitive match on three names; any other text leads main to exit with status 2.
std::optional<qovtest::Profile> parseProfile(const QString &text)
{
    if (text == QLatin1String("classic"))
        return qovtest::Profile::Classic;
    if (text == QLatin1String("alist-new"))
        return qovtest::Profile::AlistNew;
    if (text == QLatin1String("openlist"))
        return qovtest::Profile::OpenList;
    return std::nullopt;
}

// name:password[:basePath[:admin]]
std::optional<qovtest::UserSpec> parseUser(const QString &text)
{
    // Splitting on ':' means neither the name nor the password may contain a colon.
    // "ann:ann123:/home/ann" sets a base path; "bob:pw::admin" leaves the base path at its default
    // and makes bob an admin. A fourth part other than "admin" is rejected, and an empty password
    // is accepted.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 4 || parts[0].isEmpty())
        return std::nullopt;
    qovtest::UserSpec user;
    user.name = parts[0];
    user.password = parts[1];
    if (parts.size() > 2 && !parts[2].isEmpty())
        user.basePath = parts[2];
    if (parts.size() > 3) {
        if (parts[3] != QLatin1String("admin"))
            return std::nullopt;
        user.admin = true;
    }
    return user;
}

// Every argument error goes through here, so bad input always ends the process with status 2.
int fail(const QString &message)
{
    std::fprintf(stderr, "alist-test-server: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Pictures for the demo are drawn with fonts, which needs a GUI application; no display
    // is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable above must be set before this constructor runs, because the platform
    // plugin is chosen during construction.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("alist-test-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("An AList-compatible server on 127.0.0.1 for tests and demos."));
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"),
                                  QStringLiteral("Mount every top-level folder of DIR at /<name>."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption storage(QStringLiteral("storage"), QStringLiteral("Mount DIR at /mount (repeatable)."),
                                     QStringLiteral("/mount=DIR"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port, 0 for any (default 5244)."),
                                  QStringLiteral("N"), QStringLiteral("5244"));
    const QCommandLineOption profile(QStringLiteral("profile"),
                                     QStringLiteral("classic, alist-new or openlist (default classic)."),
                                     QStringLiteral("NAME"), QStringLiteral("classic"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("Add a user (repeatable); 'admin' marks an administrator."),
                                  QStringLiteral("name:password[:basePath[:admin]]"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Seed the --root folder once and add the demo users."));
    const QCommandLineOption thumbs(QStringLiteral("thumbs"), QStringLiteral("Thumbnails on for all storages."));
    const QCommandLineOption redirectDav(QStringLiteral("redirect-dav"),
                                         QStringLiteral("Storages answer WebDAV GETs with a 302 to a second port."));
    const QCommandLineOption tlsPort(
        QStringLiteral("tls-port"),
        QStringLiteral("Also serve https on port N, with a self-signed certificate made at start."),
        QStringLiteral("N"));
    const QCommandLineOption tokenTtl(QStringLiteral("token-ttl"),
                                      QStringLiteral("Lifetime of login tokens in seconds (default 172800, 48 hours)."),
                                      QStringLiteral("SECONDS"), QStringLiteral("172800"));
    const QCommandLineOption searchIndex(
        QStringLiteral("search-index"),
        QStringLiteral("The search_index setting: none turns search off, any other kind (e.g. "
                       "database) indexes the storages at start (default none, database with "
                       "--demo)."),
        QStringLiteral("KIND"));
    const QCommandLineOption connRate(
        QStringLiteral("conn-rate"),
        QStringLiteral("Cap each connection's file bodies (sent and taken in) at RATE per second, as a "
                       "cloud drive's links do (e.g. 20MB; K, M and G are powers of 1024)."),
        QStringLiteral("RATE"));
    const QCommandLineOption totalRate(
        QStringLiteral("total-rate"),
        QStringLiteral("Cap all file bodies together (sent and taken in) at RATE per second."), QStringLiteral("RATE"));
    const QCommandLineOption taskRate(
        QStringLiteral("task-rate"),
        QStringLiteral("Cap each background task (copies between storages, offline downloads) at RATE per "
                       "second, so their progress can be watched."),
        QStringLiteral("RATE"));
    parser.addOptions({root, storage, port, profile, user, demo, thumbs, redirectDav, tlsPort, tokenTtl, searchIndex,
                       connRate, totalRate, taskRate});
    // process() prints and exits by itself on --help or an unknown option.
    parser.process(app);

    const auto chosenProfile = parseProfile(parser.value(profile));
    if (!chosenProfile)
        return fail(QStringLiteral("unknown profile %1").arg(parser.value(profile)));
    bool portOk = false;
    // Port 0 passes this check, and the server then listens on whatever port the system assigns.
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535)
        return fail(QStringLiteral("bad port %1").arg(parser.value(port)));
    bool ttlOk = false;
    const qint64 ttlSeconds = parser.value(tokenTtl).toLongLong(&ttlOk);
    if (!ttlOk || ttlSeconds < 1)
        return fail(QStringLiteral("bad --token-ttl %1").arg(parser.value(tokenTtl)));
    if (parser.isSet(demo) && !parser.isSet(root))
        return fail(QStringLiteral("--demo needs --root DIR"));
    if (parser.isSet(searchIndex) && parser.value(searchIndex).isEmpty())
        return fail(QStringLiteral("--search-index needs a kind, e.g. none or database"));

    // Slots stay 0 when their option is not given; a given option must parse to a positive rate.
    qint64 rates[3] = {0, 0, 0};
    for (const auto &[option, rate] :
         {std::pair{&connRate, &rates[0]}, std::pair{&totalRate, &rates[1]}, std::pair{&taskRate, &rates[2]}}) {
        if (!parser.isSet(*option))
            continue;
        *rate = qovtest::detail::parseRate(parser.value(*option));
        if (*rate <= 0)
            return fail(QStringLiteral("bad --%1 %2").arg(option->names().first(), parser.value(*option)));
    }

    qovtest::StorageOptions options;
    // --demo also turns thumbnails on.
    options.thumbnails = parser.isSet(thumbs) || parser.isSet(demo);
    options.redirectDav = parser.isSet(redirectDav);

    qovtest::AlistTestServer server(*chosenProfile);
    server.setRequestLogLimit(200); // nobody reads it here; keep a long run's memory flat
    server.setTokenLifetime(std::chrono::seconds(ttlSeconds));
    server.setBodyRates(rates[0], rates[1]);
    server.setTaskRate(rates[2]);
    // Demo seeding runs before mountFolders, so the seeded top-level folders are mounted with the
    // rest.
    if (parser.isSet(root)) {
        const QString rootDir = QDir(parser.value(root)).absolutePath();
        if (parser.isSet(demo)) {
            qovtest::AlistTestServer::seedDemo(rootDir);
            server.addDemoUsersAndStorages(rootDir);
        }
        server.mountFolders(rootDir, options);
    }
    for (const QString &option : parser.values(storage)) {
        // "/media=/srv/media" mounts /srv/media at /media. An '=' at index 0 or missing, or a
        // mount path without a leading '/', is rejected. Unlike --root, DIR is passed on as given,
        // not made absolute.
        const qsizetype eq = option.indexOf(QLatin1Char('='));
        if (eq <= 0 || !option.startsWith(QLatin1Char('/')))
            return fail(QStringLiteral("bad --storage %1").arg(option));
        server.addStorage(option.left(eq), option.mid(eq + 1), options);
    }
    for (const QString &option : parser.values(user)) {
        const auto parsed = parseUser(option);
        if (!parsed)
            return fail(QStringLiteral("bad --user %1").arg(option));
        server.addUser(*parsed);
    }
    // Indexed once every storage is mounted.
    if (parser.isSet(searchIndex))
        server.setSearchIndex(parser.value(searchIndex));
    else if (parser.isSet(demo) && parser.isSet(storage))
        server.rebuildSearchIndex();
    // The default admin is added only when neither --user nor --demo supplied users.
    if (!parser.isSet(user) && !parser.isSet(demo)) {
        qovtest::UserSpec admin;
        admin.name = QStringLiteral("admin");
        admin.password = QStringLiteral("admin123");
        admin.admin = true;
        server.addUser(admin);
        std::fprintf(stderr, "alist-test-server: no --user given, added admin / admin123\n");
    }

    // Started only after storages, users and the search index are all configured.
    if (!server.start(quint16(portNumber)))
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(portNumber));
    // Flushed at once so that a parent process reading this pipe learns the URL without waiting
    // for a buffer to fill.
    std::printf("alist-test-server listening on %s\n", qPrintable(server.url()));
    std::fflush(stdout);
    if (parser.isSet(demo))
        std::fprintf(stderr, "alist-test-server: demo logins admin / admin123, ann / ann123; the folder "
                             "/home/ann/私密 takes the password 1234\n");
    // https in front, as a NAS with a certificate of its own serves it.
    std::optional<qovtest::TlsFront> tls;
    if (parser.isSet(tlsPort)) {
        const uint tlsNumber = parser.value(tlsPort).toUInt(&portOk);
        if (!portOk || tlsNumber > 65535)
            return fail(QStringLiteral("bad --tls-port %1").arg(parser.value(tlsPort)));
        // server.port() is the port actually bound, so the https front works even when --port 0
        // was given.
        tls.emplace(server.port(), QString(), quint16(tlsNumber));
        if (!tls->ok())
            return fail(QStringLiteral("cannot serve https on 127.0.0.1:%1 (is openssl installed?)").arg(tlsNumber));
        // The SHA-256 fingerprint is printed as colon-separated uppercase hex, so the new
        // self-signed certificate can be checked by hand.
        std::printf("alist-test-server serving https on %s (self-signed, SHA-256 %s)\n", qPrintable(tls->url()),
                    qPrintable(QString::fromLatin1(
                        tls->certificate().digest(QCryptographicHash::Sha256).toHex(':').toUpper())));
        std::fflush(stdout);
    }

    // A flag polled by a timer: the only thing a signal handler may safely touch.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // Checked every 100 ms, so quitting follows a signal within about that long.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [] {
        if (g_stopRequested)
            QCoreApplication::quit();
    });
    poll.start(100);
    const int code = app.exec();
    // The server is stopped after the event loop returns and before main's locals are destroyed.
    server.stop();
    return code;
}
