// The names in the folders of output paths, read once a folder: whether an output has surely
// no file yet, told without a look at its name of its own.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ravelin {

class FolderNames {
 public:
  // Whether no entry of the folder of `path` (a folder, a backslash, a name) had a name like its
  // name, letter case aside, when the folder was first read. False where the folder could not
  // be read, so that each name there is looked at on its own.
  bool SurelyNew(std::string_view path);

 private:
  // Each folder's names, folded to one letter case; none for a folder that could not be read.
  std::map<std::string, std::optional<std::unordered_set<std::string>>, std::less<>> folders_;
};

}  // namespace ravelin
