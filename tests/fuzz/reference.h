// Plain restatements of the reading and conversion rules, byte by byte, that the fuzz targets
// hold the optimised code against; and the checks they share.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::fuzz {

inline void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// The lines of a file: the input ends before the first Ctrl-Z; LF or CR LF ends a line; a lone
// CR is dropped; a line end at the very end adds no empty line.
inline std::vector<std::string> ReferenceLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::string line;
    while (i < bytes.size()) {
      char c = bytes[i++];
      if (c == '\n') {
        break;
      }
      if (c == '\r') {
        if (i < bytes.size() && bytes[i] == '\n') {
          ++i;
          break;
        }
        continue;
      }
      line.push_back(c);
    }
    lines.push_back(line);
  }
  return lines;
}

inline bool IsDiChatMarker(std::string_view line) {
  return line == "--->>>---" || line == "---<<<---";
}

// Checks one converted line against the layouts, independently of how the rules compute it.
inline void CheckConvertedLine(std::string_view line, std::optional<std::string_view> previous,
                               std::string_view out) {
  if (previous && IsDiChatMarker(*previous)) {
    Require(out.size() >= 6 && out.back() == ')', "a header line ends with ')'");
    const std::size_t n = line.size();
    if (n >= 24) {
      std::string expected =
          std::string(line.substr(1, n - 24)) + " (" + std::string(line.substr(n - 10, 8)) + " " +
          std::string(line.substr(n - 21, 2)) + "/" + std::string(line.substr(n - 18, 2)) + "/" +
          std::string(line.substr(n - 15, 4)) + ")";
      Require(out == expected, "a long header line is cut by the widths from its end");
    } else {
      // Every byte comes from the line or from the " (", " ", "/", ")" of the layout.
      const std::size_t parts = std::min<std::size_t>(n, 8) + std::min<std::size_t>(n, 4) +
                                2 * std::min<std::size_t>(n, 2);
      Require(out.size() <= n + parts + 6, "a short header line grows by its parts at most");
      for (char c : out) {
        Require(
            line.find(c) != std::string_view::npos || c == ' ' || c == '(' || c == '/' || c == ')',
            "a short header line is rewritten from its own characters");
      }
    }
  } else if (line == "--->>>---") {
    Require(out == "-------------------------------------->-", "the right marker");
  } else if (line == "---<<<---") {
    Require(out == "--------------------------------------<-", "the left marker");
  } else {
    Require(out == line, "a text line is copied unchanged");
  }
}

}  // namespace ravelin::fuzz
