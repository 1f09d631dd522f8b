#pragma once

#include "state/app_state.h"
#include "storage/preference_store.h"
#include "storage/window_memory.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace qovtest {

/// A computer user's home for the tests of one class: preferences, saved logins and local files
/// in a temporary folder, a fresh preference file for every test function and data row.
class SessionHome
{
public:
    /// Call from init(): the preference store of this test, and the window memory on it.
    void begin()
    {
        qputenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toUtf8());
        prefs = std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("prefs-%1.ini").arg(testName())));
        QCoro::waitFor(WindowMemoryStore::init(prefs));
    }
    /// Call from cleanup().
    void end() { WindowMemoryStore::detach(); }

    /// A session signed in as `user` (password: "admin123" for admin, else user + "123").
    std::unique_ptr<AppState> signIn(const QString &url, const QString &user)
    {
        auto state =
            std::make_unique<AppState>(ConfigStore(dir.filePath(QStringLiteral("cfg-%1.json").arg(testName()))), prefs);
        const QString password = user == u"admin" ? QStringLiteral("admin123") : user + QStringLiteral("123");
        QCoro::waitFor(state->login(ServerConfig{url, user, password}));
        return state;
    }

    static QString testName()
    {
        return QStringLiteral("%1-%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                           QString::fromLatin1(QTest::currentDataTag()));
    }

    QTemporaryDir dir;
    std::shared_ptr<PreferenceStore> prefs;
};

/// Writes `bytes` to a local file, making its folder.
inline void writeFileAt(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

/// A local file's bytes (none when it cannot be read).
inline QByteArray readFileAt(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace qovtest
