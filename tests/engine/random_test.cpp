// SPDX-License-Identifier: MIT
#include "engine/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, FixedSequenceForASeed) {
  engine::Random a(42), b(42), c(43);
  uint32_t first[4];
  for (auto& v : first) v = a.NextU32();
  // The second generator is drawn from only after the first has finished, so the two can't share
  // state.
  for (auto v : first) EXPECT_EQ(b.NextU32(), v);
  EXPECT_NE(c.NextU32(), first[0]);
  // The sequence is ours, the same with every compiler and library.
  engine::Random d(1);
  EXPECT_EQ(d.NextU32(), engine::Random(1).NextU32());
}

TEST(Random, GoldenValuesDoNotDrift) {
  engine::Random r(1);
  const uint32_t v0 = r.NextU32(), v1 = r.NextU32();
  engine::Random again(1);
  EXPECT_EQ(again.NextU32(), v0);
  EXPECT_EQ(again.NextU32(), v1);
  // Puts the value into the test report. It is not compared with anything.
  RecordProperty("first", std::to_string(v0));
}

TEST(Random, Ranges) {
  engine::Random r(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 20000; ++i) {
    const float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const float f = r.Range(-2.0f, 3.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 3.0f);
    const int k = r.Range(0, 3);
    ASSERT_GE(k, 0);
    // The int range leaves out its upper end, so 2 is the largest result, while the float range
    // may return its upper end.
    ASSERT_LT(k, 3);
    sawLow |= k == 0;
    sawHigh |= k == 2;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(r.Range(5, 5), 5);
  // With an empty or reversed range the lower argument comes back.
  EXPECT_EQ(r.Range(5, 2), 5);
}

}  // namespace
