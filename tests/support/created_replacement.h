// A replacement made for a test's path, where failing to make it fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/replacement.h"

namespace ravelin::test {

// The replacement made for `path`; when it cannot be made the test fails and an inactive one
// (whose every write fails) is returned.
inline platform::Replacement CreatedReplacement(const std::string& path) {
  auto made = platform::Replacement::Create(path);
  EXPECT_TRUE(made) << path << ": failure " << (made ? 0 : made.failure().code);
  return made ? std::move(*made) : platform::Replacement();
}

}  // namespace ravelin::test
