#include "convert/qip_messages.h"

#include "convert/rules.h"

namespace ravelin {

bool IsQipMarkerLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
  }
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  return line == kQipRightMarker || line == kQipLeftMarker;
}

std::optional<std::uint64_t> HeaderTime(std::string_view tail) {
  if (tail.size() < kHeaderTimeSize) {
    return std::nullopt;
  }
  const char* t = tail.data() + tail.size() - kHeaderTimeSize;  // "(HH:MM:SS DD/MM/YYYY)"
  if (t[0] != '(' || t[3] != ':' || t[6] != ':' || t[9] != ' ' || t[12] != '/' || t[15] != '/' ||
      t[20] != ')') {
    return std::nullopt;
  }
  // Where the digits of each number stand, most significant first: year, month, day, hours,
  // minutes, seconds.
  constexpr std::size_t kDigits[] = {16, 17, 18, 19, 13, 14, 10, 11, 1, 2, 4, 5, 7, 8};
  std::uint64_t time = 0;
  for (std::size_t at : kDigits) {
    const auto digit = static_cast<unsigned char>(t[at] - '0');
    if (digit > 9) {
      return std::nullopt;
    }
    time = time * 10 + digit;
  }
  return time + 1;
}

}  // namespace ravelin
