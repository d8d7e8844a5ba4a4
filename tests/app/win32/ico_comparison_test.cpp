// The comparison that holds the committed Windows icon to the drawing: what another processor's
// rounding changes passes, a changed colour, shape or header does not.
#include "app/win32/ico_comparison.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace ravelin::app {
namespace {

// The committed icon: 16, 32 and 48 pixels. The 16-pixel picture's header follows the directory
// of three entries; its values follow the header, bottom row first, its mask follows them.
constexpr std::size_t kValues = 6 + 3 * 16 + 40;
constexpr std::size_t kMask = kValues + 16 * 16 * 4;
constexpr std::size_t kMiddleGreen = kValues + (8 * 16 + 8) * 4 + 1;
constexpr std::size_t kCornerAlpha = kValues + 3;  // the bottom left pixel, transparent

// Moves one value by `by`, upwards unless that leaves the byte.
void Shift(std::string& file, std::size_t at, int by) {
  const int value = static_cast<unsigned char>(file[at]);
  file[at] = static_cast<char>(value + by <= 255 ? value + by : value - by);
}

struct Case {
  const char* name;
  std::function<void(std::string&)> change;
  const char* found;  // in the description of the difference; empty when the files are alike
};

TEST(IcoComparisonTest, TellsRoundingFromChanges) {
  const std::string committed = test::ReadBytes(RAVELIN_COMMITTED_ICO);
  ASSERT_EQ(IcoDifference(committed, committed), "");
  const Case cases[] = {
      {"one value off by the tolerance", [](std::string& f) { Shift(f, kMiddleGreen, 32); }, ""},
      {"one value off by more", [](std::string& f) { Shift(f, kMiddleGreen, 33); },
       "16-pixel picture: pixel (8, 7) differs by 33 in G"},
      {"a few values off by the tolerance",
       [](std::string& f) {
         for (std::size_t at = kMiddleGreen; at < kMiddleGreen + 4 * 16; at += 4) {
           Shift(f, at, 32);
         }
       },
       ""},
      {"every green value a little off",
       [](std::string& f) {
         for (std::size_t at = kValues + 1; at < kMask; at += 4) {
           Shift(f, at, 8);
         }
       },
       "16-pixel picture: its values differ by"},
      {"a nearly transparent pixel's colour",
       [](std::string& f) {
         f[kCornerAlpha] = 3;
         f[kCornerAlpha - 1] = '\xff';
       },
       ""},
      {"a mask bit alone", [](std::string& f) { f[kMask] ^= '\x80'; }, "differs in the mask alone"},
      {"a mask bit with its alpha value",
       [](std::string& f) {
         f[kMask] ^= '\x80';
         f[kCornerAlpha] = 5;
       },
       ""},
      {"the directory", [](std::string& f) { f[6] = 17; }, "byte 6 differs"},
      {"a picture's header", [](std::string& f) { f[kValues - 1] = 1; }, "byte 93 differs"},
      {"the length", [](std::string& f) { f.pop_back(); }, "the files have 15086 and 15085 bytes"},
  };
  for (const Case& c : cases) {
    std::string changed = committed;
    c.change(changed);
    const std::string difference = IcoDifference(committed, changed);
    if (*c.found == '\0') {
      EXPECT_EQ(difference, "") << c.name;
    } else {
      EXPECT_NE(difference.find(c.found), std::string::npos) << c.name << ": " << difference;
    }
  }
}

TEST(IcoComparisonTest, RefusesWhatIsNotAnIconOfItsPictures) {
  std::string beyond_the_end = test::ReadBytes(RAVELIN_COMMITTED_ICO);
  beyond_the_end[6 + 2 * 16 + 13] = '\x7f';  // the 48-pixel picture's place
  for (const std::string& file : {std::string("not an icon"), beyond_the_end}) {
    EXPECT_EQ(IcoDifference(file, file),
              "the expected file is not an icon of square 32-bit pictures");
  }
}

}  // namespace
}  // namespace ravelin::app
