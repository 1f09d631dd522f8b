/*
 * Creates the shell's taskbar list once per object and keeps it only after HrInit succeeds. Each
 * call maps the TaskbarState to a progress flag, then sets the state and then the value.
 */
#include "taskbar_progress.h"

#include <shobjidl.h>

namespace qov::win32 {

TaskbarProgress::~TaskbarProgress()
{
    if (m_list)
        m_list->Release();
}

bool TaskbarProgress::show(HWND window, TaskbarState state, unsigned long long done, unsigned long long total)
{
    if (!window || !IsWindow(window))
        return false;
    // m_tried makes a failed creation final: later calls return false without trying again.
    if (!m_tried) {
        m_tried = true;
        ITaskbarList3 *list = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                       reinterpret_cast<void **>(&list)))) {
            if (SUCCEEDED(list->HrInit()))
                m_list = list;
            else
                list->Release();
        }
    }
    if (!m_list)
        return false;
    // The initial flag covers a value outside the four listed states.
    TBPFLAG flag = TBPF_NOPROGRESS;
    switch (state) {
    case TaskbarState::None:
        flag = TBPF_NOPROGRESS;
        break;
    case TaskbarState::Normal:
        flag = TBPF_NORMAL;
        break;
    case TaskbarState::Paused:
        flag = TBPF_PAUSED;
        break;
    case TaskbarState::Error:
        flag = TBPF_ERROR;
        break;
    }
    if (FAILED(m_list->SetProgressState(window, flag)))
        return false;
    // A zero total leaves the bar's value as it was; only its state changes.
    if (state != TaskbarState::None && total > 0 && FAILED(m_list->SetProgressValue(window, done, total)))
        return false;
    return true;
}

} // namespace qov::win32
