/*
 * Reads the file names of a WM_DROPFILES drop as UTF-16. The count comes from the 0xFFFFFFFF query
 * and each length from a query without a buffer.
 */
#include "hdrop_reader.h"

#include <shellapi.h>

namespace qov::win32 {

std::vector<std::u16string> readDroppedFiles(HDROP drop)
{
    std::vector<std::u16string> names;
    if (!drop)
        return names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0)
            continue;
        // Makes room for the terminator that DragQueryFileW writes. `read` leaves it out.
        std::wstring buffer(length + 1, L'\0');
        const UINT read = DragQueryFileW(drop, i, buffer.data(), length + 1);
        if (read == 0)
            continue;
        names.emplace_back(reinterpret_cast<const char16_t *>(buffer.data()), read);
    }
    DragFinish(drop);
    return names;
}

} // namespace qov::win32
