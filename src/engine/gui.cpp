// SPDX-License-Identifier: MIT
#include "engine/gui.h"

#include "engine/runtime.h"
#include "engine/session_slots.h"

namespace engine {

namespace {

struct DrawList {
  std::vector<GuiCommand> commands;
  // Label texts kept between frames so that their storage is reused.
  std::vector<std::string> texts;
  // Entries of `texts` in use this frame; later ones are leftovers waiting for reuse.
  size_t textCount = 0;
  uint64_t frame = 0;
};

DrawList& List() {
  // One per thread, as the session it draws (engine/session_slots.h).
  static thread_local DrawList list;
  // The commands point at sprites of the session's scene.
  static thread_local const bool enrolled = (ResetAtSessionEnd(&Gui::Clear), true);
  (void)enrolled;
  return list;
}

uint64_t CurrentFrame() { return Runtime::Exists() ? Runtime::Get().GetTime().frameCount : 0; }

}  // namespace

void Gui::BeginAppend() {
  DrawList& l = List();
  const uint64_t frame = CurrentFrame();
  if (frame != l.frame) {
    l.commands.clear();
    l.textCount = 0;
    l.frame = frame;
  }
}

void Gui::DrawTexture(const Rect& rect, const Sprite& sprite, ScaleMode mode, bool alphaBlend, Vec4 color) {
  BeginAppend();
  GuiCommand c;
  c.kind = GuiCommand::Kind::Texture;
  c.rect = rect;
  c.sprite = &sprite;
  c.color = color;
  c.scaleMode = mode;
  c.alphaBlend = alphaBlend;
  List().commands.push_back(c);
}

void Gui::Label(const Rect& rect, std::string_view text, float fontSize, Vec4 color,
                TextAlignment alignment) {
  BeginAppend();
  DrawList& l = List();
  // Grows only when no kept string is free: with 3 kept and textCount 1, the label overwrites
  // texts[1].
  if (l.textCount == l.texts.size()) l.texts.emplace_back();
  l.texts[l.textCount].assign(text);
  GuiCommand c;
  c.kind = GuiCommand::Kind::Label;
  c.rect = rect;
  c.color = color;
  c.fontSize = fontSize;
  c.alignment = alignment;
  c.textIndex = l.textCount++;
  l.commands.push_back(c);
}

const std::vector<GuiCommand>& Gui::Commands() {
  DrawList& l = List();
  // A list left from an earlier frame (or an earlier runtime) is stale.
  if (l.frame != CurrentFrame()) {
    // The stamp stays old, so the next BeginAppend clears once more, harmlessly.
    l.commands.clear();
    l.textCount = 0;
  }
  return l.commands;
}

const std::string& Gui::TextOf(const GuiCommand& command) {
  static const std::string kEmpty;
  const DrawList& l = List();
  // An index at or past textCount, as in a command copied before a clear, gives the empty text
  // instead of a leftover.
  return command.kind == GuiCommand::Kind::Label && command.textIndex < l.textCount
             ? l.texts[command.textIndex]
             : kEmpty;
}

void Gui::Clear() {
  DrawList& l = List();
  l.commands.clear();
  l.textCount = 0;
}

}  // namespace engine
