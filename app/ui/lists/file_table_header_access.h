#pragma once

class FileTableHeader;

/// Gives the file list's painted header to screen readers: the select-all box and each sort
/// head as a child that can be read (its state, the sort order) and pressed.
namespace FileTableHeaderAccess {

/// Installs the factory that makes the header's accessible interface (once per process).
void install();

} // namespace FileTableHeaderAccess
