#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AlistApi;
class HttpClient;
class QMediaPlayer;

/// One start of a video: its link from the server, a player that loads it within a time limit,
/// and when it does not, the reason in plain words (the link itself is asked when the player's
/// own text cannot tell a refusal from a missing file). It knows no widgets.
namespace VideoStart {

struct Request
{
    AlistApi *api;
    QString path;
    bool freshLink = false; ///< past the client's link cache (a restart)
    std::chrono::milliseconds limit;
    HttpClient *probe; ///< asks the link when the player failed
    /// A new player (its parent owns it) that the link is given to.
    std::function<QMediaPlayer *()> makePlayer;
    /// Lets a player go that failed to start (before the link is asked why).
    std::function<void(QMediaPlayer *)> letGo;
    /// The step under way, for the screen to show.
    std::function<void(const QString &)> stage;
    /// False once the start is of no use any more (a newer one began, the screen closed): it
    /// ends then without touching anything but what it made.
    std::function<bool()> wanted;
};

struct Outcome
{
    enum class Kind {
        Loaded, ///< `player` plays the video
        LinkRefused, ///< the server gave no link: `error` says why; a retry would not help
        Failed, ///< the player failed or ran out of time (it was let go): `error` says why
        Abandoned, ///< no longer wanted; `player` (when one was made) is to be let go
    };
    Kind kind = Kind::Abandoned;
    QMediaPlayer *player = nullptr;
    QString error;
};

QCoro::Task<Outcome> run(Request request);

} // namespace VideoStart
