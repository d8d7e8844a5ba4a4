/*
 * Compares two names without regard to case first, and exactly only when that does not decide.
 */
#include "platform/win32/listing_order.h"

#include <windows.h>

namespace ravelin::platform {

bool NtfsOrderLess(std::wstring_view a, std::wstring_view b) {
  switch (CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                               static_cast<int>(b.size()), TRUE)) {
    case CSTR_LESS_THAN:
      return true;
    case CSTR_GREATER_THAN:
      return false;
    default:
      // "A" comes before "a" here; a comparison that failed (0) ends here too.
      return a < b;
  }
}

}  // namespace ravelin::platform
