#include "cli/terminal_controls.h"

#include <utility>

#include "cli/messages.h"
#include "convert/display_name.h"
#include "textio/errors.h"

namespace ravelin::cli {
namespace {

// Often enough to look alive, seldom enough to cost nothing next to the work.
constexpr std::chrono::milliseconds kRedrawInterval{100};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

TerminalControls::TerminalControls(const RunSettings& settings, Terminal* terminal,
                                   ShownEncoding encoding, Clock now)
    : settings_(settings),
      encoding_(encoding),
      now_(std::move(now)),
      source_(settings.source),
      destination_(settings.destination) {
  if (terminal != nullptr) {
    line_.emplace(*terminal, encoding);
  }
}

void TerminalControls::SetProgressPosition(int position) {
  if (position < maximum_ && position < files_.Count()) {
    ShowFile(position, std::nullopt);
  }
}

void TerminalControls::FileProgress(int number, std::uint64_t done, std::uint64_t total) {
  if (done == 0) {
    ShowFile(number, std::nullopt);  // a file's start is always shown
  } else if (now_() - last_drawn_ >= kRedrawInterval) {
    ShowFile(number, Percent(done, total));
  }
}

void TerminalControls::ShowFile(int number, std::optional<int> percent) {
  if (!line_ || number < 0 || number >= files_.Count()) {
    return;
  }
  line_->Show(ProgressText(number + 1, maximum_, DisplayName(files_.At(number), encoding_), percent,
                           line_->Columns(), encoding_));
  last_drawn_ = now_();
}

bool TerminalControls::GoOnAfterFailure(int /*number*/, const Exception& failure) {
  if (!settings_.keep_going) {
    return false;
  }
  EndProgress();
  PrintError(ShownPathOf(failure), WithFullStop(failure.Message()));
  ++failed_;
  return true;
}

void TerminalControls::EndProgress() {
  if (line_) {
    line_->Clear();
  }
}

std::string TerminalControls::ShownPathOf(const Exception& failure) const {
  const auto* in_out = dynamic_cast<const EInOutError*>(&failure);
  if (in_out == nullptr || in_out->Path().empty()) {
    return {};
  }
  const std::string& path = in_out->Path();
  // The run built the path from one of its folder fields (each ending with the backslash the
  // listing appended) and a name; the longer field wins when one begins the other.
  const std::pair<const std::string&, const std::string&> folders[] = {
      {destination_, settings_.destination}, {source_, settings_.source}};
  const std::string* given = nullptr;
  std::size_t built_length = 0;
  for (const auto& [built, as_given] : folders) {
    if (!built.empty() && StartsWith(path, built) && built.size() >= built_length) {
      given = &as_given;
      built_length = built.size();
    }
  }
  if (given == nullptr) {
    return ShownName(path);
  }
  return ShownPath(*given, std::string_view(path).substr(built_length));
}

}  // namespace ravelin::cli
