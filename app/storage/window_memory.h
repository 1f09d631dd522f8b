#pragma once

#include "storage/preference_store.h"

#include <QCoroTask>
#include <QSize>
#include <QStringList>

#include <memory>
#include <optional>

/// What the program remembers by itself: window size, last folder, view mode, recent folders.
/// Reads give their defaults until WindowMemoryStore::init() has run.
class WindowMemory final
{
public:
    WindowMemory() = delete;

    /// The remembered size when it is valid JSON {"w","h"} of at least 600 × 400.
    static std::optional<QSize> windowSize();
    static QString lastPath();
    static std::optional<QString> viewMode();
    static QStringList recentPaths();
    /// The last folders `account` moved or copied into, newest first.
    static QStringList recentTargets(const QString &account);
    /// The key of an account's own memories: its server address and user name.
    static QString accountKey(const QString &baseUrl, const QString &username);
};

/// The writing side of WindowMemory; holds the process-wide reference to the preference store.
class WindowMemoryStore final
{
public:
    static constexpr int kMaxRecentPaths = 8;
    static constexpr int kMaxRecentTargets = 5;

    WindowMemoryStore() = delete;

    static QCoro::Task<> init(std::shared_ptr<PreferenceStore> prefs);
    /// Forgets the store again (the reads return their defaults).
    static void detach();

    static QCoro::Task<> savePath(QString path);
    static QCoro::Task<> saveViewMode(QString mode);
    /// `path` becomes the newest of `account`'s recent targets.
    static void saveTarget(const QString &account, const QString &path);

    static PreferenceStore *store();
};
