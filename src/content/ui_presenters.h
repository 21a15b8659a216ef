// SPDX-License-Identifier: MIT
#pragma once
/// Small behaviours that only present what the game already knows: they read
/// labels and stored values and set texts and colours, and never raise an
/// event, store a value or touch the game's random generator.

#include <cstdint>
#include <string>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

namespace sdk {
class LocalGameServices;
}

namespace contrail {
class StoreItem;
}

namespace contrail::content {

/// What a store cell's button says and how it looks.
struct StoreCellFace {
  enum class Kind { Price, Choose, InUse };
  Kind kind = Kind::Price;
  /// A price the player cannot pay is shown greyed.
  bool affordable = true;
};
/// `owned` and `selected` as the cell shows them, `price` and `balance` in coins.
StoreCellFace StoreCellFaceFor(bool owned, bool selected, int32_t price, int32_t balance);

/// What the game-over panel says of the best time.
struct BestLine {
  int64_t best = 0;
  bool newBest = false;
};
/// `score` is this game's survive time in whole seconds, `top` the best stored
/// times, best first (this game's time among them when it was posted: only
/// times above 0 are).
BestLine BestLineFor(int64_t score, const int64_t* top, size_t count);

/// Keeps one label's text equal to another's (the coin balance shown on the
/// menu and in the store, copied from the game layer's label the main screen
/// keeps up to date).
class MirrorText : public engine::Behaviour {
 public:
  const engine::Text* source = nullptr;
  engine::Text* target = nullptr;

  void OnFrame() override;
  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(source);
    v(target);
  }
  ENGINE_COMPONENT(MirrorText)
};

/// Shows a store cell as the player should read it: "In use" on the skin on
/// the plane, "Choose" on another owned skin, and the price greyed while it
/// cannot be paid. A tap on a price that cannot be paid is met with a shake
/// and a sound (a refusal cue with the cell); the purchase itself, refused as
/// before, is the store's.
class StoreCellLook : public engine::Behaviour {
 public:
  const StoreItem* item = nullptr;
  engine::Text* toggleLabel = nullptr;
  engine::Image* toggleFace = nullptr;
  engine::Image* buyFace = nullptr;
  engine::Text* priceLabel = nullptr;

  void OnFrame() override;
  /// Bound to the buy button ahead of the store's own listener.
  void BuyTapped();

  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(item);
    v(toggleLabel);
    v(toggleFace);
    v(buyFace);
    v(priceLabel);
  }
  ENGINE_COMPONENT(StoreCellLook)

 private:
  bool Owned() const;
};

/// Fills the game-over panels as they open: this game's survive time, and
/// the best time or, in its place, a "New best" mark.
class GameOverSummary : public engine::Behaviour {
 public:
  struct Panel {
    const engine::SceneObject* panel = nullptr;
    engine::Text* time = nullptr;
    engine::Text* best = nullptr;
    engine::SceneObject* newBest = nullptr;
  };
  Panel panels[2];
  const engine::Text* scoreLabel = nullptr;
  sdk::LocalGameServices* services = nullptr;

  void OnFrame() override;
  void VisitReferences(engine::ReferenceVisitor& v) override {
    for (Panel& p : panels) {
      v(p.panel);
      v(p.time);
      v(p.best);
      v(p.newBest);
    }
    v(scoreLabel);
  }
  ENGINE_COMPONENT(GameOverSummary)

 private:
  bool wasOpen_[2] = {false, false};
};

}  // namespace contrail::content
