// The conversion as a library, with no window: list the histories of a folder, convert one
// history into one output, and run over a list of them. The command line, both windows and the
// tests are built on these three.
//
// Paths are bytes, as the system names files (on Windows WTF-8, platform/text_encoding.h); a
// backslash separates folders everywhere, a slash too on Windows. Every failure of a file is an
// EInOutError naming the path it failed on; a request from the system to stop (a signal) is
// StopRequested, which is no failure (common/errors.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

class Exception;

// The name every DiChat history file begins with; brackets are literal.
inline constexpr std::string_view kHistoryPrefix = "D[i]Chat_hist_";
inline constexpr std::string_view kHistoryPattern = "D[i]Chat_hist_*.txt";

// ---- Listing ---------------------------------------------------------------------------

// The names of the history files in `folder` (a folder path ending with its separator),
// matched regardless of case, in the order NTFS lists a folder. Every kind of entry counts,
// hidden files and folders named like histories too. A folder that is missing or cannot be
// read gives no names.
std::vector<std::string> ListHistories(std::string_view folder);

// Why a folder cannot serve a run: it is missing, it is a file, or the system's reason (its
// text, without a full stop) why it cannot be searched or take files.
struct FolderProblem {
  enum class Kind { kMissing, kNotFolder, kOther };
  Kind kind;
  std::string reason;
};
// Nothing when the source folder `folder` (ending with its separator) can be searched for
// histories, as ListHistories searches it.
std::optional<FolderProblem> SourceFolderProblem(std::string_view folder);
// Nothing when `folder` is a folder that outputs can be put into, whatever it lets be read.
std::optional<FolderProblem> DestinationFolderProblem(std::string_view folder);

// The name a history file is converted into: its name without the first 14 characters, the
// rest in its letter case ("D[i]Chat_hist_Bob.txt" gives "Bob.txt").
std::string OutputName(std::string_view history_name);

// The folder `given` as a user gave it, ending with the separator that names are joined to: as
// given when it ends with a backslash or a slash; otherwise followed by a slash, or on Windows by
// the separator it uses last (a backslash when it has none). An empty folder gives the separator
// alone, the root. The one rule of every front end, for the paths it opens and those it shows.
std::string FolderForNames(std::string_view given);

// `folder` followed directly by `name`. A name holding a backslash (possible on Linux) would
// lead the path elsewhere: it raises EInOutError "Invalid filename" for that path instead.
std::string PathInFolder(std::string_view folder, std::string_view name);

// ---- One history -----------------------------------------------------------------------

// What a conversion did to the file of its output name (in a dry run: would do).
enum class OutputChange {
  kNew,        // there was none
  kReplaced,   // there was one, with other contents
  kUnchanged,  // there was one with exactly the bytes to write: it is left as it was
  kMerged,     // there was a QIP history: it now holds its own messages and the history's
};

// What a conversion did, with the counts of a merge: the history's messages that were added to
// the existing file, and those it held already (a message equal to one of it byte for byte).
// A replacement that RunOptions::replace let through in a dry run tells what it would lose:
// `dropped` messages of the existing file that the history lacks (as a merge tells them apart:
// marker line, header and the lines up to the next marker; each message of the file stands for
// one of the history; lines before the first message that the history lacks count as one), or
// the whole file when it is no QIP history (`not_qip`).
struct OutputResult {
  OutputResult(OutputChange change = OutputChange::kNew, std::uint64_t added = 0,
               std::uint64_t present = 0, std::uint64_t dropped = 0, bool not_qip = false)
      : change(change), added(added), present(present), dropped(dropped), not_qip(not_qip) {}
  friend bool operator==(const OutputResult&, const OutputResult&) = default;
  // Whether replacing loses anything of the existing file.
  bool Loses() const { return dropped > 0 || not_qip; }

