// SPDX-License-Identifier: MIT
#pragma once
/// A headless scene for tests: a fresh runtime with memory-only preferences
/// and empty event channels, objects built by hand, and a clock ticked by hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "support/fresh_runtime.h"

namespace engine {
class SphereCollider;
}

namespace contrail::test {

class SceneFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  engine::Runtime& Runtime() { return runtime_; }
  engine::Scene& Scene() { return runtime_.GetScene(); }

  engine::SceneObject& Make(const std::string& name, engine::SceneObject* parent = nullptr) {
    return Scene().CreateObject(name, parent);
  }
  engine::SceneObject& MakeTemplate(const std::string& name, engine::SceneObject* parent = nullptr) {
    return Scene().CreateTemplate(name, parent);
  }
  /// A sphere collider of `radius` on `obj`.
  engine::SphereCollider& AddSphere(engine::SceneObject& obj, float radius, bool isTrigger);

  /// One frame of `dt` seconds.
  void Frame(float dt = kFrame) { Scene().Tick(dt); }
  /// Frames of `frame` seconds until `seconds` have passed (the last one shorter).
  void Advance(float seconds, float frame = kFrame);

 private:
  FreshRuntime runtime_;
};

}  // namespace contrail::test
