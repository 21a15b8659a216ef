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

// Shows a hint card once the player has been in the game for a while, and records in the
// preferences that it was shown. OnFrame moves from waiting to showing to done, and Dismiss makes
// the last step on a timeout, a key, a tap or the end of play. Times on the card are measured with
// shown_, which stands still during a pause.
void FirstRunHint::Dismiss() {
  if (!showing_) return;
  showing_ = false;
  done_ = true;
  if (card) card->SetActive(false);
  engine::Runtime::Get().GetPreferences().SetInt(kShownKey, 1);
}

// Follows one finger at a time: the touch must begin on the card, and also end on it within
// kTapSeconds. A cancelled touch only frees the slot.
bool FirstRunHint::Tapped(const engine::Input& input) {
  const auto* rect = card ? card->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return false;
  const engine::Rect area = rect->ScreenRect();
  for (const engine::Touch& t : input.Touches()) {
    if (t.phase == engine::TouchPhase::Began && tapFinger_ < 0 && area.Contains(t.position)) {
      tapFinger_ = t.fingerId;
      tapAt_ = shown_;
    } else if (t.fingerId == tapFinger_ &&
               (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled)) {
      tapFinger_ = -1;
      if (t.phase == engine::TouchPhase::Ended && shown_ - tapAt_ <= kTapSeconds && area.Contains(t.position))
        return true;
    }
  }
  // A finger held longer is steering.
  if (tapFinger_ >= 0 && shown_ - tapAt_ > kTapSeconds) tapFinger_ = -1;
  return false;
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
    // The count falls back to zero whenever play stops or pauses, so the delay must pass without a
    // break.
    if (inGame_ < kDelaySeconds) return;
    // This frame returns before input is read, so a key pressed in it cannot close the card at
    // once.
    showing_ = true;
    shown_ = 0.0f;
    if (card) card->SetActive(true);
    return;
  }
  // While the game is paused its popup has the keys, and the card its time.
  if (Object().GetScene().GamePaused()) return;
  const engine::Input& input = rt.GetInput();
  shown_ += rt.GetTime().deltaTime;
  if (!playing || shown_ >= kShowSeconds || input.GetKeyDown(engine::Key::Enter) ||
      input.GetKeyDown(engine::Key::Space) || Tapped(input))
    Dismiss();
}

}  // namespace contrail::content
