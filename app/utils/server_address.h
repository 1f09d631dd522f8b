#pragma once

#include <QString>

#include <optional>

/// A server address given from outside the window (the command line, a second start of the
/// program): "http(s)://host[:port][/prefix]", with a host, without a user or password in it,
/// written without "/" at its end. None for anything else.
namespace ServerAddress {

std::optional<QString> fromArgument(const QString &argument);

} // namespace ServerAddress
