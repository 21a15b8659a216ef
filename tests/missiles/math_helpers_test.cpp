// SPDX-License-Identifier: MIT
#include "missiles/math_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "missile_fixture.h"

namespace contrail::test {
namespace {

/// Weights from a list, counting how often each is asked for.
struct Weights {
  std::vector<float> values;
  std::vector<int> asked;
  explicit Weights(std::vector<float> v) : values(std::move(v)), asked(values.size(), 0) {}
  float operator()(int32_t i) {
    ++asked[static_cast<size_t>(i)];
    return values[static_cast<size_t>(i)];
  }
};

/// A draw of a fixed value that counts its uses.
struct FixedDraw {
  float value;
  int* uses;
  float operator()() const {
    ++*uses;
    return value;
  }
};

const std::vector<int> kItems{10, 11, 12, 13};

int Choose(const std::vector<int>& items, Weights& w, float r, int* draws = nullptr) {
  int local = 0;
  return MathHelpers::SelectRandomObjectBasedOnProvidedProbabilities(&items, std::ref(w),
                                                                     FixedDraw{r, draws ? draws : &local});
}

TEST(MathHelpersTest, OneElementIsReturnedWithoutADrawOrItsWeight) {
  const std::vector<int> one{42};
  Weights w({-5.0f});
  int draws = 0;
  EXPECT_EQ(Choose(one, w, 0.9f, &draws), 42);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(w.asked[0], 0);
}

TEST_F(MissileTest, OneElementLeavesTheSharedGeneratorAlone) {
  const std::vector<int> one{42};
  engine::Random fresh(Runtime().GetOptions().seed);
  EXPECT_EQ(MathHelpers::SelectRandomObjectBasedOnProvidedProbabilities(one, [](int32_t) { return 1.0f; }),
            42);
  EXPECT_EQ(Runtime().GetRandom().NextU32(), fresh.NextU32());
}

TEST(MathHelpersTest, MissingOrEmptyListGivesTheDefaultWithoutADraw) {
  int draws = 0;
  const std::vector<int>* missing = nullptr;
  EXPECT_EQ(MathHelpers::SelectRandomObjectBasedOnProvidedProbabilities(
                missing, [](int32_t) { return 1.0f; }, FixedDraw{0.5f, &draws}),
            0);
  const std::vector<int> empty;
  EXPECT_EQ(MathHelpers::SelectRandomObjectBasedOnProvidedProbabilities(
                &empty, [](int32_t) { return 1.0f; }, FixedDraw{0.5f, &draws}),
            0);
  EXPECT_EQ(draws, 0);
}

struct DrawCase {
  std::vector<float> weights;
  float draw;
  int expected;  // 0: the default value
};

class MathHelpersDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(MathHelpersDrawTest, PicksTheFirstElementWhoseRunningTotalReachesTheDraw) {
  const DrawCase& c = GetParam();
  Weights w(c.weights);
  EXPECT_EQ(Choose(kItems, w, c.draw), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, MathHelpersDrawTest,
    ::testing::Values(
        // A draw equal to a running total picks the element that made it.
        DrawCase{{0.25f, 0.25f, 0.25f, 0.25f}, 0.25f, 10}, DrawCase{{0.25f, 0.25f, 0.25f, 0.25f}, 0.5f, 11},
        DrawCase{{0.25f, 0.25f, 0.25f, 0.25f}, 1.0f, 13},
        // Just past a running total goes to the next element.
        DrawCase{{0.25f, 0.25f, 0.25f, 0.25f}, 0.2500001f, 11},
        // A first weight of 0 is chosen only by a draw of exactly 0.
        DrawCase{{0.0f, 0.5f, 0.5f, 0.0f}, 0.0f, 10}, DrawCase{{0.0f, 0.5f, 0.5f, 0.0f}, 1e-7f, 11},
        // Weights that do not reach the draw give the default value.
        DrawCase{{0.1f, 0.1f, 0.1f, 0.1f}, 0.5f, 0}, DrawCase{{0.0f, 0.0f, 0.0f, 0.0f}, 1e-7f, 0},
        // Weights that reach 1 early cut off the later elements.
        DrawCase{{0.5f, 0.5f, 0.5f, 0.5f}, 1.0f, 11}));

TEST(MathHelpersTest, WeightsAreAskedLazilyAndANegativeOneAfterTheChoiceGoesUnnoticed) {
  Weights w({0.5f, -1.0f, 0.5f, 0.5f});
  EXPECT_EQ(Choose(kItems, w, 0.3f), 10);
  EXPECT_EQ(w.asked, (std::vector<int>{1, 0, 0, 0}));
}

TEST(MathHelpersTest, ANegativeWeightMetOnTheWayThrows) {
  Weights w({0.5f, -1.0f, 0.5f, 0.5f});
  try {
    Choose(kItems, w, 0.7f);
    FAIL() << "expected a throw";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Probability can't be negative!");
  }
  EXPECT_EQ(w.asked, (std::vector<int>{1, 1, 0, 0}));
}

TEST(MathHelpersTest, EqualWeightsOfTwelveOrNineteenFallShortOfATopDraw) {
  for (int n : {12, 19}) {
    std::vector<int> items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) items[static_cast<size_t>(i)] = i + 1;
    const float weight = 1.0f / static_cast<float>(n);
    int draws = 0;
    const int chosen = MathHelpers::SelectRandomObjectBasedOnProvidedProbabilities(
        &items, [weight](int32_t) { return weight; }, FixedDraw{1.0f, &draws});
    EXPECT_EQ(chosen, 0) << n << " entries";
  }
}

}  // namespace
}  // namespace contrail::test
