// SPDX-License-Identifier: MIT
#include "content/first_run_hint.h"

#include "engine/input.h"
#include "engine/preferences.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "game/game_mode.h"

namespace contrail::content {

void FirstRunHint::Dismiss() {
  if (!showing_) return;
  showing_ = false;
  done_ = true;
  if (card) card->SetActive(false);
  engine::Runtime::Get().GetPreferences().SetInt(kShownKey, 1);
}

bool FirstRunHint::Tapped(const engine::Input& input) {
  const auto* rect = card ? card->GetComponent<engine::RectTransform>() : nullptr;
  bool tapped = false;
  for (const engine::Touch& touch : input.Touches()) {
    Press* held = nullptr;
    for (Press& p : presses_)
      if (p.fingerId == touch.fingerId) held = &p;
    if (touch.phase == engine::TouchPhase::Began) {
      if (held || !rect || !rect->ScreenRect().Contains(touch.position)) continue;
      for (Press& p : presses_)
        if (p.fingerId < 0) {
          p = {touch.fingerId, shown_};
          break;
        }
    } else if (held &&
               (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled)) {
      tapped = tapped || (touch.phase == engine::TouchPhase::Ended && shown_ - held->at <= kTapSeconds);
      *held = Press{};
    }
  }
  return tapped;
}

void FirstRunHint::OnFrame() {
  if (done_ || !forPlayer) return;
  engine::Runtime& rt = engine::Runtime::Get();
  if (!showing_ && rt.GetPreferences().GetInt(kShownKey, 0) != 0) {
    done_ = true;
    return;
  }
  const bool playing = gameLayer && gameLayer->ActiveInHierarchy() && gameMode && gameMode->IsGameStarted;
  if (!showing_) {
    // Game time: a pause before the card is due holds it back too.
    inGame_ = playing && !Object().GetScene().GamePaused() ? inGame_ + rt.GetTime().deltaTime : 0.0f;
    if (inGame_ < kDelaySeconds) return;
    showing_ = true;
    shown_ = 0.0f;
    if (card) card->SetActive(true);
    return;
  }
  // While the game is paused its popup has the keys, and the card its time.
  if (Object().GetScene().GamePaused()) return;
  const engine::Input& input = rt.GetInput();
  shown_ += rt.GetTime().deltaTime;
  if (!playing || shown_ >= kShowSeconds || Tapped(input) || input.GetKeyDown(engine::Key::Enter) ||
      input.GetKeyDown(engine::Key::Space))
    Dismiss();
}

}  // namespace contrail::content
