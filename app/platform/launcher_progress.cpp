#include "platform/launcher_progress.h"

#include <algorithm>

QVariantMap LauncherProgress::launcherProperties(State state, double fraction)
{
    return {{QStringLiteral("progress"), std::clamp(fraction, 0.0, 1.0)},
            {QStringLiteral("progress-visible"), state != State::None},
            {QStringLiteral("urgent"), state == State::Error}};
}
