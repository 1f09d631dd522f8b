#pragma once

// The progress on a window's taskbar button (ITaskbarList3), without Qt.

#include <windows.h>

struct ITaskbarList3;

namespace qov::win32 {

enum class TaskbarState { None, Normal, Paused, Error };

/// One window's taskbar button: its progress bar and whether it is paused or in error. The
/// taskbar's object is made at the first call (COM must be set up on the calling thread).
class TaskbarProgress
{
public:
    TaskbarProgress() = default;
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress &) = delete;
    TaskbarProgress &operator=(const TaskbarProgress &) = delete;

    /// Shows `done` of `total` in `state` (None takes the bar away); false when there is no
    /// window or no taskbar to show it on.
    bool show(HWND window, TaskbarState state, unsigned long long done, unsigned long long total);

private:
    ITaskbarList3 *m_list = nullptr;
    bool m_tried = false;
};

} // namespace qov::win32
