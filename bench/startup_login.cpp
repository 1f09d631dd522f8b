// Prepares a start with a saved login for bench/startup: saves the login through the client's own
// store and marks the introduction as seen, in the HOME and XDG folders of the environment.
//   qov_startup_login URL USER PASSWORD

#include "models/server_config.h"
#include "storage/config_store.h"
#include "storage/preference_store.h"
#include "ui/pages/onboarding_page.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

namespace {

QCoro::Task<int> saveLogin(ServerConfig config)
{
    try {
        co_await ConfigStore().save(config);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qov_startup_login: %s\n", error.what());
        co_return 1;
    }
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: qov_startup_login URL USER PASSWORD\n");
        return 2;
    }
    ServerConfig config;
    config.baseUrl = QString::fromLocal8Bit(argv[1]);
    config.username = QString::fromLocal8Bit(argv[2]);
    config.password = QString::fromLocal8Bit(argv[3]);
    const int code = QCoro::waitFor(saveLogin(config));
    PreferenceStore prefs;
    prefs.setBoolean(OnboardingPage::kDoneKey(), true);
    prefs.sync();
    return code;
}
