// The listing of a folder's histories and the paths of a run's files.
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/errors.h"
#include "convert/engine.h"
#include "platform/directory_search.h"

namespace ravelin {

// The pattern goes straight after `folder`, with no separator put in between.
std::vector<std::string> ListHistories(std::string_view folder) {
  std::string pattern(folder);
  pattern.append(kHistoryPattern);
  return platform::FindMatching(pattern);
}

namespace {

// No failure gives no problem. `missing` is tested before `not_folder`, and the reason text is
// carried only for kOther.
std::optional<FolderProblem> ProblemOf(const std::optional<platform::SearchFailure>& failure) {
  if (!failure) {
    return std::nullopt;
  }
  if (failure->missing) {
    return FolderProblem{FolderProblem::Kind::kMissing, {}};
  }
  if (failure->not_folder) {
    return FolderProblem{FolderProblem::Kind::kNotFolder, {}};
  }
  return FolderProblem{FolderProblem::Kind::kOther, failure->reason};
}

}  // namespace

std::optional<FolderProblem> SourceFolderProblem(std::string_view folder) {
  return ProblemOf(platform::FolderSearchFailure(std::string(folder).append(kHistoryPattern)));
}

std::optional<FolderProblem> DestinationFolderProblem(std::string_view folder) {
  return ProblemOf(platform::FolderKindFailure(std::string(folder).append(kHistoryPattern)));
}

// Cuts by length alone, without comparing the prefix itself; a name no longer than the prefix
// gives an empty string.
std::string OutputName(std::string_view history_name) {
  return history_name.size() > kHistoryPrefix.size()
             ? std::string(history_name.substr(kHistoryPrefix.size()))
             : std::string();
}

std::string FolderForNames(std::string_view given) {
  std::string folder(given);
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
    return folder;
  }
#ifdef _WIN32
  // The separator already used in the path is repeated: "C:/logs" becomes "C:/logs/", while
  // "logs", having none, becomes "logs\".
  const std::size_t last = folder.find_last_of("/\\");
  folder.push_back(last != std::string::npos ? folder[last] : '\\');
#else
  folder.push_back('/');
#endif
  return folder;
}

std::string PathInFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path.append(name);
  // The path is put together before this test so that the error can carry it whole.
  if (name.find('\\') != std::string_view::npos) {
    throw EInOutError(platform::InvalidNameFailure(), path);
  }
  return path;
}

// A number whose path raises is skipped, so the result can be shorter than Count() and a position
// in it need not be the run's number.
std::vector<std::string> RunList::AllSourcePaths() {
  std::vector<std::string> paths;
  for (int number = 0, count = Count(); number < count; ++number) {
    try {
      paths.push_back(SourcePath(number));
    } catch (const Exception&) {
      // never read, so never at risk
    }
  }
  return paths;
}

// One source folder: every name belongs to copy 0 and shares no output. copies_ and shares_ take
// their size from names_, so names_ has to be declared ahead of them in the class.
FolderRunList::FolderRunList(std::string source_folder, std::string destination_folder,
                             std::vector<std::string> names)
    : source_folders_{std::move(source_folder)},
      destination_folder_(std::move(destination_folder)),
      names_(std::move(names)),
      copies_(names_.size(), 0),
      shares_(names_.size(), false) {}

FolderRunList::FolderRunList(std::vector<std::string> source_folders,
                             std::string destination_folder)
    : source_folders_(std::move(source_folders)),
      destination_folder_(std::move(destination_folder)) {}

// Groups the copies' histories by output name, then lays the groups out one after another, in the
// order first met. If copy 0 holds outputs a and b, and copy 1 holds b and c, the list is a, b, b,
// c, with copies 0, 0, 1, 1 and only the third entry sharing its output.
FolderRunList FolderRunList::OfCopies(std::vector<std::string> copy_folders,
                                      std::string destination_folder) {
  struct Entry {
    int copy;
    std::string name;
  };
  // The histories of each output name that merge into it; a second history of one name in one
  // copy, with those after it, goes into a group of its own that shares nothing.
  std::vector<std::vector<Entry>> groups;
  std::unordered_map<std::string, std::size_t> group_of;  // by output name
  for (std::size_t copy = 0; copy < copy_folders.size(); ++copy) {
    std::unordered_set<std::string> seen;  // output names of this copy
    for (std::string& name : ListHistories(copy_folders[copy])) {
      // Taken before `name` is moved into the entry below.
      const std::string output = OutputName(name);
      const bool first_in_copy = seen.insert(output).second;
      const auto found = group_of.find(output);
      Entry entry{static_cast<int>(copy), std::move(name)};
      if (first_in_copy && found != group_of.end()) {
        groups[found->second].push_back(std::move(entry));
        continue;
      }
      // Only a copy's first history of a name registers its group, so later copies join that group
      // and not one made for a repeat.
      if (first_in_copy) {
        group_of.emplace(output, groups.size());
      }
      groups.push_back({std::move(entry)});
    }
  }
  // The folders are moved only now, the loop above having read them; each entry's `copy` stays a
  // valid index into source_folders_.
  FolderRunList list(std::move(copy_folders), std::move(destination_folder));
  for (std::vector<Entry>& group : groups) {
    for (std::size_t i = 0; i < group.size(); ++i) {
      list.names_.push_back(std::move(group[i].name));
      list.copies_.push_back(group[i].copy);
      // Members of a group get consecutive numbers, which is what lets a flag about the previous
      // entry alone describe the whole group.
      list.shares_.push_back(i > 0);
    }
  }
  return list;
}

int FolderRunList::Count() const {
  return static_cast<int>(names_.size());
}

const std::string& FolderRunList::Name(int number) const {
  // at() raises std::out_of_range for a bad number, a negative one included, since the cast makes
  // it huge.
  return names_.at(static_cast<std::size_t>(number));
}

int FolderRunList::CopyOf(int number) const {
  return copies_.at(static_cast<std::size_t>(number));
}

// Two steps: the number gives the copy, and the copy gives the folder.
const std::string& FolderRunList::SourceFolder(int number) const {
  return source_folders_.at(static_cast<std::size_t>(CopyOf(number)));
}

bool FolderRunList::SharesOutputWithPrevious(int number) const {
  return shares_.at(static_cast<std::size_t>(number));
}

std::string FolderRunList::SourcePath(int number) {
  return PathInFolder(SourceFolder(number), Name(number));
}

// Members of one group get the same path here. The folder is joined as it stands, so it must bring
// its own trailing separator.
std::string FolderRunList::OutputPath(int number) {
  // The history's path refused a name with a backslash; the output name is a part of it.
  return destination_folder_ + OutputName(Name(number));
}

}  // namespace ravelin
