/*
 * Carries one start of a video through its steps. It fetches the preview link, then gives it to a
 * new player that MediaStart watches against the time limit. If that fails, it asks the link for
 * its HTTP status so that VideoTexts can word the reason. After every await it checks
 * request.wanted() and returns early when the start is no longer needed.
 */
#include "ui/video/video_start.h"

#include "models/errors.h"
#include "net/alist_api.h"
#include "net/link_probe.h"
#include "ui/video/media_start.h"
#include "ui/video/video_texts.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QMediaPlayer>
#include <QUrl>

namespace VideoStart {

namespace {

constexpr std::chrono::seconds kProbeLimit{10};

} // namespace

QCoro::Task<Outcome> run(Request request)
{
    request.stage(QCoreApplication::translate("VideoStart", "正在获取播放地址…"));
    QString link;
    std::optional<QString> linkFailure;
    try {
        link = co_await request.api->previewLink(request.path, request.freshLink);
    } catch (const std::exception &error) {
        linkFailure = QCoreApplication::translate("VideoStart", "获取播放地址失败：%1").arg(errorText(error));
    }
    // A failed link counts only if the start is still wanted; otherwise the empty Outcome means
    // Abandoned with no player.
    if (!request.wanted())
        co_return Outcome{};
    if (linkFailure)
        co_return Outcome{Outcome::Kind::LinkRefused, nullptr, *linkFailure};

    //: shown while the player opens the video's link
    request.stage(QCoreApplication::translate("VideoStart", "正在解析视频…"));
    const QUrl url(link);
    QMediaPlayer *player = request.makePlayer();
    auto *watch = new MediaStart(player, request.limit);
    player->setSource(url);
    // The watch can finish during setSource(); waiting for finished then would wait for a signal
    // already sent.
    if (!watch->isDone())
        co_await qCoro(watch, &MediaStart::finished);
    if (!request.wanted())
        co_return Outcome{Outcome::Kind::Abandoned, player, {}};
    const MediaStart::Outcome started = watch->outcome();
    if (started == MediaStart::Outcome::Loaded)
        co_return Outcome{Outcome::Kind::Loaded, player, {}};
    const QString componentText = watch->errorText();
    request.letGo(player);
    // Starts with the timeout text; a timeout returns it without probing the link.
    Outcome failed{Outcome::Kind::Failed, nullptr, VideoTexts::kTimeout()};
    if (started == MediaStart::Outcome::TimedOut)
        co_return failed;
    const std::optional<int> status = co_await probeLinkStatus(*request.probe, url, kProbeLimit);
    if (!request.wanted())
        co_return Outcome{Outcome::Kind::Abandoned, nullptr, {}};
    failed.error = VideoTexts::explainError(componentText, status);
    co_return failed;
}

} // namespace VideoStart
