// SPDX-License-Identifier: MIT
#pragma once
// Missile tests: a headless scene with error-line capture, a recording pool
// manager in place of the game mode, and builders for missiles.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/game_events_system.h"
#include "core/i_pool_manager.h"
#include "core/pool.h"
#include "core/poolable.h"
#include "engine/animation_curve.h"
#include "engine/log.h"
#include "engine/rigidbody.h"
#include "flight/engine.h"
#include "missiles/follow_target_task.h"
#include "missiles/i_time_manager.h"
#include "support/scene_fixture.h"

namespace contrail::test {

/// Pools by kind, as the game mode keeps them, noting every return request
/// instead of carrying it out.
class RecordingPools : public engine::Behaviour, public IPoolManager, public ITimeManager {
 public:
  std::map<GameplayObjectType, Pool> pools;
  std::vector<GameplayObjectType> obtained;
  std::vector<std::pair<engine::SceneObject*, float>> freed;

  float GetGameTime() override { return 0.0f; }

  engine::SceneObject* Obtain(GameplayObjectType type) override {
    obtained.push_back(type);
    auto it = pools.find(type);
    if (it == pools.end()) return nullptr;
    engine::SceneObject* obj = it->second.Obtain();
    obj->SetActive(true);
    for (auto& c : obj->Components())
      if (auto* p = dynamic_cast<Poolable*>(c.get())) {
        p->OnObtain();
        p->ResetDefault();
      }
    return obj;
  }
  void Free(engine::SceneObject* obj, float delay) override { freed.emplace_back(obj, delay); }

  ENGINE_COMPONENT(RecordingPools)
};

class MissileTest : public SceneFixture {
 protected:
  MissileTest() {
    Runtime().GetLog().listeners.Add(engine::Delegate<engine::LogLevel, const std::string&>::FromCallable(
        [this](engine::LogLevel level, const std::string& text) {
          if (level == engine::LogLevel::Error) errors.push_back(text);
        }));
  }

  size_t ErrorsWith(const std::string& text) const {
    size_t n = 0;
    for (auto& e : errors) n += e.find(text) != std::string::npos;
    return n;
  }

  static void RaiseDied(engine::SceneObject* obj) {
    GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Raise(CharacterEvent::CharacterDied,
                                                                             obj);
  }

  /// An engine on `body` driving it; `maxSpeed` 0 gives one that never moves
  /// nor turns, so what it was handed last can be read back.
  static Engine& AddEngine(engine::SceneObject& body, engine::Vec2 speedRange, float turnGain) {
    body.AddComponent<engine::Rigidbody>();
    auto& e = body.AddComponent<Engine>();
    e.drivable = &body;
    e.speedRange = speedRange;
    e.steeringRange = engine::Vec2(turnGain, 0.0f);
    e.torqueCurve = engine::AnimationCurve::Constant(0, 1, 1);
    return e;
  }

  /// An engine that stays put and reports the last steering value.
  static Engine& AddStillEngine(engine::SceneObject& body) {
    auto& e = AddEngine(body, engine::Vec2(0.0f, 1.0f), 0.0f);
    e.torqueCurve = engine::AnimationCurve();
    return e;
  }

  static FollowTargetTask& AddGuidance(engine::SceneObject& missile, Engine& e, engine::SceneObject* target) {
    auto& task = missile.AddComponent<FollowTargetTask>();
    task.engine = &e;
    task.target = target;
    return task;
  }

  std::vector<std::string> errors;
};

}  // namespace contrail::test
