/*
 * Shared logic: the launcher signal's properties and the change filter.
 */
#include "platform/launcher_progress.h"

#include <algorithm>

QVariantMap LauncherProgress::launcherProperties(State state, double fraction)
{
    return {{QStringLiteral("progress"), std::clamp(fraction, 0.0, 1.0)},
            {QStringLiteral("progress-visible"), state != State::None},
            {QStringLiteral("urgent"), state == State::Error}};
}

bool LauncherProgress::changes(State state, double fraction)
{
    // The fraction is clamped, then truncated: 0.997 gives 99. With the same state, None is never
    // resent whatever the percent.
    const int percent = int(std::clamp(fraction, 0.0, 1.0) * 100);
    if (state == m_state && (percent == m_percent || state == State::None))
        return false;
    m_state = state;
    m_percent = percent;
    return true;
}
