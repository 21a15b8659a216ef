// SPDX-License-Identifier: MIT
#include "content/sound_director.h"

#include <algorithm>
#include <cmath>

#include "content/game_scene.h"
#include "content/ui_presenters.h"
#include "core/character_event.h"
#include "core/game_events_system.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/engine.h"
#include "game/character.h"
#include "game/game_mode.h"
#include "missiles/spawn_enemy_controller.h"
#include "ui/ui_controller.h"

namespace contrail::content {

namespace {

using DiedChannel = GameEventsSystem<CharacterEvent, engine::SceneObject*>;

/// Apart on the ground: height plays no part in who catches whom.
float Apart(engine::Vec3 a, engine::Vec3 b) {
  a.y = b.y = 0.0f;
  return glm::distance(a, b);
}

/// Two missiles that die this close together in one tick have hit each other.
constexpr float kCollidedApart = 4.0f;

}  // namespace

const char* SoundCueClip(SoundCue cue) {
  switch (cue) {
    case SoundCue::Warning:
      return "warning";
    case SoundCue::NearMiss:
      return "near_miss";
    case SoundCue::Reward:
      return "reward";
    case SoundCue::GameOver:
      return "game_over";
    case SoundCue::NewBest:
      return "new_best";
  }
  return "";
}

SoundDirector::SoundDirector(const GameScene& scene) : scene_(scene) {
  DiedChannel::Instance().Subscribe(CharacterEvent::CharacterDied,
                                    DiedChannel::Handler::From<&SoundDirector::OnDied>(this));
}

SoundDirector::~SoundDirector() {
  DiedChannel::Instance().UnSubscribe(CharacterEvent::CharacterDied,
                                      DiedChannel::Handler::From<&SoundDirector::OnDied>(this));
}

void SoundDirector::OnDied(engine::SceneObject* obj) {
  if (!obj || !scene_.gameMode) return;
  if (obj == scene_.gameMode->Player) {
    planeDied_ = true;
  } else if (diedCount_ < died_.size()) {
    died_[diedCount_++] = obj->GetTransform().Position();
  }
}

const GameOverSummary::Panel* SoundDirector::OpenSummary() const {
  if (!scene_.uiController) return nullptr;
  const auto* summary = scene_.uiController->Object().GetComponent<GameOverSummary>();
  if (!summary) return nullptr;
  for (const GameOverSummary::Panel& p : summary->panels)
    if (p.panel && p.panel->ActiveInHierarchy()) return &p;
  return nullptr;
}

const SoundDirection& SoundDirector::Update(engine::Runtime& rt) {
  direction_.cues = {};
  const float dt = rt.GetTime().deltaTime;
  time_ += dt;
  const GameMode* mode = scene_.gameMode;
  const bool started = mode && mode->IsGameStarted;
  const bool flying = started && scene_.plane && scene_.plane->ActiveInHierarchy() && mode->PlayerCharacter &&
                      mode->PlayerCharacter->IsAlive();
  const bool held = started && rt.GetScene().GamePaused();

  direction_.music = held ? MusicScene::Held : flying ? MusicScene::Play : MusicScene::Menu;
  if (!held) FollowMissiles(dt);

  // Missiles that hit each other die together, side by side.
  bool collided = false;
  for (size_t i = 0; i < diedCount_ && !collided; ++i)
    for (size_t j = i + 1; j < diedCount_; ++j)
      if (Apart(died_[i], died_[j]) < kCollidedApart) collided = true;
  if (collided && flying) Raise(SoundCue::Reward);
  diedCount_ = 0;

  if (planeDied_) {
    planeDied_ = false;
    gameOverAt_ = time_ + kGameOverDelay;
    summary_ = nullptr;
  }
  if (gameOverAt_ >= 0.0) {
    // The popup that opened for this game, and whether it tells of a new best
    // (it may be closed again by the time the sting plays).
    if (!summary_) summary_ = OpenSummary();
    if (time_ >= gameOverAt_) {
      gameOverAt_ = -1.0;
      const bool best = summary_ && summary_->newBest && summary_->newBest->ActiveSelf();
      Raise(best ? SoundCue::NewBest : SoundCue::GameOver);
    }
  }

  // How hard it turns, as its bank shows it (a turn held on a touch area
  // banks it some 36 degrees).
  float steer = 0.0f;
  if (flying)
    if (const auto* engine = scene_.plane->GetComponent<Engine>())
      steer = std::clamp(std::abs(engine->Bank()) / kFullBank, 0.0f, 1.0f);
  direction_.steer = steer;
  return direction_;
}

void SoundDirector::FollowMissiles(float dt) {
  const GameMode* mode = scene_.gameMode;
  const bool flying = mode && mode->IsGameStarted && scene_.plane && scene_.plane->ActiveInHierarchy() &&
                      mode->PlayerCharacter && mode->PlayerCharacter->IsAlive();
  for (Missile& m : missiles_) m.seen = false;
  float nearest = std::numeric_limits<float>::infinity(), crowd = 0.0f;
  if (flying && scene_.spawner) {
    const engine::Vec3 plane = scene_.plane->GetTransform().Position();
    for (const engine::SceneObject* object : scene_.spawner->spawnedObjects) {
      if (!object || !object->ActiveInHierarchy()) continue;
      const float d = Apart(plane, object->GetTransform().Position());
      nearest = std::min(nearest, d);
      if (d < kDangerFrom) crowd += 1.0f;
      Missile* m = nullptr;
      for (Missile& t : missiles_)
        if (t.object == object) m = &t;
      if (!m) {
        for (Missile& t : missiles_)
          if (!t.object) {
            t = Missile{object};
            m = &t;
            break;
          }
      }
      if (!m) continue;
      m->seen = true;
      if (d < kWarningReach && !m->warned) {
        m->warned = true;
        Raise(SoundCue::Warning);
      } else if (d > kWarningRearm) {
        m->warned = false;
      }
      m->closest = std::min(m->closest, d);
      // Came close and is going away again, still flying: it missed.
      if (!m->passed && m->closest < kNearMiss && d > m->closest + 1.5f) {
        m->passed = true;
        Raise(SoundCue::NearMiss);
      }
      if (d > kWarningRearm) m->closest = std::numeric_limits<float>::infinity(), m->passed = false;
    }
  }
  // A missile gone (destroyed, or back in its pool) is forgotten.
  for (Missile& m : missiles_)
    if (!m.seen) m = Missile{};
  direction_.nearest = nearest;

  // Danger: the nearest missile, and a little more for every other one around.
  const float near = std::isfinite(nearest)
                         ? std::clamp((kDangerFrom - nearest) / (kDangerFrom - kDangerFull), 0.0f, 1.0f)
                         : 0.0f;
  const float target = std::min(1.0f, near + 0.1f * std::max(0.0f, crowd - 1.0f));
  const float ease = target > direction_.danger ? dt / 0.4f : dt / 2.0f;
  direction_.danger += (target - direction_.danger) * std::min(1.0f, ease);
}

}  // namespace contrail::content
