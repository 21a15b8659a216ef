// SPDX-License-Identifier: MIT
#include "support/scene_fixture.h"

#include "engine/collider.h"

namespace contrail::test {

engine::SphereCollider& SceneFixture::AddSphere(engine::SceneObject& obj, float radius, bool isTrigger) {
  auto& sphere = obj.AddComponent<engine::SphereCollider>();
  sphere.radius = radius;
  sphere.isTrigger = isTrigger;
  return sphere;
}

void SceneFixture::Advance(float seconds, float frame) {
  // A little slack keeps float sums from adding a sliver of a frame.
  while (seconds > 1e-6f) {
    const float dt = seconds < frame ? seconds : frame;
    Frame(dt);
    seconds -= dt;
  }
}

}  // namespace contrail::test
