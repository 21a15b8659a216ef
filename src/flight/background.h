// SPDX-License-Identifier: MIT
#pragma once
/// Draws one picture over the whole screen behind the game's widgets.

#include "engine/behaviour.h"
#include "engine/rect_transform.h"
#include "engine/sprite.h"

namespace contrail {

class Background : public engine::Behaviour {
 public:
  engine::SpritePtr _texture;

  /// The screen as it was when the background was created, in pixels.
  const engine::Rect& DrawRect() const { return _rect; }

 protected:
  void OnCreate() override;
  void OnGui() override;

 private:
  engine::Rect _rect;

  ENGINE_COMPONENT(Background)
};

}  // namespace contrail
