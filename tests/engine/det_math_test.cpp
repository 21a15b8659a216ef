// SPDX-License-Identifier: MIT
#include "engine/det_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace det = engine::det;

// Distance in float steps between two finite floats of the same sign range.
int64_t UlpDistance(float a, float b) {
  auto key = [](float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? static_cast<int64_t>(INT32_MIN) - i : static_cast<int64_t>(i);
  };
  const int64_t d = key(a) - key(b);
  return d < 0 ? -d : d;
}

struct Unary {
  const char* name;
  std::function<float(float)> ours;
  std::function<double(double)> exact;
  float lo, hi;
};

// Each function against the double-precision C library over its usual range:
// within one float step everywhere (the double library is far more precise
// than a float, so it stands for the exact value here).
TEST(DetMath, WithinAFloatStepOfTheExactValue) {
  const std::vector<Unary> cases = {
      {"sin", det::Sin, [](double x) { return std::sin(x); }, -100.0f, 100.0f},
      {"cos", det::Cos, [](double x) { return std::cos(x); }, -100.0f, 100.0f},
      {"tan", det::Tan, [](double x) { return std::tan(x); }, -1.5f, 1.5f},
      {"asin", det::Asin, [](double x) { return std::asin(x); }, -1.0f, 1.0f},
      {"acos", det::Acos, [](double x) { return std::acos(x); }, -1.0f, 1.0f},
      {"atan", det::Atan, [](double x) { return std::atan(x); }, -50.0f, 50.0f},
      {"exp", det::Exp, [](double x) { return std::exp(x); }, -80.0f, 80.0f},
      {"exp2", det::Exp2, [](double x) { return std::exp2(x); }, -120.0f, 120.0f},
      {"log", det::Log, [](double x) { return std::log(x); }, 1e-6f, 1e6f},
      {"log2", det::Log2, [](double x) { return std::log2(x); }, 1e-6f, 1e6f},
  };
  for (const Unary& c : cases) {
    int64_t worst = 0;
    float worstAt = 0.0f;
    const int n = 200001;
    for (int i = 0; i < n; ++i) {
      const float x = c.lo + (c.hi - c.lo) * static_cast<float>(i) / (n - 1);
      const float want = static_cast<float>(c.exact(x));
      const int64_t d = UlpDistance(c.ours(x), want);
      if (d > worst) worst = d, worstAt = x;
    }
    EXPECT_LE(worst, 1) << c.name << " is " << worst << " steps off at " << worstAt;
  }
}

TEST(DetMath, Atan2AndPowAgreeWithTheExactValue) {
  int64_t worstAtan2 = 0, worstPow = 0;
  for (int i = -60; i <= 60; ++i) {
    for (int j = -60; j <= 60; ++j) {
      const float y = i * 0.37f, x = j * 0.53f;
      worstAtan2 = std::max(
          worstAtan2, UlpDistance(det::Atan2(y, x), static_cast<float>(std::atan2(double(y), double(x)))));
      const float b = std::fabs(y) + 0.01f, e = x * 0.2f;
      worstPow =
          std::max(worstPow, UlpDistance(det::Pow(b, e), static_cast<float>(std::pow(double(b), double(e)))));
    }
  }
  EXPECT_LE(worstAtan2, 1);
  EXPECT_LE(worstPow, 1);
}

// The edges where a careless routine returns something else: exact values
// that the game relies on (a zero turn is no turn at all) and IEEE's special
// values.
TEST(DetMath, ExactAndSpecialValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float pi = 3.14159265358979f;
  struct Case {
    std::string what;
    float got, want;
  };
  const std::vector<Case> cases = {
      {"sin 0", det::Sin(0.0f), 0.0f},
      {"cos 0", det::Cos(0.0f), 1.0f},
      {"atan2 of a right turn", det::Atan2(1.0f, 0.0f), pi / 2},
      {"atan2 behind", det::Atan2(0.0f, -1.0f), pi},
      {"atan2 of infinities", det::Atan2(inf, inf), pi / 4},
      {"acos 1", det::Acos(1.0f), 0.0f},
      {"acos -1", det::Acos(-1.0f), pi},
      {"asin 1", det::Asin(1.0f), pi / 2},
      {"exp 0", det::Exp(0.0f), 1.0f},
      {"exp of a huge value", det::Exp(1000.0f), inf},
      {"exp of a huge negative value", det::Exp(-1000.0f), 0.0f},
      {"exp2 3", det::Exp2(3.0f), 8.0f},
      {"exp2 -1", det::Exp2(-1.0f), 0.5f},
      {"log2 8", det::Log2(8.0f), 3.0f},
      {"log2 1", det::Log2(1.0f), 0.0f},
      {"log 0", det::Log(0.0f), -inf},
      {"pow 2 10", det::Pow(2.0f, 10.0f), 1024.0f},
      {"pow -2 3", det::Pow(-2.0f, 3.0f), -8.0f},
      {"pow x 0", det::Pow(-7.0f, 0.0f), 1.0f},
      {"pow 0 -1", det::Pow(0.0f, -1.0f), inf},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_TRUE(std::signbit(det::Sin(-0.0f)));
  EXPECT_TRUE(std::signbit(det::Atan2(-0.0f, 1.0f)));
  EXPECT_FLOAT_EQ(det::Atan2(-0.0f, -1.0f), -pi);
  for (float bad : {det::Sin(inf), det::Cos(-inf), det::Asin(1.5f), det::Acos(-2.0f), det::Log(-1.0f),
                    det::Pow(-2.0f, 0.5f), det::Atan2(std::nanf(""), 1.0f)})
    EXPECT_TRUE(std::isnan(bad));
}

// Golden bits: these values are the game's on every machine. A change of
// compiler, library or flags that moves one of them moves every trace.
TEST(DetMath, GoldenBitsDoNotDrift) {
  auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  EXPECT_EQ(bits(det::Sin(0.7853982f)), 0x3f3504f3u);
  EXPECT_EQ(bits(det::Cos(12345.678f)), 0x3f35be20u);
  EXPECT_EQ(bits(det::Atan2(0.3f, -0.8f)), 0x403219c1u);
  EXPECT_EQ(bits(det::Acos(0.1f)), 0x3fbc3d91u);
  EXPECT_EQ(bits(det::Exp(1.0f)), 0x402df854u);
  EXPECT_EQ(bits(det::Log2(0.3f)), 0xbfde54e3u);
}

}  // namespace
