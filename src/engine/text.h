// SPDX-License-Identifier: MIT
#pragma once
/// A UI label: a line (or lines) of text drawn in its RectTransform.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

class Scene;

class Text : public Behaviour {
 public:
  std::string text;
  /// The string table's key the text comes from (see strings.h), or empty
  /// for a text the code sets itself (a score, a count). A keyed label
  /// follows a change of language (RelabelScene).
  std::string key;
  /// In canvas units.
  float fontSize = 36.0f;
  Vec4 color{1.0f};
  TextAlignment alignment = TextAlignment::MiddleCenter;
  /// Labels let touches through unless asked otherwise.
  bool raycastTarget = false;

  ENGINE_COMPONENT(Text)
};

/// Makes `label` show the text of `key` in the session's language, and keep
/// to it when the language changes.
void SetTextKey(Text& label, std::string_view key);

/// Every keyed label of the scene, and of its templates (so that what is
/// cloned later speaks the same language), shows its key's text again: the
/// language has changed.
void RelabelScene(const Scene& scene);

/// The share of its size a label may shrink to and still read as the same style.
inline constexpr float kShrinkFloorShare = 0.7f;

/// The smallest a label of `fontSize` (canvas units) shrinks to when its
/// text is too long for its box, before it wraps: 70 % of its size, which
/// still reads as the same style, and never under 32 units (12 points on a
/// phone of the reference width, the least a player reads at arm's length)
/// unless the label is set smaller than that itself.
float FloorFontSize(float fontSize);

/// The character of a label's text (UTF-8) that starts at byte `i`, with `i`
/// moved past it, for the front ends that draw labels. A byte that is not
/// UTF-8 reads as U+FFFD, the replacement mark, and moves `i` by one.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace engine
