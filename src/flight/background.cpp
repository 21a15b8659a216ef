// SPDX-License-Identifier: MIT
#include "flight/background.h"

#include "engine/gui.h"
#include "engine/input.h"
#include "engine/runtime.h"

namespace contrail {

void Background::OnCreate() {
  const engine::Input& input = engine::Runtime::Get().GetInput();
  _rect = engine::Rect{0.0f, 0.0f, input.ScreenWidth(), input.ScreenHeight()};
}

void Background::OnGui() {
  if (!_texture) return;
  engine::Gui::DrawTexture(_rect, *_texture, engine::ScaleMode::StretchToFill, true);
  // Drawn a second time with the plain draw, as the picture has always been shown.
  engine::Gui::DrawTexture(_rect, *_texture);
}

}  // namespace contrail
