#pragma once

#include <QObject>

/// Turns the main window into a borderless window over its whole monitor and back.
/// Process-wide; `active` is observable.
class WindowFullscreen final : public QObject
{
    Q_OBJECT

public:
    static WindowFullscreen &instance();

    bool active() const { return m_active; }
    /// True when the window is fullscreen afterwards; a second call keeps the first saved state.
    bool enter();
    /// True when the window is back to normal afterwards; restores what enter() saved.
    bool exit();

signals:
    void activeChanged(bool active);

private:
    WindowFullscreen() = default;
    void setActive(bool active);

    bool m_active = false;
};
