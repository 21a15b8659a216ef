// SPDX-License-Identifier: MIT
#pragma once
// A fresh runtime per test, ticked one physics step per frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "support/fresh_runtime.h"

namespace contrail::testing {

class FlightTest : public ::testing::Test {
 protected:
  FlightTest() {
    rt.GetLog().listeners.Add(engine::Delegate<engine::LogLevel, const std::string&>::FromCallable(
        [this](engine::LogLevel level, const std::string& text) {
          if (level == engine::LogLevel::Error) errors.push_back(text);
        }));
  }

  engine::Scene& scene() { return rt.GetScene(); }
  float step() { return rt.GetTime().fixedDeltaTime; }
  /// Frames of exactly one physics step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene().Tick(step());
  }

  test::FreshRuntime rt{1};
  /// Error lines logged so far.
  std::vector<std::string> errors;
};

inline void ExpectVecNear(const engine::Vec3& a, const engine::Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace contrail::testing
