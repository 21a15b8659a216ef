// SPDX-License-Identifier: MIT
#include "engine/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::AnimationCurve;
using engine::Keyframe;

namespace {

// Checks curve evaluation with one table of parameterised cases, followed by separate tests for
// sorting, infinite tangents, NaN and copying. A row carries its own curve, time and expected
// value, so the parameterised body is a single comparison within 1e-5. The text in a row is
// printed on failure together with the time, which tells apart rows that share a curve.
struct CurveCase {
  const char* what;
  AnimationCurve curve;
  float t;
  float expected;
};

class CurveAt : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveAt, Evaluates) {
  const CurveCase& c = GetParam();
  EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.what << " at " << c.t;
}

// Flat tangents from (0,0) to (1,1) give the smoothstep 3s² − 2s³.
const AnimationCurve kEase({Keyframe(0, 0, 0, 0), Keyframe(1, 1, 0, 0)});
// Slope-1 tangents over an interval of 2 stay on the line: tangents are
// per unit of time, not per unit of the interval.
const AnimationCurve kWideLine({Keyframe(0, 0, 1, 1), Keyframe(2, 2, 1, 1)});
// The table reads this curve only at a key and outside its range, so the expected values do not
// depend on the tangents that two-argument keys get.
const AnimationCurve kThreeKeys({Keyframe(0, 1), Keyframe(1, 3), Keyframe(3, -1)});

INSTANTIATE_TEST_SUITE_P(
    Cases, CurveAt,
    ::testing::Values(CurveCase{"linear start", AnimationCurve::Linear(0, 0, 2, 4), 0.0f, 0.0f},
                      CurveCase{"linear quarter", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1.0f},
                      CurveCase{"linear middle", AnimationCurve::Linear(0, 0, 2, 4), 1.0f, 2.0f},
                      CurveCase{"linear end", AnimationCurve::Linear(0, 0, 2, 4), 2.0f, 4.0f},
                      CurveCase{"linear descending", AnimationCurve::Linear(1, 10, 3, 0), 2.5f, 2.5f},
                      CurveCase{"ease middle", kEase, 0.5f, 0.5f},
                      CurveCase{"ease quarter", kEase, 0.25f, 0.15625f},
                      CurveCase{"ease three quarters", kEase, 0.75f, 0.84375f},
                      CurveCase{"wide line", kWideLine, 0.5f, 0.5f},
                      CurveCase{"wide line middle", kWideLine, 1.0f, 1.0f},
                      CurveCase{"at an inner key", kThreeKeys, 1.0f, 3.0f},
                      CurveCase{"before the first key", kThreeKeys, -5.0f, 1.0f},
                      CurveCase{"after the last key", kThreeKeys, 100.0f, -1.0f},
                      CurveCase{"constant inside", AnimationCurve::Constant(0, 1, 0.7f), 0.3f, 0.7f},
                      CurveCase{"constant outside", AnimationCurve::Constant(0, 1, 0.7f), 9.0f, 0.7f},
                      CurveCase{"empty", AnimationCurve(), 0.5f, 0.0f},
                      CurveCase{"single key before", AnimationCurve({Keyframe(2, 5)}), 0.0f, 5.0f},
                      CurveCase{"single key after", AnimationCurve({Keyframe(2, 5)}), 9.0f, 5.0f},
                      CurveCase{"zero-length line", AnimationCurve::Linear(1, 0, 1, 3), 0.0f, 3.0f}));

TEST(AnimationCurve, KeysGivenOutOfOrderAreSorted) {
  AnimationCurve c({Keyframe(1, 1, 1, 1), Keyframe(0, 0, 1, 1)});
  EXPECT_FLOAT_EQ(c.Keys().front().time, 0.0f);
  EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-6f);
  // The returned index is the place in sorted order: 0.5 falls between the keys at 0 and 1.
  EXPECT_EQ(c.AddKey(0.5f, 9.0f), 1);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 9.0f);
}

TEST(AnimationCurve, InfiniteTangentHoldsTheValueUntilTheNextKey) {
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve c({Keyframe(0, 2, 0, inf), Keyframe(1, 5, inf, 0)});
  // Any blend this close to the second key would be near 5, so 2 proves the value is held.
  EXPECT_FLOAT_EQ(c.Evaluate(0.99f), 2.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 5.0f);
}

// NaN compares false with every key time, so a range check alone cannot place it. The curve must
// still return a finite value, here the first one.
TEST(AnimationCurve, NanParameterGivesTheFirstValue) {
  const AnimationCurve c = AnimationCurve::Linear(0, 3, 1, 4);
  EXPECT_FLOAT_EQ(c.Evaluate(std::nanf("")), 3.0f);
}

TEST(AnimationCurve, CopiesAreIndependent) {
  AnimationCurve a = AnimationCurve::Linear(0, 0, 1, 1);
  AnimationCurve b = a;
  b.AddKey(0.5f, 10.0f);
  // The copy's new key must not bend the source curve, which stays on the line y = x.
  EXPECT_NEAR(a.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(b.Evaluate(0.5f), 10.0f);
}

}  // namespace
