// Directory search by wildcard pattern, as the conversion lists its history files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::platform {

// True when `name` matches `pattern` as a whole. Only '*' (any run, none included) and '?' (any
// one byte) are wildcards; every other byte, brackets included, stands for itself, ASCII letters
// regardless of case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The order in which NTFS lists a folder: by ASCII upper-cased bytes, ties by the raw bytes.
bool ListingOrderLess(std::string_view a, std::string_view b);

// The names of the entries of a folder that match the name part of `pattern` (the part after
// its last separator, a backslash or a slash). Every kind of entry counts: hidden, read-only,
// folders. A folder that is missing or cannot be read gives no names. On POSIX the names are
// matched by WildcardMatch and come in listing order; on Windows the system matches them, and
// they come in NTFS's order on every file system (win32/listing_order.h), as WTF-8.
std::vector<std::string> FindMatching(std::string_view pattern);

// Why FindMatching finds nothing because the folder of `pattern` cannot be searched: it is
// missing (`missing`), or not a folder, or may not be read (`reason`, the system's text, without
// a full stop). Nothing when the folder can be searched.
struct SearchFailure {
  bool missing;
  std::string reason;
  bool not_folder = false;  // it is there, and it is a file
};
std::optional<SearchFailure> FolderSearchFailure(std::string_view pattern);

// Why files cannot be put into the folder of `pattern` because of what it is: missing, or not a
// folder, or the system's reason as above. Nothing when it is a folder, whatever it lets be read:
// a folder that may be written but not read takes outputs.
std::optional<SearchFailure> FolderKindFailure(std::string_view pattern);

}  // namespace ravelin::platform
