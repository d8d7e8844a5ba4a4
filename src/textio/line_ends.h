// Finding line ends in bulk, sixteen bytes at a time where the processor can: one pass over a
// block finds its LFs, the CRs that are no part of a CR LF, and the end-of-file mark.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// AVX2 code is built, and used where the processor has it.
#define RAVELIN_HAS_AVX2 1
#endif

namespace ravelin {

#if defined(RAVELIN_HAS_AVX2)
inline bool ProcessorHasAvx2() {
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2;
}
#endif

// Reports the LFs among `events`, the bits of a block at offset `at` that are LFs (`lfs`) or
// lone CRs, in order: each LF ends a line, a lone CR marks the line it stands in.
template <class Mask, class OnLf>
inline void ReportLineEnds(std::size_t at, Mask lfs, Mask events, bool& lone_cr, OnLf& on_lf) {
  while (events != 0) {
    auto bit = static_cast<unsigned>(__builtin_ctz(events));
    if ((lfs >> bit) & 1u) {
      on_lf(at + bit, lone_cr);
      lone_cr = false;
    } else {
      lone_cr = true;
    }
    events &= events - 1;
  }
}

// Walks `data` up to its first Ctrl-Z (or its end) and calls `on_lf(offset, lone_cr)` for each
// LF, where `lone_cr` tells whether the line that the LF ends holds a CR not directly before an
// LF. `lone_cr` comes in as the state of the line that `data` continues and goes out as that of
// the line left unfinished at its end. A CR as the last byte counts as lone: a caller that may
// still get the byte after it leaves it out. Returns where the input ends: the offset of the
// first Ctrl-Z, or `size`.
template <class OnLf>
std::size_t ScanLineEndsPortably(const char* data, std::size_t size, bool& lone_cr, OnLf&& on_lf) {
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
    ReportLineEnds(i, lfs, (lfs | lone) & (stop - 1), lone_cr, on_lf);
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

#if defined(RAVELIN_HAS_AVX2)
// The same, thirty-two bytes at a time, for processors that have AVX2.
template <class OnLf>
__attribute__((target("avx2"))) std::size_t ScanLineEndsAvx2(const char* data, std::size_t size,
                                                             bool& lone_cr, OnLf&& on_lf) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i eof = _mm256_set1_epi8('\x1a');
  std::size_t i = 0;
  for (; i + 32 < size; i += 32) {  // leaves at least one byte to look ahead at
    __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    auto lfs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, lf)));
    auto crs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, cr)));
    auto eofs = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, eof)));
    if ((lfs | crs | eofs) == 0) {
      continue;
    }
    std::uint32_t next_lfs = (lfs >> 1) | (data[i + 32] == '\n' ? 0x80000000u : 0u);
    std::uint32_t lone = crs & ~next_lfs;
    std::uint64_t stop = eofs == 0 ? (std::uint64_t{1} << 32) : (eofs & (0u - eofs));
    ReportLineEnds(i, lfs, static_cast<std::uint32_t>((lfs | lone) & (stop - 1)), lone_cr, on_lf);
    if (eofs != 0) {
      return i + static_cast<std::size_t>(__builtin_ctz(eofs));
    }
  }
  return i + ScanLineEndsPortably(data + i, size - i, lone_cr,
                                  [&](std::size_t at, bool lone) { on_lf(i + at, lone); });
}
#endif

// Walks `data` as ScanLineEndsPortably does, with the widest vectors the processor has.
template <class OnLf>
std::size_t ScanLineEnds(const char* data, std::size_t size, bool& lone_cr, OnLf&& on_lf) {
#if defined(RAVELIN_HAS_AVX2)
  if (ProcessorHasAvx2()) {
    return ScanLineEndsAvx2(data, size, lone_cr, on_lf);
  }
#endif
  return ScanLineEndsPortably(data, size, lone_cr, on_lf);
}

}  // namespace ravelin
