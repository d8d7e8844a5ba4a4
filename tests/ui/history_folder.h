// Folders of sample histories for the window tests, named as DiChat names them.
#pragma once

#include <initializer_list>
#include <string>

#include "support/histories.h"
#include "support/temp_dir.h"

namespace ravelin::test {

inline constexpr char kHistoryPrefix[] = "D[i]Chat_hist_";

// Writes D[i]Chat_hist_<suffix> into `folder` for every suffix: History(suffix), a message from
// a contact named like the file, or else `bytes` when given.
inline void AddHistories(const TempDir& folder, std::initializer_list<std::string> suffixes,
                         const char* bytes = nullptr) {
  for (const std::string& suffix : suffixes) {
    WriteBytes(folder / (kHistoryPrefix + suffix), bytes != nullptr ? bytes : History(suffix));
  }
}

}  // namespace ravelin::test
