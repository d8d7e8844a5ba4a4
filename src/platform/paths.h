// Paths as bytes: a backslash separates folders, nothing else is interpreted.
#pragma once

#include <string>
#include <string_view>

namespace ravelin::platform {

// The path as the operating system takes it: every backslash becomes the native separator (on
// Windows it is one already) and nothing else is touched.
std::string NativePath(std::string_view path);

// The folder part of a native path ("." when it has none, "/" for the root) and its last part.
std::string FolderOf(std::string_view native);
std::string_view NameOf(std::string_view native);

// True for the last part of a path that names a folder, not a file: "", "." or "..".
bool NamesAFolder(std::string_view name);

// True for a file name Windows keeps for a device: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to
// LPT9, in any case, alone or before a dot and any extension, spaces before the dot ignored.
bool IsReservedWindowsName(std::string_view name);

}  // namespace ravelin::platform
