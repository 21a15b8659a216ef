// SPDX-License-Identifier: MIT
#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/script_runner.h"
#include "core/game_events_system.h"
#include "core/gameplay_object_type.h"
#include "engine/button.h"
#include "engine/press_area.h"
#include "engine/scene.h"
#include "game/character.h"
#include "game/game_mode.h"

namespace contrail::app {

namespace {

using engine::Vec3;

using DiedChannel = GameEventsSystem<CharacterEvent, engine::SceneObject*>;
using IntChannel = GameEventsSystem<GameModeEvent, int32_t>;

// Plays the game through its visible buttons and steering areas and records one result per
// finished game. Step hands this object to RunFrame as the frame driver, and BeforeTick calls
// Decide, which deals with the policy, a game over and the Play button in that order and otherwise
// lets Steer choose a side. Death and coin events fill current_ only while inGame_ is set, that is
// from the click on Play to a game over that is not continued. Finished games collect in results_,
// which decides when the run is done and feeds the median and the summary.
bool Visible(const engine::Button* b) { return b && engine::IsVisible(b->Object()); }

/// As a tap would: only a visible button is clicked.
bool Click(engine::Button* b) { return Visible(b) && b->Click(); }

}  // namespace

Autopilot::Autopilot(GameSession& session, int games) : Autopilot(session, Options{games, false}) {}

Autopilot::Autopilot(GameSession& session, const Options& options) : session_(session), options_(options) {
  // The scene's buttons live as long as it does: find them once, not every frame.
  engine::Scene& scene = session_.Runtime().GetScene();
  accept_ = engine::FindButton(scene, "AcceptPolicyButton");
  play_ = engine::FindButton(scene, "PlayButton");
  continue_ = engine::FindButton(scene, "ContinueButton");
  decline_ = engine::FindButton(scene, "DeclineButton");
  restart_ = engine::FindButton(scene, "RestartButton");
  // The handlers hold a plain pointer to this object, so the destructor has to take both off
  // again; the channels are shared instances that do not belong to it.
  DiedChannel::Instance().Subscribe(CharacterEvent::CharacterDied,
                                    DiedChannel::Handler::From<&Autopilot::OnCharacterDied>(this));
  IntChannel::Instance().Subscribe(GameModeEvent::CoinsCountChanged,
                                   IntChannel::Handler::From<&Autopilot::OnCoins>(this));
}

Autopilot::~Autopilot() {
  DiedChannel::Instance().UnSubscribe(CharacterEvent::CharacterDied,
                                      DiedChannel::Handler::From<&Autopilot::OnCharacterDied>(this));
  IntChannel::Instance().UnSubscribe(GameModeEvent::CoinsCountChanged,
                                     IntChannel::Handler::From<&Autopilot::OnCoins>(this));
}

// Counts only stored results, so a game in progress does not count, and zero or fewer games asked
// for means done at once.
bool Autopilot::Done() const { return static_cast<int>(results_.size()) >= options_.games; }

void Autopilot::Run() {
  while (!Done() && Step()) {
  }
}

bool Autopilot::Step() {
  HeadlessFrontEnd headless;
  return RunFrame(session_, headless, this);
}

// Any character other than the player's that dies during a game counts as a destroyed missile. A
// second death after a continue overwrites the survive time with the later one.
void Autopilot::OnCharacterDied(engine::SceneObject* obj) {
  GameMode* mode = session_.Scene().gameMode;
  if (!inGame_ || !mode || !obj) return;
  if (obj == mode->Player) {
    current_.surviveTime = mode->SurviveTime;
  } else {
    current_.missilesDestroyed += 1;
  }
}

// Adds up rises only, so spending never lowers a game's coins: balances of 40, 45, 30 and 32 give
// 5 + 2 = 7. The first balance seen is just a baseline, because lastCoins_ starts at -1, and it is
// followed outside games too.
void Autopilot::OnCoins(int balance) {
  if (inGame_ && lastCoins_ >= 0 && balance > lastCoins_) current_.coins += balance - lastCoins_;
  lastCoins_ = balance;
}

void Autopilot::Decide() {
  GameMode* mode = session_.Scene().gameMode;
  if (!mode) return;
  // While the count runs, no button is looked at, so one click has time to take effect before the
  // next; a running game is still steered.
  if (cooldownFrames_ > 0) {
    --cooldownFrames_;
    if (inGame_ && mode->IsGameStarted) Steer();
    return;
  }

  if (Visible(accept_)) {
    Click(accept_);
    cooldownFrames_ = 10;
    return;
  }
  const bool offer = Visible(continue_) || Visible(restart_);
  if (offer) {
    // Lets go of a held area before the menu is used, so that no press carries over into the next
    // game.
    SetSteering(0);
    if (inGame_) {
      // The game is over: the plane's death set its survive time.
      if (current_.surviveTime <= 0) current_.surviveTime = mode->SurviveTime;
      ++gameOvers_;
    }
    // With alternateContinue, game overs 1, 3 and 5 take the offer and 2, 4 and 6 decline it. A
    // continued game keeps inGame_ and current_, so its coins and missiles go on adding up in the
    // same result.
    const bool takeContinue = options_.alternateContinue && Visible(continue_) && (gameOvers_ % 2 == 1);
    if (takeContinue) {
      Click(continue_);
    } else {
      // Stored before the click and guarded by inGame_, so an offer still visible after the
      // cooldown cannot store the same game twice.
      if (inGame_) {
        results_.push_back(current_);
        current_ = GameResult{};
        inGame_ = false;
      }
      if (!Click(decline_)) Click(restart_);
    }
    cooldownFrames_ = 40;  // the menu ignores taps for a moment after a decline
    return;
  }
  if (!mode->IsGameStarted && Visible(play_)) {
    // Keeps a further Step from starting a game beyond the number asked for.
    if (Done()) return;
    if (Click(play_)) {
      inGame_ = true;
      current_ = GameResult{};
    }
    cooldownFrames_ = 5;
    return;
  }
  if (inGame_ && mode->IsGameStarted) Steer();
}

void Autopilot::Steer() {
  GameMode* mode = session_.Scene().gameMode;
  engine::SceneObject* plane = mode->Player;
  if (!plane || !plane->ActiveInHierarchy()) {
    SetSteering(0);
    return;
  }
  const engine::Transform& t = plane->GetTransform();
  const Vec3 p = t.Position();
  Vec3 forward = t.Forward();
  forward.y = 0;
  // A plane pointing straight up or down has no heading in the flat plane; the side held so far
  // stays pressed.
  if (glm::length(forward) < 1e-4f) return;
  forward = glm::normalize(forward);

  // Sum of pulls: away from missiles and clouds that are near, toward the
  // nearest coin, with a steady pull ahead so the plane keeps its line.
  Vec3 want = forward * 1.0f;
  // `counts` is asked last: most objects are out of reach, and the geometry
  // is cheaper than finding a missile's character.
  auto push = [&](const engine::SceneObject* o, float radius, float weight, auto&& counts) {
    Vec3 d = o->GetTransform().Position() - p;
    d.y = 0;
    const float dist = glm::length(d);
    if (dist < 1e-3f || dist > radius) return;
    // Only what lies ahead or close matters.
    const float ahead = glm::dot(d / dist, forward);
    // Skips things well behind the plane unless they are close: for a missile's radius of 26 that
    // means within 7.8, for a cloud's 14 within 4.2.
    if (ahead < -0.3f && dist > radius * 0.3f) return;
    if (!counts()) return;
    // The push grows as the object nears and doubles for one dead ahead. A missile at 13, half its
    // radius, pushes with 3 * 0.5 * 2 = 3 from straight ahead and with 1.5 from the side.
    want -= (d / dist) * weight * (1.0f - dist / radius) * (1.0f + std::max(ahead, 0.0f));
  };
  for (GameplayObjectType type : kMissileTypes) {
    auto it = mode->PoolsDict.find(type);
    if (it == mode->PoolsDict.end()) continue;
    for (engine::SceneObject* m : it->second.spawnedObjects) {
      push(m, 26.0f, 3.0f, [m] {
        const auto* c = m->GetComponent<Character>();
        return c && c->IsAlive();
      });
    }
  }
  for (GameplayObjectType type : kCloudTypes) {
    auto it = mode->PoolsDict.find(type);
    if (it == mode->PoolsDict.end()) continue;
    for (engine::SceneObject* o : it->second.spawnedObjects) push(o, 14.0f, 2.0f, [] { return true; });
  }
  if (auto it = mode->PoolsDict.find(GameplayObjectType::Coin); it != mode->PoolsDict.end()) {
    const engine::SceneObject* best = nullptr;
    float bestDist = 35.0f;
    for (engine::SceneObject* c : it->second.spawnedObjects) {
      Vec3 d = c->GetTransform().Position() - p;
      d.y = 0;
      const float dist = glm::length(d);
      // Only coins in the front half count. The strict test also rules out a zero distance, which
      // the normalize below could not take.
      if (dist < bestDist && glm::dot(d, forward) > 0) {
        best = c;
        bestDist = dist;
      }
    }
    if (best) {
      Vec3 d = best->GetTransform().Position() - p;
      d.y = 0;
      // Weaker than the steady pull ahead, so a coin alone bends the wanted course by less than
      // about 39 degrees.
      want += glm::normalize(d) * 0.8f;
    }
  }
  want.y = 0;
  // Pulls can cancel out: a lone cloud dead ahead at 10.5 pushes back with 2 * 0.25 * 2 = 1,
  // exactly the pull ahead. Falling back to the heading avoids normalizing a zero vector.
  if (glm::length(want) < 1e-4f) want = forward;
  const float angle = engine::SignedAngle(forward, glm::normalize(want), Vec3(0, 1, 0));
  // A little hysteresis keeps the plane from dithering around straight ahead.
  const float deadZone = steering_ == 0 ? 8.0f : 3.0f;
  if (angle > deadZone)
    SetSteering(1);
  else if (angle < -deadZone)
    SetSteering(-1);
  else
    SetSteering(0);
}

// Returns early on an unchanged side, so each area gets one Press and later one Release. The old
// side is released before the new one is pressed, so both are never held together.
void Autopilot::SetSteering(int side) {
  if (side == steering_) return;
  content::GameScene& scene = session_.Scene();
  if (steering_ < 0 && scene.leftArea) scene.leftArea->Release();
  if (steering_ > 0 && scene.rightArea) scene.rightArea->Release();
  steering_ = side;
  if (side < 0 && scene.leftArea) scene.leftArea->Press();
  if (side > 0 && scene.rightArea) scene.rightArea->Press();
}

double Autopilot::MedianSurviveTime() const {
  if (results_.empty()) return 0;
  std::vector<double> t;
  for (const auto& r : results_) t.push_back(r.surviveTime);
  std::sort(t.begin(), t.end());
  const size_t n = t.size();
  // An even count averages the middle pair: 2, 4, 6 and 9 give 5, while 2, 4 and 9 give 4.
  return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
}

void Autopilot::PrintSummary(std::ostream& out) const {
  int coins = 0, missiles = 0;
  char buf[160];
  for (size_t i = 0; i < results_.size(); ++i) {
    const auto& r = results_[i];
    std::snprintf(buf, sizeof buf, "game %zu: survived %.2f s, coins %d, missiles destroyed %d\n", i + 1,
                  r.surviveTime, r.coins, r.missilesDestroyed);
    out << buf;
    coins += r.coins;
    missiles += r.missilesDestroyed;
  }
  std::snprintf(buf, sizeof buf,
                "summary: %zu games, median survive time %.2f s, coins %d, missiles destroyed %d\n",
                results_.size(), MedianSurviveTime(), coins, missiles);
  out << buf;
}

}  // namespace contrail::app
