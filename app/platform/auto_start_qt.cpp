#include "platform/auto_start.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace AutoStart {

namespace {

QString configHome()
{
    // The XDG rules: a relative XDG_CONFIG_HOME is invalid and must be ignored.
    const QString fromEnv = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!fromEnv.isEmpty() && QDir::isAbsolutePath(fromEnv))
        return fromEnv;
    return QDir::homePath() + QStringLiteral("/.config");
}

/// An Exec argument in double quotes, with the characters the desktop-entry rules reserve
/// escaped.
QString quotedExec(const QString &program)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // In a desktop entry's value a backslash itself is escaped once more.
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

} // namespace

QString location()
{
    return configHome() + QStringLiteral("/autostart/qov-client.desktop");
}

bool isEnabled()
{
    return QFileInfo(location()).isFile();
}

bool setEnabled(bool on, const QString &program)
{
    const QString path = location();
    if (!on)
        return !QFileInfo::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Nuvra网盘\n"
                                         "Exec=%1 --minimized\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quotedExec(program));
    file.write(entry.toUtf8());
    return file.commit();
}

} // namespace AutoStart
