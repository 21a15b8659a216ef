// SPDX-License-Identifier: MIT
#include "ui/menu_navigator.h"

#include <algorithm>
#include <cmath>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_snap.h"
#include "sdk/local_game_services.h"
#include "ui/popup_controller.h"

namespace contrail {

namespace {

engine::Rect RectOf(const engine::Button& b) {
  const auto* rect = b.Object().GetComponent<engine::RectTransform>();
  // Without a RectTransform the button counts as an empty rectangle at the origin.
  return rect ? rect->ScreenRect() : engine::Rect{};
}

/// A button inside another button (a store cell's buy button) is pressed
/// through the outer one.
bool InsideAnotherButton(const engine::Button& b) {
  // The walk starts at the parent, so a button does not count as being inside itself.
  for (const engine::SceneObject* p = b.Object().Parent(); p; p = p->Parent())
    if (p->GetComponent<engine::Button>()) return true;
  return false;
}

}  // namespace

// An open popup takes precedence over the menu beneath it. A null result means nothing can be
// focused: CollectButtons then leaves an empty list.
engine::SceneObject* MenuNavigator::FrontLayer() const {
  if (popupController && !popupController->activePopups.empty())
    return popupController->activePopups.front().popup;
  if (menuLayer && menuLayer->ActiveInHierarchy()) return menuLayer;
  return nullptr;
}

void MenuNavigator::CollectButtons(engine::SceneObject* layer) {
  // Cleared before the early return, so that a missing or hidden layer does not leave the previous
  // layer's buttons in reach.
  buttons_.clear();
  if (!layer || !layer->ActiveInHierarchy()) return;
  scratch_.clear();
  layer->GetComponentsInChildren(scratch_);
  const engine::Rect screen{0.0f, 0.0f, engine::Runtime::Get().GetInput().ScreenWidth(),
                            engine::Runtime::Get().GetInput().ScreenHeight()};
  for (engine::Button* b : scratch_) {
    if (!b->interactable || !b->IsActiveAndEnabled() || !engine::IsVisible(b->Object()) ||
        InsideAnotherButton(*b))
      continue;
    // A store page scrolled off the screen takes no focus.
    if (!screen.Contains(RectOf(*b).Center())) continue;
    buttons_.push_back(b);
  }
}

// Looks for the layer's preferred button, then falls back to the first one collected.
// CollectButtons must have run for the same layer, since a preferred button outside buttons_ is
// rejected; the focus ends up on a collected button or null.
void MenuNavigator::FocusDefault(engine::SceneObject* layer) {
  focused_ = nullptr;
  if (layer == menuLayer && defaultButton) focused_ = defaultButton->GetComponent<engine::Button>();
  if (layer == storePanel && storeScroll) {
    // Store cells are found by name, the prefix followed by the page number, so page 2 looks for
    // the prefix plus "2".
    engine::Button* cell =
        engine::FindButton(Object().GetScene(), storeCellPrefix + std::to_string(storeScroll->CurrentPage()));
    if (cell && std::find(buttons_.begin(), buttons_.end(), cell) != buttons_.end()) focused_ = cell;
  }
  if (!focused_ || std::find(buttons_.begin(), buttons_.end(), focused_) == buttons_.end())
    focused_ = buttons_.empty() ? nullptr : buttons_.front();
}

void MenuNavigator::FocusNearest(engine::Vec2 point) {
  focused_ = nullptr;
  float best = 0.0f;
  for (engine::Button* b : buttons_) {
    const engine::Vec2 d = RectOf(*b).Center() - point;
    // The squared distance is enough for comparing and saves a square root. On a tie the button
    // collected earlier wins.
    const float distance = d.x * d.x + d.y * d.y;
    if (!focused_ || distance < best) {
      focused_ = b;
      best = distance;
    }
  }
}

// Moves the focus to the best-scoring button in a unit direction. When nothing lies that way the
// focus stays where it is; there is no wrapping round to the other side.
bool MenuNavigator::Move(engine::Vec2 direction) {
  if (!focused_) return false;
  const engine::Vec2 from = RectOf(*focused_).Center();
  engine::Button* best = nullptr;
  float bestScore = 0.0f;
  for (engine::Button* b : buttons_) {
    if (b == focused_) continue;
    const engine::Vec2 d = RectOf(*b).Center() - from;
    // "along" is how far the button lies in the direction and "across" how far to its side. Moving
    // right, a button at (100, 0) scores 100, while one at (60, 50) scores 60 + 2 * 50 = 160, so
    // the first wins although it is farther away.
    const float along = d.x * direction.x + d.y * direction.y;
    // Drops buttons that are behind or level with the focused one.
    if (along <= 1.0f) continue;
    const float across = std::abs(d.x * direction.y - d.y * direction.x);
    // Only what lies roughly that way (within about 63 degrees) counts.
    if (across > 2.0f * along) continue;
    // Straight ahead beats nearer but far to the side.
    const float score = along + 2.0f * across;
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  if (!best) return false;
  focused_ = best;
  return true;
}

bool MenuNavigator::Press() {
  if (!focused_) return false;
  engine::Button* pressed = focused_;
  engine::Input& input = engine::Runtime::Get().GetInput();
  // A refused press is reported to the input and never reaches the button's Click.
  if (!input.MayPress(pressed->Object())) {
    input.NoteGuardedKeys();
    return false;
  }
  return pressed->Click();
}

// Returns false when the store is not in front, which lets OnFrame use the key for Move instead.
// At the first or last page the clamp keeps the page and the result is still true, so the key does
// not move the focus sideways there. Relies on layer_, which OnFrame sets earlier in the frame.
bool MenuNavigator::TurnStorePage(int step) {
  if (!storeScroll || layer_ != storePanel || storeScroll->PageCount() == 0) return false;
  const int page = std::clamp(storeScroll->CurrentPage() + step, 0, storeScroll->PageCount() - 1);
  storeScroll->GoToPage(page);
  // The focus is set without consulting buttons_, which was collected before this page was asked
  // for.
  if (engine::Button* cell = engine::FindButton(Object().GetScene(), storeCellPrefix + std::to_string(page)))
    focused_ = cell;
  return true;
}

// Each frame settles the front layer, its buttons and the focus before reading keys, so a key acts
// on what is shown now. The ring comes last, after any move or press.
void MenuNavigator::OnFrame() {
  const engine::Input& input = engine::Runtime::Get().GetInput();
  const bool servicesScreen =
      gameServices && (gameServices->IsLeaderboardOpen() || gameServices->IsAchievementsOpen());
  if (servicesScreen) {
    // The screens drawn over the game have one button: close.
    if (input.GetKeyDown(engine::Key::Back) || input.GetKeyDown(engine::Key::Enter) ||
        input.GetKeyDown(engine::Key::Space))
      gameServices->CloseScreens();
    if (ring) ring->Object().SetActive(false);
    // Leaves before layer_ and focused_ are touched, so closing the services screen returns to the
    // earlier focus if the layer is still the same.
    return;
  }

  engine::SceneObject* layer = FrontLayer();
  // Must be compared before layer_ is overwritten; a new layer starts from its default button, not
  // from the nearest one.
  const bool changed = layer != layer_;
  layer_ = layer;
  CollectButtons(layer);
  if (changed) {
    FocusDefault(layer);
  } else if (focused_ && std::find(buttons_.begin(), buttons_.end(), focused_) == buttons_.end()) {
    // A button that gives way to another in its place (the steering choice)
    // hands the focus to the one now nearest where it was, not to the top.
    FocusNearest(focusedAt_);
  }
  // Remembered while the button is still collected, because FocusNearest needs the place after the
  // button has gone.
  if (focused_) focusedAt_ = RectOf(*focused_).Center();

  // While suspended, the focus and ring still follow the screen, but no key moves, presses or
  // counts as used.
  if (suspended) {
    PlaceRing();
    return;
  }
  // Once set here, keysUsed_ stays set, so a ring hidden until the first key remains available
  // afterwards. Back is not one of the keys that reveal it.
  for (engine::Key key : {engine::Key::Left, engine::Key::Right, engine::Key::Up, engine::Key::Down,
                          engine::Key::Enter, engine::Key::Space})
    if (input.GetKeyDown(key)) keysUsed_ = true;
  if (input.GetKeyDown(engine::Key::Left)) {
    if (!TurnStorePage(-1)) Move({-1.0f, 0.0f});
  }
  if (input.GetKeyDown(engine::Key::Right)) {
    if (!TurnStorePage(1)) Move({1.0f, 0.0f});
  }
  // Screen y grows upwards, so Up is positive.
  if (input.GetKeyDown(engine::Key::Up)) Move({0.0f, 1.0f});
  if (input.GetKeyDown(engine::Key::Down)) Move({0.0f, -1.0f});
  if (input.GetKeyDown(engine::Key::Enter) || input.GetKeyDown(engine::Key::Space)) Press();
  PlaceRing();
}

void MenuNavigator::PlaceRing() {
  if (!ring) return;
  // The press may have changed the screen: the ring waits for next frame's look.
  const bool show = focused_ && engine::IsVisible(focused_->Object()) && (!hiddenUntilKey || keysUsed_);
  if (ring->Object().ActiveSelf() != show) ring->Object().SetActive(show);
  if (!show) return;
  // The ring comes and goes with the button's popup, not before it.
  for (engine::SceneObject* bar : ring->Object().Children())
    if (auto* image = bar->GetComponent<engine::Image>()) image->movesWith = &focused_->Object();
  // Converts the button's screen rectangle to the ring's own units: subtract the parent's corner,
  // divide by the scale, then widen by the margin on each side. With x 300, parent x 100, scale 2
  // and margin 8, the ring starts at 92; a width of 160 becomes 96.
  const engine::Rect r = RectOf(*focused_);
  // The lower bound keeps the divisions below from dividing by zero.
  const float scale = std::max(ring->ScaleFactor(), 1e-4f);
  const engine::Rect parent = ring->ParentRect();
  // With anchors and pivot at zero, anchoredPosition is measured from the parent's corner to the
  // ring's corner, which the sums below assume.
  ring->anchorMin = ring->anchorMax = ring->pivot = engine::Vec2(0.0f);
  ring->anchoredPosition =
      engine::Vec2((r.x - parent.x) / scale - ringMargin, (r.y - parent.y) / scale - ringMargin);
  ring->sizeDelta = engine::Vec2(r.width / scale + 2.0f * ringMargin, r.height / scale + 2.0f * ringMargin);
}

}  // namespace contrail
