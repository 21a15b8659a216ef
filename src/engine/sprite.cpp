// SPDX-License-Identifier: MIT
#include "engine/sprite.h"

#include <atomic>

namespace engine {

// Numbers sprites from one counter shared by all threads, where relaxed order is enough because
// only uniqueness matters, and supplies their pixel bytes.
uint64_t NextSpriteSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

const uint8_t* Sprite::PixelsToUpload(std::vector<uint8_t>& made) const {
  if (!pixels.empty()) return pixels.data();
  if (!pixelSource) return nullptr;
  made = pixelSource();
  // A 2 × 3 picture needs 24 bytes; a negative side counts as 0.
  const size_t expected = static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 4;
  return made.empty() || made.size() != expected ? nullptr : made.data();
}

SpritePtr MakeSprite(std::string name, Vec4 color, std::string procedural) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->color = color;
  s->procedural = std::move(procedural);
  return s;
}

}  // namespace engine
