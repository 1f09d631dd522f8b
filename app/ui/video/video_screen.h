#pragma once

#include "ui/theme/qov_theme.h"

#include <QString>
#include <QWidget>

class AlistApi;

/// A video player as the rest of the application sees it. The player lives in a library of its
/// own, loaded when the first video opens: Qt Multimedia and the system's media libraries come
/// with it, so a start that shows no video does not wait for them.
class VideoScreen : public QWidget
{
    Q_OBJECT

public:
    /// `api` may be absent (nobody logged in); it must outlive the screen.
    using Create = VideoScreen *(*)(const QString &path, const QString &name, qint64 size, AlistApi *api,
                                    const QovTheme &theme);

    /// Called by the player's library as it loads.
    static void provide(Create create);
    /// Loads the player's library (once); false, with the reason in `error`, when it cannot be
    /// loaded or offers no player.
    static bool load(QString *error);
    /// A player for `path`, loading the library the first time; nullptr, with the reason in
    /// `error`, when the library cannot be loaded.
    static VideoScreen *open(const QString &path, const QString &name, qint64 size, AlistApi *api,
                             const QovTheme &theme, QString *error);

    /// The session's client is about to go: the player lets go of it and says so.
    virtual void releaseApi() = 0;

signals:
    /// The user closed the player.
    void closed();

protected:
    using QWidget::QWidget;
};
