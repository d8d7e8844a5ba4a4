// Plain restatements of the reading and conversion rules, byte by byte, that the fuzz targets
// hold the optimised code against; and the checks they share. Nothing here uses src/convert.
#pragma once

#include <algorithm>
#include <cstdint>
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

// The header rewrite as its steps describe it, on a copy of the line: eleven steps of two string
// operations that clamp rather than fail. The conversion cuts long lines at fixed places
// instead; these steps are what those places must agree with, at every length.

// The last n characters of `text`, or all of it when it is shorter.
inline std::string LastChars(const std::string& text, std::int64_t n) {
  const auto length = static_cast<std::int64_t>(text.size());
  std::string last;
  for (std::int64_t i = std::max<std::int64_t>(length - n, 0); i < length; ++i) {
    last.push_back(text[static_cast<std::size_t>(i)]);
  }
  return last;
}

// Removes the characters at positions p to p + c - 1 (from 1) that the text has; nothing at all
// when p is below 1 or past the end.
inline void DeleteChars(std::string& text, std::int64_t p, std::int64_t c) {
  const auto length = static_cast<std::int64_t>(text.size());
  if (p < 1 || p > length) {
    return;
  }
  std::string kept;
  for (std::int64_t i = 1; i <= length; ++i) {
    if (i < p || i >= p + c) {
      kept.push_back(text[static_cast<std::size_t>(i - 1)]);
    }
  }
  text = kept;
}

inline std::string ReferenceHeader(std::string_view line) {
  std::string t(line);
  auto length = [&t] { return static_cast<std::int64_t>(t.size()); };
  DeleteChars(t, 1, 1);             // "#"
  DeleteChars(t, length() - 1, 2);  // "%%"
  const std::string time = LastChars(t, 8);
  DeleteChars(t, length() - 8, 9);  // " hh:mm:ss"
  const std::string year = LastChars(t, 4);
  DeleteChars(t, length() - 4, 5);  // ".yyyy"
  const std::string month = LastChars(t, 2);
  DeleteChars(t, length() - 2, 3);  // ".mm"
  const std::string day = LastChars(t, 2);
  DeleteChars(t, length() - 3, 4);  // "%%dd"
  return t + " (" + time + " " + day + "/" + month + "/" + year + ")";
}

// Checks one converted line: a header after a marker line, a marker, or a text line.
inline void CheckConvertedLine(std::string_view line, std::optional<std::string_view> previous,
                               std::string_view out) {
  if (previous && IsDiChatMarker(*previous)) {
    Require(out == ReferenceHeader(line), "a header line is rewritten as its steps say");
  } else if (line == "--->>>---") {
    Require(out == "-------------------------------------->-", "the right marker");
  } else if (line == "---<<<---") {
    Require(out == "--------------------------------------<-", "the left marker");
  } else {
    Require(out == line, "a text line is copied unchanged");
  }
}

}  // namespace ravelin::fuzz
