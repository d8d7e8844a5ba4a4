// Finding line ends in bulk, sixteen bytes at a time where the processor can: one pass over a
// text finds its LFs, the CRs that are no part of a CR LF, and the end-of-file mark.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ravelin {

// Walks `data` up to its first Ctrl-Z (or its end) and calls `on_lf(offset, lone_cr)` for each
// LF, where `lone_cr` tells whether the line that the LF ends holds a CR not directly before an
// LF. Returns where the input ends: the offset of the first Ctrl-Z, or `size`; the caller
// finishes a last line without LF from there. `on_lf` may rewrite bytes at or before the offset
// it is given, never after it.
template <class OnLf>
std::size_t ScanLineEnds(const char* data, std::size_t size, OnLf&& on_lf) {
  bool lone_cr = false;  // in the line being scanned
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i eof = _mm_set1_epi8('\x1a');
  for (; i + 16 < size; i += 16) {  // leaves at least one byte to look ahead at
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
    auto eofs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, eof)));
    if ((lfs | crs | eofs) == 0) {
      continue;
    }
    // A CR is lone unless the next byte, maybe the first of the next block, is an LF.
    unsigned next_lfs = (lfs >> 1) | (data[i + 16] == '\n' ? 0x8000u : 0u);
    unsigned lone = crs & ~next_lfs;
    unsigned stop = eofs == 0 ? 0x10000u : (eofs & (0u - eofs));  // lowest Ctrl-Z, or none
    unsigned events = (lfs | lone) & (stop - 1);
    while (events != 0) {
      auto bit = static_cast<unsigned>(__builtin_ctz(events));
      if ((lfs >> bit) & 1u) {
        on_lf(i + bit, lone_cr);
        lone_cr = false;
      } else {
        lone_cr = true;
      }
      events &= events - 1;
    }
    if (eofs != 0) {
      return i + static_cast<std::size_t>(__builtin_ctz(eofs));
    }
  }
#endif
  for (; i < size; ++i) {
    char c = data[i];
    if (c == '\n') {
      on_lf(i, lone_cr);
      lone_cr = false;
    } else if (c == '\r') {
      lone_cr = lone_cr || i + 1 == size || data[i + 1] != '\n';
    } else if (c == '\x1a') {
      return i;
    }
  }
  return size;
}

}  // namespace ravelin
