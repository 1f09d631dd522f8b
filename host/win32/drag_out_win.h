#pragma once

// Dragging local files out of the window with OLE: the data object offers them as a DROPFILES
// block; the drop source is the host's own (ole32 has no "CreateDropSource").

#include <windows.h>
#include <objidl.h>

#include <string>
#include <vector>

namespace qov::win32 {

/// The clipboard format registered as "Drop File", once per process.
CLIPFORMAT dropFileFormat();

/// A new data object over `paths` (reference count 1).
IDataObject *createFileDataObject(std::vector<std::u16string> paths);

/// A drop source that drops on button release and cancels on Escape (reference count 1).
IDropSource *createDropSource();

/// Runs the drag until it ends; the HRESULT of DoDragDrop, or E_FAIL when ole32 lacks it.
HRESULT startDragOut(std::vector<std::u16string> paths);

} // namespace qov::win32
