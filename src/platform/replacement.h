// A file written for a final name in a folder, which takes that name only once it is complete:
// a failure, a kill or a crash leaves the old file of that name as it was and nothing half
// written under it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/failure.h"
#include "platform/files.h"

namespace ravelin::platform {

class ReplacementSession;

// A file as it was looked at: its identity and its change stamp then.
struct FileLook {
  FileIdentity identity;
  ChangeStamp stamp;
  friend bool operator==(const FileLook&, const FileLook&) = default;
};

// What the final name of an output holds, and what a replacement may do with it: what Create
// finds before it makes anything, and what Inspect tells a dry run without making anything.
struct OutputTarget {
  enum class Kind {
    kNone,           // no entry of that name: a new file
    kFile,           // a plain file, compared with the new one as it is written
    kLinkToFile,     // a symbolic link to a plain file: the link is replaced, the file stays
    kLinkToNothing,  // a symbolic link that leads to no file: the link is replaced
    kOther,  // a pipe, socket or device, or a link to one or to a folder: replaced, never read
  };
  Kind kind = Kind::kNone;
  // The entry of the final name (a link itself, not where it leads), when there is one.
  std::optional<FileIdentity> entry;
  // Whether that file has other names besides (hard links), under which it stays.
  bool entry_has_other_names = false;
  // Whether the folder takes names that differ only in letter case for one (FAT, NTFS).
  bool folder_ignores_case = false;
};

// Created for a path, written, completed, then kept (it takes the final name) or discarded (the
// final name stays as it was). It is written as a file without a name where the file system
// allows (nothing of it survives a crash or a kill), otherwise under a temporary name beside
// the final one. Its bytes are compared with those of the file it would replace as they are
// written: when all of them are equal, the old file is left alone (same file, same times).
// Move-only: it owns open files.
class Replacement {
 public:
  Replacement() noexcept;
  ~Replacement();  // discards what was not kept
  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&& other) noexcept;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Starts writing `path` (a folder separator is a backslash). Refuses a final name that is a
  // folder or a read-only file (no owner write bit; on Windows also a hidden or system file) as
  // access denied, whoever runs the program, and so a folder that takes no new files; nothing
  // is created then. A symbolic link of the final name is itself replaced, whatever it points
  // to. Target() tells what it found. Within `session` (when given) its folder is held as
  // that session holds its folders; without one it is opened and looked through anew.
  static OrFailure<Replacement> Create(std::string_view path,
                                       ReplacementSession* session = nullptr);

  // What Create would refuse, or what it would find, looked at the same way without creating
  // or removing anything in the folder (a dry run).
  static OrFailure<OutputTarget> Inspect(std::string_view path,
                                         ReplacementSession* session = nullptr);

  // What the final name held when writing began.
  OutputTarget Target() const;

  // Whether it holds a file being written (created and neither kept nor discarded).
  bool Active() const { return state_ != nullptr; }

  // Appends bytes to the new file.
  Outcome Write(const char* data, std::size_t size);
  // Appends the bytes of `pieces`, one after another, in one write where the system has one.
  Outcome Write(std::span<const std::string_view> pieces);

  // After the last byte: lets go of what keeping it no longer needs (the old file, and the new
  // one when it turned out unchanged), and starts writing a new file's bytes to disk when they
  // must get there before it takes its name, so that a flush of many files later finds most
  // of the work done.
  void Complete();

  // After the last byte: true when the new contents equal the old file's exactly; keeping it
  // then leaves the old file as it is.
  bool Unchanged() const;

  // When the old file's bytes, all of them, are the first bytes of the new file and more
  // follows: up to kAfterOld of the bytes written right after them, which tell where in the new
  // file the old one ends. Nothing otherwise, and on Windows, which tells only equal files.
  static constexpr std::size_t kAfterOld = 64;
  std::optional<std::string_view> WrittenAfterOld() const;

  // The entry of the final name when writing began, if there was one, and whether that file
  // had other names besides (hard links), so that replacing this name leaves it in place.
  const std::optional<FileIdentity>& Replaced() const;
  bool ReplacedHasOtherNames() const;

  // Whether the new file must reach the disk before it takes its name: it replaces a file,
  // with other bytes.
  bool NeedsFlush() const { return Replaced().has_value() && !Unchanged(); }

  // Whether the folder of its final name takes names that differ only in letter case for one
  // (FAT, and other folders that ignore case). Where such a folder is reached through a layer
  // that numbers a file anew for each spelling (FUSE), identities cannot tell one entry under
  // two spellings: names must.
  bool FolderIgnoresCase() const;

  // Whether it waits under a temporary name, which a kill would leave behind (until a later
  // run in that folder removes it).
  bool HasTemporaryName() const;

  // The identity the written file has (and keeps once in place): that of the old file when
  // unchanged.
  std::optional<FileIdentity> OutputIdentity() const;

  // What the final name must still hold when the new file takes it, for a replacement decided
  // by a look at the old file (what it holds, and that the new file loses none of it): the file
  // `look` tells of, unchanged since. Checked right before the rename, where the system allows
  // also right after it (the old file moved aside, and put back when it changed meanwhile);
  // where the system tells of programs that have the file open for writing (a lease on Linux,
  // for its owner; Windows refuses to replace an open file anyway), such a file is not replaced
  // either. Keep fails with ChangedMeanwhileFailure or InUseFailure then, and leaves the file.
  void KeepOnlyOver(const FileLook& look);
  // The same for the old file as Create found it, whose bytes were compared with the new ones.
  void KeepOnlyOverFound();
  // The final name must still be free: the old file went before it was looked at.
  void KeepOnlyIfFree();

  // Gives the file its final name (after a flush when it replaces one) and closes it. A new
  // file never replaces a name that appeared while it was written: that is refused.
  Outcome Keep();

  // Drops the new file; the final name is left as it was. Safe to call twice.
  void Discard();

  // Keeps the files of `batch` in order. Those that replace files reach the disk first, in
  // one flush per file system, so that a crash leaves either the old file or the new one whole.
  // On a failure `kept` is the number put in place before it; the one that failed is
  // discarded, its old file untouched, and those after it are left as they were, for the
  // caller to keep or discard.
  static Outcome KeepAll(std::span<Replacement* const> batch, std::size_t& kept);

  struct State;  // the platform's own: open files and names

 private:
  std::unique_ptr<State> state_;
};

// Given to the replacements made within it: the folders outputs are written into stay open
// between them (each is checked to still be the folder of its path before it is used again),
// and each is looked through once for temporary files that no writer holds any more, which runs
// that are gone left behind (platform/temporary_names.h). A run holds one for its length;
// without one, each output opens its folder and looks through it anew. Sessions are
// independent of each other; one may be used from several threads.
class ReplacementSession {
 public:
  ReplacementSession();
  ~ReplacementSession();
  ReplacementSession(const ReplacementSession&) = delete;
  ReplacementSession& operator=(const ReplacementSession&) = delete;

  struct State;  // the platform's own: the folders held and looked through
  State& Own() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace ravelin::platform
