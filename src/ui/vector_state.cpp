/*
 * Tests the processor for AVX once, on the first call, and clears the registers only where it is
 * present.
 */
#include "ui/vector_state.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace ravelin::ui {

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// The attribute allows the AVX instruction in this function alone, so the caller must check for
// AVX first.
__attribute__((target("avx"))) void ZeroUpper() {
  _mm256_zeroupper();
}

}  // namespace

void ClearUpperVectorState() {
  static const bool has_avx = __builtin_cpu_supports("avx");
  if (has_avx) {
    ZeroUpper();
  }
}
#else
void ClearUpperVectorState() {}
#endif

}  // namespace ravelin::ui
