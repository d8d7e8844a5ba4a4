// Finding, many bytes at a time, what a run of history lines holds besides plain text: the
// lines that may be direction markers, and the first byte that the lines cannot pass through
// as they are (a CR that is no part of a CR LF, an LF without its CR, an end-of-file mark).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/line_ends.h"  // the vector headers, and whether AVX2 code is built

namespace ravelin {

// What NextLineEvent found.
struct LineEvent {
  enum Kind {
    kNone,    // nothing up to the end
    kDash,    // a line that begins with "-" starts at `at`: maybe a marker line
    kOddByte  // the byte at `at` needs the line-by-line rules
  };
  Kind kind;
  std::size_t at;
};

namespace plain_lines {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEof = '\x1a';

// Whether the byte at `i` of `data` needs the line-by-line rules; `cr_before` tells whether the
// byte before it is a CR. Byte by byte, where the vectors end.
inline bool IsOdd(const char* data, std::size_t i, std::size_t size, bool cr_before) {
  const char c = data[i];
  if (c == kEof) {
    return true;
  }
  if (c == kCr) {
    return i + 1 < size && data[i + 1] != kLf;  // the last byte's next is not known yet
  }
  return c == kLf && !cr_before;
}

// No vectors: the loop below them does all.
struct Bytewise {
  static constexpr std::size_t kWidth = 0;
  static std::uint32_t Equal(const char*, char) { return 0; }
};

#if defined(__SSE2__)
// Which of the kWidth bytes at `p` are `c`, a bit each.
struct Sse2 {
  static constexpr std::size_t kWidth = 16;
  static std::uint32_t Equal(const char* p, char c) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
  }
};
#endif

#if defined(RAVELIN_HAS_AVX2)
struct Avx2 {
  static constexpr std::size_t kWidth = 32;
  __attribute__((target("avx2"))) static std::uint32_t Equal(const char* p, char c) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
  }
};
#endif

// NextLineEvent over [from, size) of `data`, whose byte before `from` ends a line (or `from` is
// 0 and a line starts there), `Ops` bytes at a time.
template <class Ops>
inline LineEvent FindEvent(const char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
  bool cr_before = from > 0 && data[from - 1] == kCr;
  bool lf_before = from == 0 || data[from - 1] == kLf;
  if constexpr (Ops::kWidth > 0) {
    // Each step looks one byte ahead, for a CR's LF.
    for (; i + Ops::kWidth < size; i += Ops::kWidth) {
      const std::uint32_t crs = Ops::Equal(data + i, kCr);
      const std::uint32_t lfs = Ops::Equal(data + i, kLf);
      const std::uint32_t eofs = Ops::Equal(data + i, kEof);
      const std::uint32_t dashes = Ops::Equal(data + i, '-');
      const std::uint32_t next_lfs =
          (lfs >> 1) | (data[i + Ops::kWidth] == kLf ? std::uint32_t{1} << (Ops::kWidth - 1) : 0);
      if ((crs | lfs | eofs | dashes) == 0) {
        cr_before = false;
        lf_before = false;
        continue;
      }
      const std::uint32_t crs_before = (crs << 1) | (cr_before ? 1u : 0u);
      const std::uint32_t line_starts = (lfs << 1) | (lf_before ? 1u : 0u);
      std::uint32_t odd = eofs | (crs & ~next_lfs) | (lfs & ~crs_before);
      std::uint32_t dash_lines = dashes & line_starts;
      if constexpr (Ops::kWidth < 32) {
        const std::uint32_t in_block = (std::uint32_t{1} << Ops::kWidth) - 1;
        odd &= in_block;
        dash_lines &= in_block;
      }
      if ((odd | dash_lines) != 0) {
        const auto first = static_cast<std::size_t>(__builtin_ctz(odd | dash_lines));
        return {(odd >> first) & 1u ? LineEvent::kOddByte : LineEvent::kDash, i + first};
      }
      cr_before = (crs >> (Ops::kWidth - 1)) & 1u;
      lf_before = (lfs >> (Ops::kWidth - 1)) & 1u;
    }
  }
  for (; i < size; ++i) {
    if (IsOdd(data, i, size, cr_before)) {
      return {LineEvent::kOddByte, i};
    }
    if (data[i] == '-' && lf_before) {
      return {LineEvent::kDash, i};
    }
    cr_before = data[i] == kCr;
    lf_before = data[i] == kLf;
  }
  return {LineEvent::kNone, size};
}

#if defined(RAVELIN_HAS_AVX2)
__attribute__((target("avx2"), flatten)) inline LineEvent FindEventAvx2(const char* data,
                                                                        std::size_t from,
                                                                        std::size_t size) {
  return FindEvent<Avx2>(data, from, size);
}
#endif

}  // namespace plain_lines

// The first CR, LF or end-of-file mark at or after `from` in `data` (`size` when there is
// none): where a line ends, if plainly.
inline std::size_t FirstLineByte(const char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
#if defined(__SSE2__)
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int found =
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('\x1a'))));
    if (found != 0) {
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == '\r' || data[i] == '\n' || data[i] == '\x1a') {
      return i;
    }
  }
  return size;
}

// The first place at or after `from` in `bytes` where the lines need more than copying: a line
// that begins with "-" (a marker line, maybe), or a byte that only the line-by-line rules take
// (a CR not followed by LF, an LF not preceded by CR, the end-of-file mark). The byte before
// `from` ends a line, or `from` is the start of a line at the start of `bytes`. A CR as the last
// byte is no event: whether an LF follows it is not known yet.
inline LineEvent NextLineEvent(std::string_view bytes, std::size_t from) {
#if defined(RAVELIN_HAS_AVX2)
  if (ProcessorHasAvx2()) {
    return plain_lines::FindEventAvx2(bytes.data(), from, bytes.size());
  }
#endif
#if defined(__SSE2__)
  return plain_lines::FindEvent<plain_lines::Sse2>(bytes.data(), from, bytes.size());
#else
  return plain_lines::FindEvent<plain_lines::Bytewise>(bytes.data(), from, bytes.size());
#endif
}

}  // namespace ravelin
