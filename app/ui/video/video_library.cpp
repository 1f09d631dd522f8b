// The video player's library: it offers its screen to the application as it loads.

#include "ui/video/video_player_screen.h"

namespace {

VideoScreen *createPlayer(const QString &path, const QString &name, qint64 size, AlistApi *api, const QovTheme &theme)
{
    return new VideoPlayerScreen(path, name, size, api, theme);
}

[[maybe_unused]] const bool g_provided = (VideoScreen::provide(&createPlayer), true);

} // namespace
