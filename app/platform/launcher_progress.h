#pragma once

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <memory>

/// The queue's overall progress on the program's taskbar button (Windows: ITaskbarList3) or its
/// launcher icon (Linux: the Unity LauncherEntry signal that KDE's and GNOME's docks read).
class LauncherProgress final
{
    Q_DISABLE_COPY_MOVE(LauncherProgress)

public:
    enum class State { None, Normal, Paused, Error };

    explicit LauncherProgress(QWidget *window);
    ~LauncherProgress();

    /// `fraction` from 0 to 1; None takes the progress away. Passed on only when it changed
    /// (by a whole percent or in state).
    void show(State state, double fraction);

    /// What the launcher entry signal carries for a state.
    static QVariantMap launcherProperties(State state, double fraction);

private:
    struct Native;

    /// Notes `state` and its whole percent; false when that is what is shown already.
    bool changes(State state, double fraction);

    QPointer<QWidget> m_window;
    std::unique_ptr<Native> m_native;
    State m_state = State::None;
    int m_percent = -1;
};
