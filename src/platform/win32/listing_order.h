// The order in which NTFS keeps, and so lists, the names of a folder.
#pragma once

#include <string_view>

namespace ravelin::platform {

// NTFS's order: the UTF-16 units of the names compared after each is upper-cased by the
// system's table (the table a volume keeps is the system's), ties (names that only differ in
// case, which a case-sensitive folder may hold) by the units themselves.
bool NtfsOrderLess(std::wstring_view a, std::wstring_view b);

}  // namespace ravelin::platform
