// A run's observer that records what the run tells and can act at its moments, as a front end
// would; and the run of a whole folder through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "platform/directory_search.h"

namespace ravelin::test {

class RecordingObserver : public RunObserver {
 public:
  void Started(int number, std::uint64_t size) override {
    progress.push_back(std::to_string(number) + ":0/" + std::to_string(size));
  }
  void Progress(int number, std::uint64_t done, std::uint64_t total) override {
    progress.push_back(std::to_string(number) + ":" + std::to_string(done) + "/" +
                       std::to_string(total));
    if (on_progress) {
      on_progress(number, done);
    }
  }
  void Finished(int number, const OutputResult& result) override {
    finished = number + 1;
    changes.push_back(result.change);
    results.push_back(result);
    if (after_file) {
      after_file(number);
    }
  }
  bool Failed(int number, const Exception& failure) override {
    const auto* in_out = dynamic_cast<const EFileError*>(&failure);
    failures.push_back(std::to_string(number) + ":" + failure.Message() + ":" +
                       (in_out ? in_out->Path() : ""));
    finished = go_on ? std::max(finished, number + 1) : number;
    return go_on;
  }

  // The files counted as finished, as a front end counts them: failed ones among them when the
  // run goes on, none after a failure that ends it.
  int finished = 0;
  // What each finished file's conversion did to its output, in order.
  std::vector<OutputChange> changes;
  // The same with the counts of merges.
  std::vector<OutputResult> results;
  // "number:done/total" at the start of each file and between its blocks.
  std::vector<std::string> progress;
  // "number:text:path" of each failure offered.
  std::vector<std::string> failures;
  // Whether the run goes on after a failed file.
  bool go_on = false;
  // Runs once file `number` is finished, before the next is begun.
  std::function<void(int number)> after_file;
  // Runs between the blocks of a file.
  std::function<void(int number, std::uint64_t done)> on_progress;
};

// Names as a listing gives them. Windows gives them in the file system's order, NTFS's being
// this one; elsewhere (Wine on Linux) a test can only check them in that order.
inline std::vector<std::string> InListingOrder(std::vector<std::string> names) {
#ifdef _WIN32
  std::sort(names.begin(), names.end(), platform::ListingOrderLess);
#endif
  return names;
}

// `folder` with the backslash that separates it from a name.
inline std::string FolderOf(const std::string& folder) {
  return folder + "\\";
}

// Converts every history listed in `source` into `destination`; the text of the failure that
// ended the run, or "". By default an existing output is replaced whatever it holds, as the
// tests of replacing files (their faults, links, folders) replace stand-ins that are no QIP
// histories.
inline std::string ConvertFolder(const std::string& source, const std::string& destination,
                                 RecordingObserver& observer,
                                 const RunOptions& options = {.replace = true}) {
  FolderRunList list(FolderOf(source), FolderOf(destination), ListHistories(FolderOf(source)));
  try {
    RunConversion(list, observer, options);
    return "";
  } catch (const Exception& e) {
    return e.Message();
  }
}

}  // namespace ravelin::test
