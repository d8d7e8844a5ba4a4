// A terminal of a given width that records what is written to it.
#pragma once

#include <string>
#include <string_view>

#include "cli/terminal.h"

namespace ravelin::cli::test {

class FakeTerminal final : public Terminal {
 public:
  FakeTerminal(int width, bool escapes) : width(width), escapes(escapes) {}
  int Width() const override { return width; }
  bool HasEscapes() const override { return escapes; }
  void Write(std::string_view bytes) override { written.append(bytes); }

  int width;
  bool escapes;
  std::string written;
};

}  // namespace ravelin::cli::test
