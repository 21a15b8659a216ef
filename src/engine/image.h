// SPDX-License-Identifier: MIT
#pragma once
/// A UI picture: a sprite tinted by a colour, filling its RectTransform.
/// Disabling the behaviour hides the picture and lets touches pass through.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace engine {

class SceneObject;

class Image : public Behaviour {
 public:
  /// May be null: the image is then a plain rectangle of `color`.
  SpritePtr sprite;
  Vec4 color{1.0f};
  /// Touches that land on it stop here (and reach the widgets it belongs to).
  bool raycastTarget = true;
  bool preserveAspect = false;
  /// On a popup's backdrop: seconds the popup stays undrawn after it opens
  /// before it eases in (it is open, and scripts may use it, all along).
  float entranceDelay = 0.0f;
  /// Drawn as that object moves, fades and waits with its popup (a focus
  /// ring over a button), not as the image's own place in the tree would.
  const SceneObject* movesWith = nullptr;

  ENGINE_COMPONENT(Image)
};

}  // namespace engine
