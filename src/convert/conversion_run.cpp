#include "convert/conversion_run.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "convert/rules.h"
#include "platform/directory_search.h"
#include "platform/files.h"
#include "platform/stop_signals.h"
#include "textio/errors.h"
#include "textio/log_file.h"

namespace ravelin {
namespace {

// Outputs that replace files wait in a batch, so that many of them cost one flush to disk.
constexpr std::size_t kBatchSize = 64;

void StopIfAsked() {
  if (int signal = platform::StopSignal()) {
    throw EStopRequested(signal);
  }
}

// One conversion run over the listed files: its blocks, the outputs waiting for their flush
// and what it has written.
class Run {
 public:
  explicit Run(ConversionControls& controls) : controls_(controls) {}
  ~Run() { DropPending(); }

  // Converts file `number` of the list; its output waits among the pending ones.
  void ConvertFile(int number);
  // Puts the waiting outputs in place when it is time: a new file with nothing before it at
  // once, the others when the batch is full.
  void CommitWhenDue();
  // Puts every waiting output in place. When one fails and the run does not go on, the counters
  // go back to it and it and the outputs after it are dropped, their old files untouched.
  void CommitPending();

 private:
  // Where a waiting output came from, beside it in `pending_`.
  struct Source {
    int number;
    std::string path;
  };

  void RefuseOwnFiles(const TLogFile& output);
  bool IsListedHistory(const platform::FileIdentity& identity);
  void DropPending();

  ConversionControls& controls_;
  TextBuffers buffers_;
  std::vector<platform::Replacement> pending_;
  std::vector<Source> pending_sources_;
  // Every output of this run, in place or waiting; new files by their paths until needed.
  std::vector<platform::FileIdentity> written_;
  std::vector<std::string> written_paths_;
  std::optional<std::vector<platform::FileIdentity>> listed_;  // the histories, when needed
};

bool Run::IsListedHistory(const platform::FileIdentity& identity) {
  if (!listed_) {
    listed_.emplace();
    const std::string folder = controls_.SourceFolder();
    for (int i = 0, count = controls_.FileCount(); i < count; ++i) {
      if (auto id = platform::IdentityOf(folder + controls_.FileAt(i))) {
        listed_->push_back(*id);
      }
    }
  }
  return std::find(listed_->begin(), listed_->end(), identity) != listed_->end();
}

// A run never replaces a history it has listed (the same folder for both, and an output name
// that is another history's name), nor a file it wrote itself (two histories whose outputs
// meet in one name, as on a folder that ignores case): either would lose data for good.
void Run::RefuseOwnFiles(const TLogFile& output) {
  const std::optional<platform::FileIdentity>& existing = output.Replaces();
  if (!existing) {
    return;
  }
  for (const std::string& path : written_paths_) {
    if (auto identity = platform::IdentityOf(path)) {
      written_.push_back(*identity);
    }
  }
  written_paths_.clear();
  bool refused = std::find(written_.begin(), written_.end(), *existing) != written_.end();
  for (const platform::Replacement& waiting : pending_) {
    refused = refused || waiting.existing == existing;
  }
  refused = refused || IsListedHistory(*existing);
  if (refused) {
    throw EInOutError(platform::AccessDeniedFailure(), output.Path());
  }
}

void Run::ConvertFile(int number) {
  const std::string name = controls_.FileAt(number);
  const std::string source_folder = controls_.SourceFolder();
  TLogFile source(source_folder + RefuseSeparators(name, source_folder), buffers_);
  source.OpenToRead();
  const std::uint64_t size = source.SizeWhenOpened();
  controls_.FileProgress(number, 0, size);

  // The output is begun once the history is open, so that a history's failures come first. Its
  // name holds no backslash: the history's path was refused for one.
  TLogFile output(controls_.DestinationFolder() + OutputName(name), buffers_);
  output.OpenToWrite();
  RefuseOwnFiles(output);

  LineConverter converter;
  std::string_view line;
  std::uint64_t reported = 0;
  while (source.NextLine(line)) {
    converter.Take(line, output);
    if (source.BytesRead() != reported) {  // a new block: a moment for the front end
      reported = source.BytesRead();
      StopIfAsked();
      controls_.FileProgress(number, reported, size);
    }
  }
  source.CloseLog();

  platform::Replacement finished = output.FinishWriting();
  if (!finished.replacing) {
    written_paths_.push_back(output.Path());  // its identity is looked up when needed
  } else if (auto identity = platform::IdentityOfOutput(finished)) {
    written_.push_back(*identity);
  }
  if (platform::NeedsFlush(finished)) {
    platform::StartWriteback(finished);
  }
  pending_.push_back(std::move(finished));
  pending_sources_.push_back({number, output.Path()});
}

void Run::CommitWhenDue() {
  // A new file needs no flush: with nothing waiting before it, it goes in place at once.
  if ((pending_.size() == 1 && !platform::NeedsFlush(pending_.back())) ||
      pending_.size() >= kBatchSize) {
    CommitPending();
  }
}

void Run::CommitPending() {
  while (!pending_.empty()) {
    std::size_t committed = 0;
    auto failure = platform::CommitReplacements(pending_, committed);
    if (!failure) {
      break;
    }
    const Source failed = pending_sources_[committed];
    EInOutError error(*failure, failed.path);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(committed) + 1);
    pending_sources_.erase(pending_sources_.begin(),
                           pending_sources_.begin() + static_cast<std::ptrdiff_t>(committed) + 1);
    if (!controls_.GoOnAfterFailure(failed.number, error)) {
      DropPending();
      controls_.SetConvertedCount(failed.number);
      controls_.SetProgressPosition(failed.number);
      throw error;
    }
  }
  pending_.clear();
  pending_sources_.clear();
}

void Run::DropPending() {
  for (platform::Replacement& r : pending_) {
    platform::AbortReplacement(r);
  }
  pending_.clear();
  pending_sources_.clear();
}

void ShowFinished(ConversionControls& controls, int finished) {
  controls.SetConvertedCount(finished);
  controls.SetProgressPosition(finished);
  controls.ProcessPendingEvents();
}

}  // namespace

