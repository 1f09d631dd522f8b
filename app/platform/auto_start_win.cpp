#include "platform/auto_start.h"

#include "platform/win32/run_key.h"

#include <QDir>

namespace AutoStart {

namespace {

const std::u16string kValueName = u"Nuvra网盘";

} // namespace

bool isEnabled()
{
    return qov::win32::readRunValue(kValueName).has_value();
}

bool setEnabled(bool on, const QString &program)
{
    if (!on)
        return qov::win32::removeRunValue(kValueName);
    // Quoted, or a path with spaces would be read as a program and its arguments. Started with
    // the system, the window waits minimised.
    const QString command = u'"' + QDir::toNativeSeparators(program) + QStringLiteral("\" --minimized");
    return qov::win32::setRunValue(kValueName, command.toStdU16String());
}

QString location()
{
    return QStringLiteral("HKEY_CURRENT_USER\\%1\\%2")
        .arg(QString::fromWCharArray(qov::win32::kRunKey), QString::fromStdU16String(kValueName));
}

} // namespace AutoStart
