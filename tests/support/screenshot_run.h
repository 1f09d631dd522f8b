#pragma once

#include "screen_fixture.h"
#include "storage/window_memory.h"
#include "ui/theme/app_language.h"
#include "ui/theme/ui_font.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace qovtest {

/// What every screenshot program starts with: drawn offscreen in the program's own font, the
/// pictures going to the folder named by the first argument, and a temporary home that the
/// user's data and settings folders (APPDATA, XDG_CONFIG_HOME) point into.
class ScreenshotRun
{
public:
    ScreenshotRun(int &argc, char **argv)
        : m_app(offscreen(argc), argv)
        , m_folder(screenshotFolder(argc, argv))
    {
        UiFont::apply();
        // QOV_SHOT_LANGUAGE=en draws the screens in English (the translation from QOV_TRANSLATIONS).
        if (qgetenv("QOV_SHOT_LANGUAGE") == "en" && !AppLanguage::apply(UiLanguage::English)) {
            std::fprintf(stderr, "screenshots: no English translation in %s\n", qPrintable(AppLanguage::folder()));
            ++screenFaults();
        }
        qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    }

    const QString &folder() const { return m_folder; }
    /// A file of the temporary home.
    QString file(const QString &name) const { return home.filePath(name); }

    /// A state signed in to `server` (its login kept in `configName` of the home), with the
    /// window memory read from `prefs`, once the first listing is there.
    std::unique_ptr<AppState> signIn(const AlistTestServer &server, const QString &configName,
                                     std::shared_ptr<PreferenceStore> prefs,
                                     const QString &user = QStringLiteral("admin"),
                                     const QString &password = QStringLiteral("admin123")) const
    {
        QCoro::waitFor(WindowMemoryStore::init(prefs));
        auto state = std::make_unique<AppState>(ConfigStore(file(configName)), std::move(prefs));
        const ServerConfig login{server.url(), user, password};
        QCoro::waitFor(state->login(login));
        waitOrFault([&state] { return !state->loading(); }, 5000);
        return state;
    }

    QTemporaryDir home;

private:
    static int &offscreen(int &argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication m_app;
    QString m_folder;
};

} // namespace qovtest
