// qov_start_drag_out on Windows: an OLE drag of the files.

#include "../drag_out_args.h"
#include "../exports.h"
#include "drag_out_win.h"

std::int32_t qov_start_drag_out(const char *json)
{
    if (!json)
        return qov::kInvalidArgument;
    std::vector<std::u16string> paths = qov::parseDragOutArgument(json);
    if (paths.empty())
        return qov::kInvalidArgument;
    return static_cast<std::int32_t>(qov::win32::startDragOut(std::move(paths)));
}
