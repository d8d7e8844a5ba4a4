/*
 * Answers from sets of file identities and paths whether a file is one of the run's own. Outputs
 * are matched by identity, by exact path where they had none, and by folded path where the folder
 * ignores case.
 */
#include "convert/own_files.h"

namespace ravelin {

bool OwnFiles::IsListedHistory(const platform::FileIdentity& identity,
                               const std::function<std::vector<std::string>()>& listed_paths) {
  if (!listed_) {
    // Set before the loop, so that a list yielding no identities still counts as looked up.
    listed_.emplace();
    for (const std::string& path : listed_paths()) {
      if (auto id = platform::IdentityOfTarget(path)) {
        listed_->insert(*id);
      }
    }
  }
  return listed_->contains(identity);
}

void OwnFiles::AddWritten(const std::string& path,
                          const std::optional<platform::FileIdentity>& identity,
                          bool ignores_case) {
  if (identity) {
    written_[*identity] = path;
  } else {
    without_identity_.insert(path);
  }
  if (ignores_case) {
    written_folded_.insert(FoldedCase(path));
  }
}

bool OwnFiles::IsWrittenUnderAnySpelling(const std::string& path) const {
  // With no such folder seen, the path need not be folded.
  return !written_folded_.empty() && written_folded_.contains(FoldedCase(path));
}

std::string FoldedCase(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded[i]);
    if (c >= 'A' && c <= 'Z') {
      folded[i] = static_cast<char>(c + 32);
      continue;
    }
    // Only lead bytes 0xC3 to 0xD0 can begin the capitals below; continuation bytes and longer
    // sequences fall outside and stay as they are.
    if (i + 1 >= folded.size() || c < 0xC3 || c > 0xD0) {
      continue;
    }
    // Two-byte letters: the capital's code point and how far its small letter lies.
    const auto next = static_cast<unsigned char>(folded[i + 1]);
    // Cyrillic Р, bytes D0 A0, gives 0x420; its small letter 0x440 is written back as D1 80, so
    // both bytes may change.
    const unsigned point = ((c & 0x1Fu) << 6) | (next & 0x3Fu);
    unsigned small = point;
    // 0xD7 is the multiplication sign and 0x3A2 is unassigned: neither has a small letter.
    if ((point >= 0xC0 && point <= 0xDE && point != 0xD7) ||     // Latin-1
        (point >= 0x391 && point <= 0x3AB && point != 0x3A2) ||  // Greek
        (point >= 0x410 && point <= 0x42F)) {                    // Cyrillic А to Я
      small = point + 0x20;
    } else if (point >= 0x400 && point <= 0x40F) {  // Cyrillic Ѐ to Џ
      small = point + 0x50;
    }
    // Every small letter here is below 0x800, still two bytes, so the text keeps its length.
    if (small != point) {
      folded[i] = static_cast<char>(0xC0 | (small >> 6));
      folded[i + 1] = static_cast<char>(0x80 | (small & 0x3F));
    }
    ++i;
  }
  return folded;
}

bool OwnFiles::IsWritten(const platform::FileIdentity& identity) const {
  auto found = written_.find(identity);
  return found != written_.end() && platform::IdentityOf(found->second) == identity;
}

}  // namespace ravelin
