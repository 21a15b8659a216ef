// SPDX-License-Identifier: MIT
#pragma once
/// A short message over the game ("Sorry, no video available at this
/// moment"), shown for a few seconds when the bus raises ShowToast. It takes no
/// taps and changes nothing else.

#include <string>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "engine/sprite.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace contrail {

class Toast : public engine::Behaviour {
 public:
  /// Shown while a message is up, hidden otherwise; may be absent.
  engine::SceneObject* panel = nullptr;
  /// Where the message is written. Without one the message is drawn directly
  /// over the screen, near its bottom.
  engine::Text* label = nullptr;
  /// Seconds a message stays up.
  float duration = 2.5f;

  /// Shows `message` for `duration` seconds; a message that arrives while
  /// another is up replaces it and starts the time afresh.
  void Show(const std::string& message);
  /// Takes the message down now.
  void Hide();
  bool IsShowing() const { return remaining_ > 0.0f; }
  /// The message shown now (empty when none).
  const std::string& Message() const { return message_; }

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(panel);
    v(label);
  }

  bool RunsWhileGamePaused() const override { return true; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;
  void OnDisable() override;
  void OnGui() override;

 private:
  void SubscribeToBus(bool isSubscribing);

  std::string message_;
  /// Behind the message when it is drawn directly.
  engine::SpritePtr backdrop_;
  float remaining_ = 0.0f;

  ENGINE_COMPONENT(Toast)
};

}  // namespace contrail
