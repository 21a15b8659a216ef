// SPDX-License-Identifier: MIT
#include "ui/toast.h"

#include "core/game_events_system.h"
#include "engine/gui.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/text.h"

namespace contrail {

namespace {

// A message over the game must not swallow the taps meant for the buttons below it.
void LetTouchesThrough(engine::SceneObject& obj) {
  if (auto* image = obj.GetComponent<engine::Image>()) image->raycastTarget = false;
  if (auto* text = obj.GetComponent<engine::Text>()) text->raycastTarget = false;
  for (auto* child : obj.Children()) LetTouchesThrough(*child);
}

}  // namespace

void Toast::OnCreate() {
  if (panel) {
    LetTouchesThrough(*panel);
    panel->SetActive(false);
  }
  if (label) label->raycastTarget = false;
  if (!label)
    backdrop_ = engine::MakeSprite("ToastBackdrop", engine::Vec4(0.0f, 0.0f, 0.0f, 0.6f), "rounded");
  SubscribeToBus(true);
}

void Toast::OnDestroy() { SubscribeToBus(false); }

void Toast::SubscribeToBus(bool isSubscribing) {
  GameEventsSystem<GameModeEvent, std::string>::Instance().Subscribe(
      GameModeEvent::ShowToast, engine::Delegate<std::string>::From<&Toast::Show>(this), isSubscribing);
}

void Toast::Show(const std::string& message) {
  message_ = message;
  remaining_ = duration > 0.0f ? duration : 0.0f;
  if (!IsShowing()) {
    Hide();
    return;
  }
  if (label) label->text = message_;
  if (panel) panel->SetActive(true);
}

void Toast::Hide() {
  remaining_ = 0.0f;
  message_.clear();
  if (panel) panel->SetActive(false);
  if (label) label->text.clear();
}

void Toast::OnFrame() {
  if (!IsShowing()) return;
  remaining_ -= engine::Runtime::Get().GetTime().deltaTime;
  // A sliver left by float sums of frame times counts as done.
  if (remaining_ <= 1e-4f) Hide();
}

void Toast::OnDisable() {
  // With the frame hook asleep the message would otherwise stay up for good.
  if (IsShowing()) Hide();
}

void Toast::OnGui() {
  if (label || !IsShowing()) return;
  const engine::Vec2 screen = engine::Runtime::Get().GetInput().ScreenSize();
  const engine::Rect strip{screen.x * 0.1f, screen.y * 0.15f, screen.x * 0.8f, screen.y * 0.06f};
  if (backdrop_) engine::Gui::DrawTexture(strip, *backdrop_);
  engine::Gui::Label(strip, message_, strip.height * 0.45f, engine::Vec4(1.0f),
                     engine::TextAlignment::MiddleCenter);
}

}  // namespace contrail
