/*
 * WildcardMatch walks pattern and name together and, on a mismatch, goes back to the last '*' and
 * lets it take one more byte. ListingOrderLess compares upper-cased bytes first and raw bytes only
 * on a tie. Both fold case through Upper, which changes ASCII letters alone, whatever the locale.
 */
#include "platform/directory_search.h"

#include <algorithm>

namespace ravelin::platform {
namespace {

unsigned char Upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  // Where the last '*' stood and how much of the name it has taken, for backtracking.
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    // Tested before the literal comparison, so that a '*' in the name cannot use up the pattern's
    // '*' as an ordinary byte.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || Upper(static_cast<unsigned char>(pattern[p])) ==
                                         Upper(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // For "a*bc" and "abxbc", the '*' first takes nothing and 'c' fails on 'x'; it then takes
      // "b", then "bx", and "bc" matches the rest.
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

bool ListingOrderLess(std::string_view a, std::string_view b) {
  auto upper_less = [](char x, char y) {
    return Upper(static_cast<unsigned char>(x)) < Upper(static_cast<unsigned char>(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), upper_less)) {
    return true;
  }
  // Neither name being less means they differ in case at most. The raw bytes then put "A" before
  // "a", so only identical names compare as equal.
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), upper_less)) {
    return false;
  }
  auto byte_less = [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), byte_less);
}

}  // namespace ravelin::platform
