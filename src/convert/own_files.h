// The files a run must never replace: the histories of its list, and the outputs it wrote.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/files.h"

namespace ravelin {

struct FileIdentityHash {
  std::size_t operator()(const platform::FileIdentity& id) const noexcept {
    return std::hash<std::uint64_t>()(id.file * 0x9e3779b97f4a7c15ull ^ id.device);
  }
};

class OwnFiles {
 public:
  // Whether `identity` is a history of the run's list (where its path leads, through a link
  // too). The histories' identities are looked up once, the first time they are needed.
  bool IsListedHistory(const platform::FileIdentity& identity,
                       const std::function<std::vector<std::string>()>& listed_paths);

  // An output of the run at `path`, with the identity its file has in place (none for a file a
  // dry run would make anew); `ignores_case` when its folder takes names that differ only in
  // case for one.
  void AddWritten(const std::string& path, const std::optional<platform::FileIdentity>& identity,
                  bool ignores_case);

  // Whether an output added without an identity has exactly the name `path`.
  bool IsWrittenAt(const std::string& path) const { return without_identity_.contains(path); }

  // Whether `identity` is an output this run wrote and `path` of it still names that file (a
  // file another program put there since may have been given the number of one it replaced).
  bool IsWritten(const platform::FileIdentity& identity) const;

  // Whether an output of the run in a folder that ignores case has a name that differs from
  // `path` only in letter case.
  bool IsWrittenUnderAnySpelling(const std::string& path) const;

 private:
  std::optional<std::unordered_set<platform::FileIdentity, FileIdentityHash>> listed_;
  std::unordered_map<platform::FileIdentity, std::string, FileIdentityHash> written_;
  std::unordered_set<std::string> written_folded_;    // paths with their letters in one case
  std::unordered_set<std::string> without_identity_;  // paths
};

// `text` with the letters of Latin (ASCII and Latin-1), Greek and Cyrillic in lower case, in
// UTF-8; other bytes as they are. As a folder that ignores case compares names.
std::string FoldedCase(std::string_view text);

}  // namespace ravelin
