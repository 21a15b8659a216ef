// SPDX-License-Identifier: MIT
#pragma once
/// The interface's fonts baked into one greyscale atlas, and the layout of
/// labels into glyph quads in screen pixels: a label too long for its box
/// shrinks, then wraps, and stays inside it.

#include <cstddef>
#include <cstdint>
#include <span>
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

/// One font to bake: its TrueType or OpenType bytes and the characters to
/// take from it.
struct FontSource {
  std::span<const uint8_t> data;
  std::span<const uint32_t> characters;
};

/// How a label came out: the size it was drawn at, and whether it was kept
/// inside its rectangle at that size or larger than its floor.
struct TextFit {
  float fontSize = 0;
  size_t lines = 0;
  /// Its drawn glyphs' bounds (screen pixels, origin bottom left), empty
  /// (width 0) when nothing was drawn.
  engine::Rect bounds{};
};

/// Built from fonts' bytes (which it copies what it needs from and does not
/// keep). A character is drawn from the first font that holds it; other
/// characters show as '?'. The first font sets the line height and the
/// baseline, and the others are drawn at its em size. Text is kerned by the
/// first font's kern table where it has one.
class FontAtlas {
 public:
  /// The fonts in the order a character is looked for in them; the first
  /// must hold '?'. Throws std::runtime_error when one is not a usable font.
  explicit FontAtlas(std::span<const FontSource> fonts, float bakePixelHeight = 64.0f);
  /// One font, for the characters of font_ranges.h.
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
  /// between words (between characters in Japanese and Chinese) that would
  /// run past the rectangle's width, and the block is placed by `alignment`.
  /// Where the text's glyphs would leave the rectangle, it is drawn at the
  /// largest smaller size at which they stay inside, down to `floorSize`;
  /// at the floor it wraps; and should even that leave the rectangle (a word
  /// too long for the line), it shrinks on below the floor, as nothing may
  /// run out of its box. A rectangle without width or height is no box: the
  /// text is drawn at its size. Appends to `out` (which keeps its capacity).
  TextFit Layout(std::string_view text, float fontSize, const engine::Rect& rect,
                 engine::TextAlignment alignment, std::vector<GlyphQuad>& out, float floorSize = 0) const;

 private:
  struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // offsets from the pen, y down, at the bake size
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
  };
  const Glyph& Find(uint32_t codepoint) const;
  void Bake(std::span<const FontSource> fonts);
  void ReadKerning(const stbtt_fontinfo* info, std::span<const uint32_t> characters, float scale);
  /// The kerning between two glyphs drawn one after the other, at the bake
  /// size; none after the start of a line (`left` null).
  float Kern(const Glyph* left, const Glyph& right) const;
  /// Ends of the lines of `text` once wrapped to `maxWidth` (byte offsets,
  /// each line [start, end)).
  void BreakLines(std::string_view text, float fontSize, float maxWidth) const;
  /// Lays out the lines BreakLines found; returns the glyphs' bounds.
  engine::Rect Place(std::string_view text, float fontSize, const engine::Rect& rect,
                     engine::TextAlignment alignment, std::vector<GlyphQuad>& out) const;

  int width_ = 2048;
  int height_ = 1024;
  float bake_;
  float ascent_ = 0, lineHeight_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<Glyph> glyphs_;                         // by slot
  std::vector<std::pair<uint32_t, uint32_t>> slots_;  // codepoint, slot; by codepoint
  uint32_t asciiSlots_[128] = {};                     // the common case, looked up directly
  uint32_t questionSlot_ = 0;
  std::vector<std::pair<uint32_t, float>> kerning_;  // (left slot << 16 | right slot), sorted
  mutable std::vector<std::pair<size_t, size_t>> lines_;
};

/// Labels are laid out character by character as the engine reads them.
using engine::NextCodepoint;

}  // namespace render
