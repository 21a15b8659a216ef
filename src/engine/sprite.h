#pragma once
/// A picture asset shared by the widgets that show it: a name, a tint and
/// either RGBA pixels or the name of a picture the renderer draws by code.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

/// Plain data, held by shared_ptr; widgets never change a sprite they show.
struct Sprite {
  std::string name;
  /// Multiplied with the pixels (and the widget's own colour).
  Vec4 color{1.0f};
  /// Size of the picture in pixels (0 when procedural without pixels).
  int width = 0;
  int height = 0;
  /// width × height RGBA bytes, rows bottom first; empty for a plain or
  /// procedural sprite.
  std::vector<uint8_t> pixels;
  /// Name of a picture the renderer makes by code ("circle", "rounded", …);
  /// empty for none.
  std::string procedural;
};

using SpritePtr = std::shared_ptr<const Sprite>;

/// A sprite of one colour, optionally drawn by code.
SpritePtr MakeSprite(std::string name, Vec4 color = Vec4(1.0f), std::string procedural = {});

}  // namespace engine
