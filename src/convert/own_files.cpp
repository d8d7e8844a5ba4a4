#include "convert/own_files.h"

namespace ravelin {

bool OwnFiles::IsListedHistory(const platform::FileIdentity& identity,
                               const std::function<std::vector<std::string>()>& listed_paths) {
  if (!listed_) {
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
                          const std::optional<platform::FileIdentity>& identity) {
  if (identity) {
    written_[*identity] = path;
  }
}

bool OwnFiles::IsWritten(const platform::FileIdentity& identity) const {
  auto found = written_.find(identity);
  return found != written_.end() && platform::IdentityOf(found->second) == identity;
}

}  // namespace ravelin
