#pragma once
/// A UI picture: a sprite tinted by a colour, filling its RectTransform.
/// Disabling the behaviour hides the picture and lets touches pass through.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace engine {

class Image : public Behaviour {
 public:
  /// May be null: the image is then a plain rectangle of `color`.
  SpritePtr sprite;
  Vec4 color{1.0f};
  /// Touches that land on it stop here (and reach the widgets it belongs to).
  bool raycastTarget = true;
  bool preserveAspect = false;

  ENGINE_COMPONENT(Image)
};

}  // namespace engine
