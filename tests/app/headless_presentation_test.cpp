// SPDX-License-Identifier: MIT
// A headless game ticks nothing that is only drawn: its particle effects,
// trails, spinning looks and banking models are made once and then left alone, and no
// interface is drawn, through games where missiles explode and coins are taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/autopilot.h"
#include "engine/particle_system.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/trail_renderer.h"
#include "engine/transform.h"
#include "flight/engine.h"
#include "flight/rotator.h"
#include "support/fresh_runtime.h"
#include "support/temp_folder.h"

namespace contrail::test {
namespace {

TEST(HeadlessPresentation, EffectsTrailsAndLooksNeverRunInAHeadlessFrame) {
  TempFolder dir;
  FreshSession session(FreshSession::Headless(dir.File("data")));
  engine::Scene& scene = session.Runtime().GetScene();
  app::Autopilot pilot(session, 2);
  int frames = 0, effectsOut = 0;
  std::vector<std::pair<engine::Transform*, engine::Quat>> looks;
  for (; frames < 60 * 300 && !pilot.Done(); ++frames) {
    pilot.Step();
    EXPECT_EQ(scene.HookedCount(engine::Scene::FrameHook::Gui), 0u);
    for (engine::SceneObject* o : scene.Objects()) {
      if (!o->ActiveInHierarchy()) continue;
      if (auto* ps = o->GetComponent<engine::ParticleSystem>()) {
        ++effectsOut;
        ASSERT_EQ(ps->ParticleCount(), 0) << o->Name() << " at frame " << frames;
      }
      if (auto* trail = o->GetComponent<engine::TrailRenderer>()) {
        ASSERT_EQ(trail->PointCount(), 0) << o->Name() << " at frame " << frames;
      }
      // A spinning look, or a plane's or a missile's model that banks into its turns.
      const Engine* engine = o->GetComponent<Engine>();
      engine::SceneObject* look = o->GetComponent<Rotator>() ? o : engine ? engine->rotatableObject : nullptr;
      if (look) {
        engine::Transform& t = look->GetTransform();
        auto seen = std::find_if(looks.begin(), looks.end(), [&](const auto& l) { return l.first == &t; });
        if (seen == looks.end()) {
          looks.emplace_back(&t, t.LocalRotation());
        } else {
          ASSERT_EQ(t.LocalRotation(), seen->second) << look->Name() << " turned at frame " << frames;
        }
      }
    }
  }
  ASSERT_EQ(pilot.Results().size(), 2u);
  // The games did show effects (explosions, pickups) and spinning coins.
  EXPECT_GT(effectsOut, 0);
  EXPECT_FALSE(looks.empty());
}

}  // namespace
}  // namespace contrail::test
