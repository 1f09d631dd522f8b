/*
 * Builds a callback that looks up the signed-in server's certificate pin afresh on each call.
 */
#include "state/signed_in_pin.h"

#include "state/app_state.h"

#include <QPointer>

std::function<QString()> signedInPin(AppState *state)
{
    return [state = QPointer<AppState>(state)] {
        return state && state->config() ? state->config()->certificateSha256 : QString();
    };
}
