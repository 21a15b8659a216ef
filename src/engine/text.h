#pragma once
/// A UI label: a line (or lines) of text drawn in its RectTransform.

#include <string>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Behaviour {
 public:
  std::string text;
  /// In canvas units.
  float fontSize = 36.0f;
  Vec4 color{1.0f};
  TextAlignment alignment = TextAlignment::MiddleCenter;
  /// Labels let touches through unless asked otherwise.
  bool raycastTarget = false;

  ENGINE_COMPONENT(Text)
};

}  // namespace engine
