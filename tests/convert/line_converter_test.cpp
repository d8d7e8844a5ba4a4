// Lines that come in pieces convert exactly as whole lines do.
#include "convert/line_converter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ravelin {
namespace {

using Lines = std::vector<std::string>;

// The bytes a converter writes, whole lines and pieces alike.
struct ByteWriter {
  // A whole line gets its CR LF here, while a line written in parts gets it only from EndLine, so
  // both routes must end in the same bytes and where the parts were split does not show.
  void WriteNextLine(std::string_view line) { bytes.append(line).append("\r\n"); }
  void WritePart(std::string_view part) { bytes.append(part); }
  void EndLine() { bytes.append("\r\n"); }
  std::string bytes;
};

// The reference result: the same lines handed over whole, against which each way of cutting is
// compared.
std::string Whole(const Lines& lines) {
  ByteWriter writer;
  ConvertLines(lines, writer);
  return writer.bytes;
}

// Each line cut before the offsets `cuts` gives (those inside it), one piece after another.
std::string InPieces(const Lines& lines, const std::vector<std::size_t>& cuts) {
  ByteWriter writer;
  // One converter takes all the lines, since what a line means depends on those before it.
  LineConverter converter;
  for (const std::string& line : lines) {
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      // Skips a cut at 0, a repeated one and one at or past the line's end. A 25-byte line with
      // cuts 22, 24 and 26 gives bytes 0-21, 22-23 and 24.
      if (cut > from && cut < line.size()) {
        converter.TakePiece(std::string_view(line).substr(from, cut - from), false, writer);
        from = cut;
      }
    }
    // The rest of the line goes with the flag that ends it, even when the line is empty, so each
    // line ends exactly once.
    converter.TakePiece(std::string_view(line).substr(from), true, writer);
  }
  return writer.bytes;
}

const std::string kRight(kDiChatRightMarker);
const std::string kLeft(kDiChatLeftMarker);
// 27 bytes long, so substr(4), substr(3) and substr(2) below leave 23, 24 and 25.
const std::string kHeader = "#Fox%%24.12.2007 18:05:33%%";
const std::string kLongName(70000, 'n');

TEST(LineConverter, PiecesConvertAsWholeLines) {
  const Lines lead = {"1", "2", "3", "4", "5"};
  // Puts five lines before the body, as the first five of a history are dropped, markers included.
  auto file = [&lead](Lines body) {
    Lines all = lead;
    all.insert(all.end(), body.begin(), body.end());
    return all;
  };
  struct Case {
    const char* name;
    Lines lines;
  };
  const Case cases[] = {
      {"a long header and text", file({kRight, "#" + kLongName + "%%24.12.2007 18:05:33%%",
                                       std::string(90000, 't'), kLeft, kHeader, "Hi"})},
      {"headers of 23, 24 and 25 bytes",
       file({kRight, kHeader.substr(4), kRight, kHeader.substr(3), kRight, kHeader.substr(2)})},
      {"short headers", file({kRight, "", kLeft, "#", kRight, "#A", kRight, "#ABCDE"})},
      {"a marker after a marker", file({kRight, kLeft, "after", kLeft, kRight})},
      {"near misses", file({kRight + " ", "x", std::string(kQipRightMarker), "y", "--->>>--"})},
      {"long leading lines",
       {std::string(5000, 'a'), "2", std::string(300, 'c'), "4", "5", kRight, kHeader}},
      {"a long line before a marker", file({std::string(20, 'x'), kRight, kHeader})},
  };
  // Offsets rise within each set, as InPieces needs. With the long name the closing part starts at
  // 70001, so 69990 cuts the name and 70010 and 70020 cut that part.
  const std::vector<std::vector<std::size_t>> cut_sets = {
      {},
      {1},
      {3},
      {9},
      {10},
      {23},
      {24},
      {25},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
      {5, 40000, 69990, 70010, 70020},
      {2, 4, 6, 8, 22, 24, 26}};
  for (const Case& c : cases) {
    const std::string expected = Whole(c.lines);
    for (const auto& cuts : cut_sets) {
      EXPECT_EQ(InPieces(c.lines, cuts), expected) << c.name << ", cut " << cuts.size();
    }
  }
}

// Random lines from pieces of markers, header tails and text, cut at random places.
TEST(LineConverter, PiecesConvertAsWholeLinesWhereverTheyAreCut) {
  // The fixed seed gives the same rounds on every run, so a reported round can be repeated.
  std::mt19937 random(20261214);
  const std::string parts[] = {kRight, kLeft, "#", "Fox", "%%24.12.2007 18:05:33%%",
                               "-",    ">",   "<", "x",   ""};
  for (int round = 0; round < 3000; ++round) {
    Lines lines(5 + random() % 12);
    for (std::string& line : lines) {
      for (unsigned n = random() % 4; n > 0; --n) {
        line += parts[random() % std::size(parts)];
      }
    }
    std::vector<std::size_t> cuts;
    for (unsigned n = random() % 5; n > 0; --n) {
      cuts.push_back(random() % 40);
    }
    // InPieces goes through the cuts once: from {20, 5} it would cut only at 20.
    std::sort(cuts.begin(), cuts.end());
    ASSERT_EQ(InPieces(lines, cuts), Whole(lines)) << "round " << round;
  }
}

}  // namespace
}  // namespace ravelin
