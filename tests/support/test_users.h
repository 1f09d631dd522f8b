#pragma once

#include "alist_test_server.h"

namespace qovtest {

/// A user of the test server with the profile's default permissions.
inline UserSpec makeUser(const QString &name, const QString &password, const QString &basePath = QStringLiteral("/"),
                         bool admin = false)
{
    UserSpec user;
    user.name = name;
    user.password = password;
    user.basePath = basePath;
    user.admin = admin;
    return user;
}

} // namespace qovtest
