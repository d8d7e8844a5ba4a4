// Build tool, run on Linux: writes the program's icon as a Windows .ico file, 16, 32 and 48
// pixels at 32 bits (colour with alpha, and the mask older systems draw with), from the same
// drawing as the Linux icons. The cross build has no Qt, so the file is kept in the sources;
// with --check, the tests hold that file to the drawing.
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/win32/ico_comparison.h"
#include "ui/app_icon.h"

namespace {

void Put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value & 0xffff));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

// One picture as the icon format stores it: a bitmap header with twice the height (colour
// rows, then mask rows), colour rows bottom up as blue, green, red, alpha, then the mask, one
// bit a pixel set where the picture is transparent, rows padded to four bytes.
std::string Picture(const QImage& drawn) {
  const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
  const int size = image.width();
  const int mask_row = (size + 31) / 32 * 4;
  std::string out;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size * 2));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits a pixel
  Put32(out, 0);   // uncompressed
  Put32(out, static_cast<std::uint32_t>(size * size * 4 + mask_row * size));
  for (int i = 0; i < 4; ++i) {
    Put32(out, 0);  // resolution and palette: none
  }
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      Put32(out, image.pixel(x, y));  // 0xAARRGGBB, little-endian: B G R A
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(mask_row), '\0');
    for (int x = 0; x < size; ++x) {
      if (qAlpha(image.pixel(x, y)) == 0) {
        row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
      }
    }
    out += row;
  }
  return out;
}

// The icon file: a directory of the three pictures, then the pictures.
std::string IconFile() {
  const int sizes[] = {16, 32, 48};
  std::string pictures[3];
  for (int i = 0; i < 3; ++i) {
    pictures[i] = Picture(ravelin::ui::IconImage(sizes[i]));
  }
  std::string out;
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, 3);
  std::uint32_t offset = 6 + 3 * 16;
  for (int i = 0; i < 3; ++i) {
    out.push_back(static_cast<char>(sizes[i]));
    out.push_back(static_cast<char>(sizes[i]));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(pictures[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(pictures[i].size());
  }
  for (const std::string& picture : pictures) {
    out += picture;
  }
  return out;
}

// --check: whether the committed file is today's drawing, within what another processor may
// round differently (ico_comparison.h).
int Check(const char* committed_path) {
  std::ifstream file(committed_path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "make_ico: cannot read %s\n", committed_path);
    return 1;
  }
  const std::string committed((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
  const std::string difference = ravelin::app::IcoDifference(committed, IconFile());
  if (!difference.empty()) {
    std::fprintf(stderr, "make_ico: %s is not the drawing of today (scripts/make-ico.sh): %s\n",
                 committed_path, difference.c_str());
    return 1;
  }
  return 0;
}

int Write(const char* path) {
  const std::string out = IconFile();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!file) {
    std::fprintf(stderr, "make_ico: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: make_ico OUTPUT.ico | make_ico --check COMMITTED.ico\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return check ? Check(argv[2]) : Write(argv[1]);
}
