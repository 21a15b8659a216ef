// SPDX-License-Identifier: MIT
#pragma once
/// Immediate-mode drawing for GUI-draw hooks: each call appends a command to
/// the draw list of the current frame, which the renderer reads after the
/// frame (and may clear). The list starts afresh with the first draw of a new
/// frame, so a headless run that never reads it does not grow it.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/rect_transform.h"
#include "engine/sprite.h"
#include "engine/text.h"

namespace engine {

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

struct GuiCommand {
  enum class Kind { Texture, Label };
  Kind kind = Kind::Texture;
  /// Screen pixels, origin bottom left.
  Rect rect;
  /// The drawn sprite (Texture); valid until the end of the frame's drawing,
  /// that is as long as the sprite's owner keeps it.
  const Sprite* sprite = nullptr;
  Vec4 color{1.0f};
  ScaleMode scaleMode = ScaleMode::StretchToFill;
  bool alphaBlend = true;
  /// Label only.
  float fontSize = 0.0f;
  TextAlignment alignment = TextAlignment::UpperLeft;
  /// Index into Gui::Texts() (Label).
  size_t textIndex = 0;
};

class Gui {
 public:
  /// Draws `sprite` over `rect`, blended over what is below unless `alphaBlend` is false.
  static void DrawTexture(const Rect& rect, const Sprite& sprite, ScaleMode mode = ScaleMode::StretchToFill,
                          bool alphaBlend = true, Vec4 color = Vec4(1.0f));
  static void Label(const Rect& rect, std::string_view text, float fontSize = 24.0f, Vec4 color = Vec4(1.0f),
                    TextAlignment alignment = TextAlignment::UpperLeft);

  static const std::vector<GuiCommand>& Commands();
  /// The text of a label command.
  static const std::string& TextOf(const GuiCommand& command);
  /// Empties the list (the renderer, after drawing it; tests).
  static void Clear();

 private:
  static void BeginAppend();
};

}  // namespace engine
