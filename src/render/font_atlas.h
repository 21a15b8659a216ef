// SPDX-License-Identifier: MIT
#pragma once
/// The bundled font baked into one greyscale atlas, and the layout of labels
/// into glyph quads in screen pixels.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/rect_transform.h"
#include "engine/text.h"

struct stbtt_fontinfo;

namespace render {

/// One glyph to draw: a screen rectangle (pixels, origin bottom left; y0 its
/// bottom, y1 its top) and the part of the atlas it shows (u right, v down
/// the atlas rows, so v0 goes with the top edge).
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

/// Built once from TrueType bytes (which it copies what it needs from and
/// does not keep). Covers the characters of font_ranges.h; other characters
/// show as '?'. Text is kerned by the font's kern table where it has one.
class FontAtlas {
 public:
  /// Throws std::runtime_error when the bytes are not a usable font.
  FontAtlas(const uint8_t* data, size_t size, float bakePixelHeight = 64.0f);

  int Width() const { return width_; }
  int Height() const { return height_; }
  /// Width × Height coverage bytes, top row first (empty once released).
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  /// Drops the coverage bytes once a texture holds them; the layout goes on
  /// working without them.
  void ReleasePixels();

  /// Distance between baselines for a font size, pixels.
  float LineHeight(float fontSize) const { return lineHeight_ * fontSize / bake_; }
  /// Width of one line of `text` (no line breaks) at `fontSize`.
  float MeasureLine(std::string_view text, float fontSize) const;

  /// Lays `text` out in `rect` at `fontSize` pixels: lines break at '\n' and
  /// between words that would run past the rectangle's width, and the block
  /// is placed by `alignment`. Appends to `out` (which keeps its capacity).
  void Layout(std::string_view text, float fontSize, const engine::Rect& rect,
              engine::TextAlignment alignment, std::vector<GlyphQuad>& out) const;

 private:
  struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // offsets from the pen, y down, at the bake size
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
  };
  const Glyph& Find(uint32_t codepoint) const;
  void ReadKerning(const stbtt_fontinfo* info, float scale);
  /// The kerning between two glyphs drawn one after the other, at the bake
  /// size; none after the start of a line (`left` null).
  float Kern(const Glyph* left, const Glyph& right) const;
  /// Ends of the lines of `text` once wrapped to `maxWidth` (byte offsets,
  /// each line [start, end)).
  void BreakLines(std::string_view text, float fontSize, float maxWidth) const;

  int width_ = 2048;
  int height_ = 1024;
  float bake_;
  float ascent_ = 0, lineHeight_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<Glyph> glyphs_;                          // by slot
  std::vector<std::pair<uint32_t, uint32_t>> ranges_;  // first codepoint, first slot
  std::vector<int> rangeCounts_;
  std::vector<std::pair<uint32_t, float>> kerning_;  // (left slot << 16 | right slot), sorted
  mutable std::vector<std::pair<size_t, size_t>> lines_;
};

/// Labels are laid out character by character as the engine reads them.
using engine::NextCodepoint;

}  // namespace render
