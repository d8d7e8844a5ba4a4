// Finding where a line ends, sixteen bytes at a time where the processor can.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ravelin {

struct LineEndScan {
  std::size_t at;  // offset of the first LF or Ctrl-Z, or the size when there is none
  bool cr;         // a CR stands before it
};

// Looks for the first LF or end-of-file mark (Ctrl-Z) in `data`, noting whether a CR comes
// before it: a line without one needs no CR dropped.
inline LineEndScan FindLineEnd(const char* data, std::size_t size) {
  bool cr = false;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i eof = _mm_set1_epi8('\x1a');
  const __m128i cr_byte = _mm_set1_epi8('\r');
  for (; i + 16 <= size; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    auto stops = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, eof))));
    auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr_byte)));
    if (stops != 0) {
      auto bit = static_cast<unsigned>(__builtin_ctz(stops));
      return {i + bit, cr || (crs & ((1u << bit) - 1u)) != 0};
    }
    cr = cr || crs != 0;
  }
#endif
  for (; i < size; ++i) {
    const char c = data[i];
    if (c == '\n' || c == '\x1a') {
      return {i, cr};
    }
    cr = cr || c == '\r';
  }
  return {size, cr};
}

}  // namespace ravelin