const std::string& RefuseSeparators(const std::string& name, const std::string& folder) {
  if (name.find('\\') != std::string::npos) {
    throw EInOutError(platform::InvalidNameFailure(), folder + name);
  }
  return name;
}

std::string NormalizeFolder(std::string folder) {
  if (folder.empty() || folder.back() != '\\') {
    folder.push_back('\\');
  }
  return folder;
}

std::string OutputName(const std::string& history_name) {
  return history_name.size() > kHistoryPrefix.size() ? history_name.substr(kHistoryPrefix.size())
                                                     : std::string();
}

void Listing(ConversionControls& controls) {
  controls.ClearFileList();
  // A field that already ends with a backslash is left alone, not rewritten.
  if (std::string source = controls.SourceFolder(); NormalizeFolder(source) != source) {
    controls.SetSourceFolder(NormalizeFolder(source));
  }
  if (std::string destination = controls.DestinationFolder();
      NormalizeFolder(destination) != destination) {
    controls.SetDestinationFolder(NormalizeFolder(destination));
  }
  for (const std::string& name :
       platform::FindMatching(controls.SourceFolder() + std::string(kHistoryPattern))) {
    controls.AppendFile(name);
  }
  controls.SetFoundCount(controls.FileCount());
}

void ConversionRun(ConversionControls& controls) {
  Listing(controls);
  controls.SetConvertedCount(0);
  const int count = controls.FileCount();
  controls.SetProgressMaximum(count);
  controls.SetProgressPosition(0);  // a second run must not show a full bar during its first file
  Run run(controls);
  for (int number = 0; number < count; ++number) {
    // Whatever ends this file's work, the outputs waiting before it go in place first; a
    // failure there is the earlier one and is raised instead.
    try {
      StopIfAsked();
      run.ConvertFile(number);
    } catch (const EStopRequested&) {
      run.CommitPending();
      throw;
    } catch (const Exception& failure) {
      run.CommitPending();
      if (!controls.GoOnAfterFailure(number, failure)) {
        throw;
      }
    } catch (...) {
      run.CommitPending();
      throw;
    }
    run.CommitWhenDue();
    ShowFinished(controls, number + 1);
  }
  run.CommitPending();
  ShowFinished(controls, count);
}

}  // namespace ravelin
