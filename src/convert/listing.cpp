// The listing of a folder's histories and the paths of a run's files.
#include "common/errors.h"
#include "convert/engine.h"
#include "platform/directory_search.h"

namespace ravelin {

std::vector<std::string> ListHistories(std::string_view folder) {
  std::string pattern(folder);
  pattern.append(kHistoryPattern);
  return platform::FindMatching(pattern);
}

namespace {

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
  if (name.find('\\') != std::string_view::npos) {
    throw EInOutError(platform::InvalidNameFailure(), path);
  }
  return path;
}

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

FolderRunList::FolderRunList(std::string source_folder, std::string destination_folder,
                             std::vector<std::string> names)
    : source_folder_(std::move(source_folder)),
      destination_folder_(std::move(destination_folder)),
      names_(std::move(names)) {}

int FolderRunList::Count() const {
  return static_cast<int>(names_.size());
}

const std::string& FolderRunList::Name(int number) const {
  return names_.at(static_cast<std::size_t>(number));
}

std::string FolderRunList::SourcePath(int number) {
  return PathInFolder(source_folder_, Name(number));
}

std::string FolderRunList::OutputPath(int number) {
  // The history's path refused a name with a backslash; the output name is a part of it.
  return destination_folder_ + OutputName(Name(number));
}

}  // namespace ravelin
