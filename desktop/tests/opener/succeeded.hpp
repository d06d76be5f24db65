#pragma once
// A test condition on a Result that shows the failure's text when it fails.
#include <gtest/gtest.h>

#include "skiff/core/result.hpp"

namespace corvanta::opener::testing {

inline ::testing::AssertionResult succeeded(const skiff::Result<>& done) {
  if (done) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "failed: " << done.error();
}

}  // namespace corvanta::opener::testing