  OutputChange change;
  std::uint64_t added;
  std::uint64_t present;
  std::uint64_t dropped;
  bool not_qip;
  // In a dry run: the size of the file the run would write for this output (0 when it would
  // leave the file of that name as it is). Not told by a run.
  std::uint64_t bytes = 0;
};

// How a run treats the files of its output names.
struct RunOptions {
  // An existing output is a QIP history to combine with, not to replace: it gets the union of
  // its messages and the history's, in the order of their times (convert/history_merge.h).
  bool merge = false;
  // An existing output is replaced whatever it holds, as the original program did. Without it,
  // one that holds messages the history lacks, or that has bytes and is no QIP history, is left
  // as it was and fails with EReplaceRefused (common/errors.h); one whose every message the
  // history holds is replaced. No effect with `merge`.
  bool replace = false;
  // Everything is read and checked as the run would, and nothing is written, created or
  // removed; each file's result tells what the run would do.
  bool dry_run = false;
  // With `dry_run`: only the files whose outputs exist are read; the others are told as new,
  // their histories not even opened. What a window looks at before its run writes anything.
  bool existing_only = false;
};

// Told how far the reading of a history is: `done` bytes of the `total` it had when opened;
// first with 0 once it is open, then between blocks.
class ConversionProgress {
 public:
  virtual ~ConversionProgress() = default;
  virtual void Progress(std::uint64_t done, std::uint64_t total) = 0;
};

// Converts the history at `source` into a new file that takes the name `output` once complete
// and flushed; a failure leaves the old file of that name as it was and nothing half written.
// The history is opened first, so that its failures come before the output's.
OutputResult ConvertHistory(const std::string& source, const std::string& output,
                            ConversionProgress* progress = nullptr, const RunOptions& options = {});

// A header line that the conversion would make into something else than a QIP header: its
// number in the history (the first line is 1), its bytes, and what the conversion writes.
struct MisshapenHeader {
  long line_number;
  std::string line;
  std::string converted;
};

// Reads the history at `path` as the conversion reads it, writing nothing, and gives `found`
// each header line out of shape (a line after a DiChat marker line that is no well-formed
// DiChat header); returns how many there were. Honours a stop between blocks (StopRequested);
// a failure of the file is an EInOutError naming `path`.
long CheckHeaders(const std::string& path,
                  const std::function<void(const MisshapenHeader&)>& found);

// ---- A run over a list ----------------------------------------------------------------

// The histories of a run. Count is taken once, before the first file; the paths of file
// `number` are asked for when its work begins (the source) and once the source is open (the
// output), so that a list may follow folders that change during the run. Either may raise,
// which fails that file.
class RunList {
 public:
  virtual ~RunList() = default;
  virtual int Count() const = 0;
  virtual std::string SourcePath(int number) = 0;
  virtual std::string OutputPath(int number) = 0;
  // Every source path of the list that can be built, to keep the run from replacing any of
  // them: SourcePath of each number, those that raise left out.
  std::vector<std::string> AllSourcePaths();
  // Whether file `number` is another copy of the history before it, merged into the output that
  // one went to (RunOptions::merge): the run's refusal to replace an output it wrote itself
  // lets it through. False unless a list says so.
  virtual bool SharesOutputWithPrevious(int /*number*/) const { return false; }
};

// The histories `names` found in `source_folder`, converted into `destination_folder`; all
// folders end with their separator.
class FolderRunList final : public RunList {
 public:
  FolderRunList(std::string source_folder, std::string destination_folder,
                std::vector<std::string> names);

  // The histories of several copies of one history folder (`copy_folders`, in the order given),
  // each merged in turn into `destination_folder`, which a run with RunOptions::merge does in one
  // pass with the result of merging the copies one after another in that order: every output
  // name found in any copy (ListHistories, each copy in its order), in the order it is first
  // found, with the copies that hold a history of that name one after another in their order.
  // Histories whose names differ only in the letter case of their first 14 characters have one
  // output name; two of them in one copy stay apart, as in a run over that copy alone (the
  // second meets the first's output and fails). Output names that differ only in letter case
  // are apart too: on a folder that ignores case, the later one fails likewise.
  static FolderRunList OfCopies(std::vector<std::string> copy_folders,
                                std::string destination_folder);

