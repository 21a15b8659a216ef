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
class Toast;
}  // namespace contrail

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

/// Keeps the plate behind the score as wide as the number on it, so that the
/// score reads over white clouds and pale fields alike.
class ScorePlate : public engine::Behaviour {
 public:
  const engine::Text* score = nullptr;
  engine::SceneObject* plate = nullptr;
  /// Width of the plate around one digit, and what each further one adds,
  /// in reference pixels.
  float baseWidth = 200.0f, digitWidth = 100.0f;

  /// The plate's width for a score written with `characters` characters.
  float WidthFor(size_t characters) const;

  void OnFrame() override;
  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(score);
    v(plate);
  }
  ENGINE_COMPONENT(ScorePlate)

 private:
  size_t shownLength_ = 0;
};

/// The best time on the menu ("Best 72 s"), hidden until there is one. The
/// board is read once, when the menu first shows; after that each game's
/// score is taken from the score label while the game layer shows, so showing
/// the menu never waits for the disk.
class MenuBest : public engine::Behaviour {
 public:
  const engine::SceneObject* menu = nullptr;
  const engine::SceneObject* gameLayer = nullptr;
  const engine::Text* scoreLabel = nullptr;
  engine::Text* label = nullptr;
  /// Shown with the label (its band); may be absent.
  engine::SceneObject* shown = nullptr;
  sdk::LocalGameServices* services = nullptr;

  int64_t Best() const { return best_; }

  void OnFrame() override;
  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(menu);
    v(gameLayer);
    v(scoreLabel);
    v(label);
    v(shown);
  }
  ENGINE_COMPONENT(MenuBest)

 private:
  bool read_ = false;
  int64_t best_ = 0;
  int64_t written_ = -1;
  uint32_t writtenIn_ = 0;
};

/// A toast when an achievement unlocks ("Achievement unlocked: Pilot
/// Officer"). Built only where the game is seen: it raises nothing on the bus.
class UnlockToast : public engine::Behaviour {
 public:
  sdk::LocalGameServices* services = nullptr;
  Toast* toast = nullptr;

  static std::string MessageFor(const std::string& title);

  void VisitReferences(engine::ReferenceVisitor& v) override { v(toast); }
  ENGINE_COMPONENT(UnlockToast)

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Unlocked(const std::string& title);
  bool listening_ = false;
};

}  // namespace contrail::content
