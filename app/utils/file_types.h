#pragma once

#include <QString>

// How a file is opened is decided by the extension of its name: the piece after the last dot,
// lower-cased (a name without a dot is its own extension).

bool isImageFile(const QString &name);
bool isVideoFile(const QString &name);
bool isAudioFile(const QString &name);
/// Also true for a name without any dot (README, Makefile).
bool isTextFile(const QString &name);
