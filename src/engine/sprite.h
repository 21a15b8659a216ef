// SPDX-License-Identifier: MIT
#pragma once
/// A picture asset shared by the widgets that show it: a name, a tint and
/// either RGBA pixels (kept, or made when the renderer asks for them) or the
/// name of a picture the renderer draws by code.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

/// A number no earlier sprite of this run had.
uint64_t NextSpriteSerial();

/// Plain data, held by shared_ptr; widgets never change a sprite they show.
struct Sprite {
  std::string name;
  /// Multiplied with the pixels (and the widget's own colour).
  Vec4 color{1.0f};
  /// Size of the picture in pixels (0 when procedural without pixels).
  int width = 0;
  int height = 0;
  /// width × height RGBA bytes, rows bottom first; empty for a plain or
  /// procedural sprite, and for one whose pixels are made on demand.
  std::vector<uint8_t> pixels;
  /// Makes the width × height RGBA bytes (rows bottom first) when asked, for a
  /// sprite that keeps none: the renderer calls it when it uploads the
  /// picture, keeps only the GPU's copy, and calls it again should it need the
  /// picture after letting that go. Each call gives the same bytes. Empty for
  /// a sprite with kept pixels or none.
  std::function<std::vector<uint8_t>()> pixelSource;
  /// Name of a picture the renderer makes by code ("circle", "rounded", …);
  /// empty for none.
  std::string procedural;
  /// Tells this sprite from an earlier one that lived at the same address (a
  /// cache keyed by address compares it). A copy shares it, and the picture.
  uint64_t serial = NextSpriteSerial();

  /// True when the sprite has a picture of pixels, kept or made on demand.
  bool HasPixels() const { return !pixels.empty() || static_cast<bool>(pixelSource); }
  /// The width × height RGBA bytes to upload: the kept ones, else those the
  /// source makes, held in `made` until the caller is done; null for none
  /// (and for a source that made a wrong number of bytes).
  const uint8_t* PixelsToUpload(std::vector<uint8_t>& made) const;
};

using SpritePtr = std::shared_ptr<const Sprite>;

/// A sprite of one colour, optionally drawn by code.
SpritePtr MakeSprite(std::string name, Vec4 color = Vec4(1.0f), std::string procedural = {});

}  // namespace engine