  int Count() const override;
  std::string SourcePath(int number) override;
  std::string OutputPath(int number) override;
  bool SharesOutputWithPrevious(int number) const override;
  const std::string& Name(int number) const;
  // The copy file `number` is found in: its place among the copy folders, and its folder.
  int CopyOf(int number) const;
  const std::string& SourceFolder(int number) const;
  const std::string& DestinationFolder() const { return destination_folder_; }

 private:
  FolderRunList(std::vector<std::string> source_folders, std::string destination_folder);

  std::vector<std::string> source_folders_;
  std::string destination_folder_;
  std::vector<std::string> names_;
  std::vector<int> copies_;   // of each name: its source folder
  std::vector<bool> shares_;  // of each name: merged into the output of the one before
};

// What a run tells as it goes, file by file (numbers count from 0 in list order).
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // File `number` is open: `size` bytes of history to read.
  virtual void Started(int /*number*/, std::uint64_t /*size*/) {}
  // Between blocks of file `number`: `done` of its `total` bytes read (a merge counts the bytes
  // of the existing output too).
  virtual void Progress(int /*number*/, std::uint64_t /*done*/, std::uint64_t /*total*/) {}
  // File `number` is to be merged into an output that another run of this program is merging
  // into: this run waits for that one to finish it (platform/merge_turn.h), with moments to stop
  // and Progress told meanwhile as between blocks.
  virtual void Waiting(int /*number*/) {}
  // File `number` is converted: its output is in place, or waits in the batch or is being put
  // in place with it (in a dry run: what would be done).
  virtual void Finished(int /*number*/, const OutputResult& /*result*/) {}
  // File `number` failed: reading, writing, or putting its output in place (which can come
  // after it was reported finished, when its batch is committed). True lets the run go on with
  // the next file. False ends the run: the outputs waiting after file `number` are dropped, so
  // that exactly `number` files count as finished, and the failure is raised to the caller.
  virtual bool Failed(int /*number*/, const Exception& /*failure*/) { return false; }
};

// Converts every file of `list` in order. With `options.merge`, files that share the output of the
// one before (RunList::SharesOutputWithPrevious) are merged with it in one pass, with the output,
// results and failures that merging them one after another gives; a dry run tells each copy's merge
// so, and the bytes of the output it writes once with the last that changes it. Outputs that
// replace files wait in batches, so that many of them cost one flush to disk, and a full batch goes
// in place on a second thread while the next fills; a new file with nothing waiting before it, and
// a merged file, go in place at once. An output decided by a look at the file it replaces (a merge,
// or a replacement that loses nothing) replaces only that file, unchanged since: a merge is made
// again from what another program left meanwhile (a few times), and a file changed at every try, or
// a replaced file changed while its batch waited, fails ("File access denied", the reason
// platform::kChangedMeanwhileReason) and stays as the other program left it. Whatever ends the run
// (its end, a failure, a stop), every output of a file counted as finished is in place first. A run
// never replaces a history of its list nor an output it wrote itself (two names that meet on a
// folder that ignores case): that file fails with "File access denied". A request to stop is
// honoured between blocks: the file being written is dropped and StopRequested raised. With
// `options.merge` an existing output that is not a QIP history fails ("not a QIP history, not
// merged") unless it holds exactly what the history converts into. Without `merge` or `replace`, an
// existing output that holds anything the history lacks is looked at once its replacement is
// written, and left as it was (EReplaceRefused).
void RunConversion(RunList& list, RunObserver& observer, const RunOptions& options = {});

// Raises StopRequested once a stop signal has come: what the run does between blocks, for a
// front end's own steps.
void StopIfAsked();

}  // namespace ravelin
