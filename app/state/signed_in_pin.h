#pragma once

#include <QString>

#include <functional>

class AppState;

/// The pin of the server `state` is signed in to, asked for when a certificate error is met
/// (empty once signed out or when `state` is gone): for the pictures' own network managers.
std::function<QString()> signedInPin(AppState *state);
