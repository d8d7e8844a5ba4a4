/*
 * Answers whether a path's name is surely absent from its folder, listing the folder at the first
 * question about it and answering later ones from the case-folded names kept.
 */
#include "convert/folder_names.h"

#include "convert/own_files.h"
#include "platform/directory_search.h"

namespace ravelin {

bool FolderNames::SurelyNew(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string_view::npos) {
    return false;
  }
  const std::string_view folder = path.substr(0, separator + 1);
  auto found = folders_.find(folder);
  if (found == folders_.end()) {
    const std::string pattern = std::string(folder) + "*";
    std::optional<std::unordered_set<std::string>> names;
    const std::vector<std::string> listed = platform::FindMatching(pattern);
    // An empty listing can also mean a failed search: then no set is stored, and every path in
    // that folder gets false, "not known to be new".
    if (!listed.empty() || !platform::FolderSearchFailure(pattern)) {
      names.emplace();
      for (const std::string& name : listed) {
        names->insert(FoldedCase(name));
      }
    }
    found = folders_.emplace(std::string(folder), std::move(names)).first;
  }
  return found->second && !found->second->contains(FoldedCase(path.substr(separator + 1)));
}

}  // namespace ravelin
