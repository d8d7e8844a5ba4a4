#include "app/win32/ico_comparison.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace ravelin::app {
namespace {

std::uint32_t Little(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Where one picture's values lie: `size` x `size` pixels of blue, green, red and alpha from
// `pixels`, rows bottom up, then from `mask` one bit a pixel, set where it is transparent, each
// row padded to four bytes.
struct Picture {
  std::size_t size;
  std::size_t pixels;
  std::size_t mask;
  std::size_t MaskRow() const { return (size + 31) / 32 * 4; }
  std::size_t End() const { return mask + MaskRow() * size; }
};

// The pictures the directory of an icon file lists; nothing when it is not an icon of square
// 32-bit pictures that lie inside the file.
std::optional<std::vector<Picture>> Pictures(std::string_view file) {
  if (file.size() < 6 || Little(file, 0, 4) != 0x10000) {  // reserved 0, type 1 (an icon)
    return std::nullopt;
  }
  const std::size_t count = Little(file, 4, 2);
  if (file.size() < 6 + 16 * count) {
    return std::nullopt;
  }
  std::vector<Picture> pictures;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t header = Little(file, 6 + 16 * i + 12, 4);
    if (header > file.size() || file.size() - header < 40) {
      return std::nullopt;
    }
    const std::size_t size = Little(file, header + 4, 4);
    Picture picture{size, header + 40, header + 40 + 4 * size * size};
    const bool square_32_bits = size > 0 && size <= 256 &&
                                Little(file, header + 8, 4) == 2 * size &&
                                Little(file, header + 14, 2) == 32;
    if (Little(file, header, 4) != 40 || !square_32_bits || picture.End() > file.size()) {
      return std::nullopt;
    }
    pictures.push_back(picture);
  }
  return pictures;
}

bool Transparent(std::string_view file, const Picture& picture, std::size_t x, std::size_t row) {
  const auto byte =
      static_cast<unsigned char>(file[picture.mask + row * picture.MaskRow() + x / 8]);
  return (byte & (0x80 >> (x % 8))) != 0;
}

// A value as it shows: alpha itself, a colour weighted by alpha. A colour is stored as it is
// without its alpha, so the rounding of a nearly transparent pixel grows in it when it is not
// weighted (alpha 3 has colours in steps of 85), yet such a colour hardly shows.
int Shown(std::string_view file, std::size_t pixel_at, std::size_t channel) {
  const int alpha = static_cast<unsigned char>(file[pixel_at + 3]);
  const int value = static_cast<unsigned char>(file[pixel_at + channel]);
  return channel == 3 ? alpha : (value * alpha + 127) / 255;
}

// The first difference within one picture beyond the tolerances, described.
std::string PictureDifference(const Picture& picture, std::string_view expected,
                              std::string_view actual) {
  const std::string name = "the " + std::to_string(picture.size) + "-pixel picture: ";
  std::uint64_t total = 0;
  for (std::size_t pixel = 0; pixel < picture.size * picture.size; ++pixel) {
    const std::size_t x = pixel % picture.size;
    const std::size_t row = pixel / picture.size;  // from the bottom
    const std::size_t at = picture.pixels + 4 * pixel;
    auto where = [&] {
      return name + "pixel (" + std::to_string(x) + ", " + std::to_string(picture.size - 1 - row) +
             ")";
    };
    for (std::size_t channel = 0; channel < 4; ++channel) {
      const int difference = std::abs(Shown(expected, at, channel) - Shown(actual, at, channel));
      if (difference > kChannelTolerance) {
        return where() + " differs by " + std::to_string(difference) + " in " + "BGRA"[channel];
      }
      total += static_cast<std::uint64_t>(difference);
    }
    // Where the alpha values differ, one of them may be 0 and the other not.
    if (Transparent(expected, picture, x, row) != Transparent(actual, picture, x, row) &&
        expected[at + 3] == actual[at + 3]) {
      return where() + " differs in the mask alone";
    }
  }
  const double mean =
      static_cast<double>(total) / static_cast<double>(4 * picture.size * picture.size);
  if (mean > kMeanTolerance) {
    return name + "its values differ by " + std::to_string(mean) + " on average";
  }
  return "";
}

}  // namespace

std::string IcoDifference(std::string_view expected, std::string_view actual) {
  if (expected.size() != actual.size()) {
    return "the files have " + std::to_string(expected.size()) + " and " +
           std::to_string(actual.size()) + " bytes";
  }
  const auto pictures = Pictures(expected);
  if (!pictures) {
    return "the expected file is not an icon of square 32-bit pictures";
  }
  // What is left once the pictures' values are blanked must be equal to the byte.
  std::string rest_of_expected(expected);
  std::string rest_of_actual(actual);
  for (const Picture& picture : *pictures) {
    std::string difference = PictureDifference(picture, expected, actual);
    if (!difference.empty()) {
      return difference;
    }
    for (std::size_t at = picture.pixels; at < picture.End(); ++at) {
      rest_of_expected[at] = rest_of_actual[at] = 0;
    }
  }
  for (std::size_t at = 0; at < expected.size(); ++at) {
    if (rest_of_expected[at] != rest_of_actual[at]) {
      return "byte " + std::to_string(at) + " differs, outside the pictures' values";
    }
  }
  return "";
}

}  // namespace ravelin::app
