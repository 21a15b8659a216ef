// SPDX-License-Identifier: MIT
#pragma once
/// The first game's lesson: a card over the top of the play screen that says
/// how to turn, what coins are for and how missiles are beaten. It shows once
/// a player's first game is under way, stays for a few seconds, and goes at a
/// tap on it, Enter or Space, or a controller's A; then it is stored as seen
/// and never comes again. It lies over the steering halves and takes no
/// touch from them: a finger held on it steers as anywhere else, and only a
/// quick tap on it takes it down. Only a player sees it: a front end switches it on
/// for a game it does not script, so scripts and traces run as they always
/// did.

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"

namespace engine {
class Input;
class SceneObject;
}  // namespace engine

namespace contrail {
class GameMode;
}

namespace contrail::content {

class FirstRunHint : public engine::Behaviour {
 public:
  static constexpr bool kPresentationOnly = true;
  /// Stored as 1 once the card has been shown.
  static constexpr const char* kShownKey = "FirstRunHintShown";
  /// Seconds the card stays when nothing takes it down.
  static constexpr float kShowSeconds = 9.0f;
  /// Seconds into the game it appears: the plane is flying by then.
  static constexpr float kDelaySeconds = 0.6f;
  /// A finger down on the card and up again within this is a tap, not a turn.
  static constexpr float kTapSeconds = 0.35f;

  engine::SceneObject* card = nullptr;
  const engine::SceneObject* gameLayer = nullptr;
  const GameMode* gameMode = nullptr;
  /// Set by a front end whose game a player plays.
  bool forPlayer = false;

  /// Takes the card down and remembers that it was seen.
  void Dismiss();
  bool IsShowing() const { return showing_; }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(card);
    v(gameLayer);
    v(gameMode);
  }
  bool RunsWhileGamePaused() const override { return true; }

 protected:
  void OnFrame() override;

 private:
  bool showing_ = false;
  bool done_ = false;
  float inGame_ = 0.0f;
  float shown_ = 0.0f;
  /// The finger that came down on the card, and when (-1: none).
  int tapFinger_ = -1;
  float tapAt_ = 0.0f;

  /// Whether this frame's touches hold a tap on the card.
  bool Tapped(const engine::Input& input);

  ENGINE_COMPONENT(FirstRunHint)
};

}  // namespace contrail::content
