#include "ui/video/video_screen.h"

#include "platform/process_symbols.h"

#include <QDir>
#include <QLibrary>

namespace {

VideoScreen::Create g_create = nullptr;

} // namespace

void VideoScreen::provide(Create create)
{
    g_create = create;
}

bool VideoScreen::load(QString *error)
{
    if (g_create)
        return true;
    // It lies beside this library (data/ beside the executable); loading it runs its provide().
    // A loaded library stays for the rest of the run.
    const QString folder = ProcessSymbols::folderOf(reinterpret_cast<const void *>(&VideoScreen::provide));
    QLibrary library(QDir(folder).filePath(QStringLiteral("video")));
    if (!library.load()) {
        if (error)
            *error = library.errorString();
        return false;
    }
    if (!g_create) {
        if (error)
            *error = QStringLiteral("%1 offers no player").arg(library.fileName());
        return false;
    }
    return true;
}

VideoScreen *VideoScreen::open(const QString &path, const QString &name, qint64 size, AlistApi *api,
                               const QovTheme &theme, QString *error)
{
    if (!load(error))
        return nullptr;
    return g_create(path, name, size, api, theme);
}
