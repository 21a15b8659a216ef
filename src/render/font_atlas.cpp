// SPDX-License-Identifier: MIT
#include "render/font_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <stdexcept>

#include "render/font_ranges.h"
#include "render/line_breaks.h"

namespace render {

namespace {

uint32_t KernKey(size_t left, size_t right) { return static_cast<uint32_t>(left << 16 | right); }

std::vector<uint32_t> RangeCharacters() {
  std::vector<uint32_t> all;
  for (const CodepointRange& r : kFontRanges)
    for (uint32_t cp = r.first; cp <= r.last; ++cp) all.push_back(cp);
  return all;
}

constexpr int kGlyphPadding = 2;

}  // namespace

FontAtlas::FontAtlas(const uint8_t* data, size_t size, float bakePixelHeight) : bake_(bakePixelHeight) {
  const std::vector<uint32_t> characters = RangeCharacters();
  const FontSource one{{data, data ? size : 0}, characters};
  Bake({&one, 1});
}

FontAtlas::FontAtlas(std::span<const FontSource> fonts, float bakePixelHeight) : bake_(bakePixelHeight) {
  Bake(fonts);
}

void FontAtlas::Bake(std::span<const FontSource> fonts) {
  if (fonts.empty()) throw std::runtime_error("the font atlas was given no font");
  std::vector<stbtt_fontinfo> infos(fonts.size());
  for (size_t f = 0; f < fonts.size(); ++f) {
    const uint8_t* data = fonts[f].data.data();
    if (!data || fonts[f].data.size() < 12 || stbtt_GetNumberOfFonts(data) < 1)
      throw std::runtime_error("the bundled font is not a TrueType font");
    if (!stbtt_InitFont(&infos[f], data, stbtt_GetFontOffsetForIndex(data, 0)))
      throw std::runtime_error("the bundled font cannot be read");
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&infos[0], &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&infos[0], bake_);
  ascent_ = ascent * scale;
  lineHeight_ = (ascent - descent + gap) * scale;
  // The other fonts are drawn at the first one's em, so that a Chinese
  // character stands as tall beside a Latin letter as its designer meant.
  const float em = scale / stbtt_ScaleForMappingEmToPixels(&infos[0], 1.0f);

  // Each character from the first font that holds it.
  std::vector<std::vector<int>> wanted(fonts.size());
  for (size_t f = 0; f < fonts.size(); ++f) {
    for (const uint32_t cp : fonts[f].characters) {
      if (stbtt_FindGlyphIndex(&infos[f], static_cast<int>(cp)) <= 0) continue;
      const auto at = std::lower_bound(slots_.begin(), slots_.end(), std::pair<uint32_t, uint32_t>(cp, 0));
      if (at != slots_.end() && at->first == cp) continue;
      slots_.insert(at, {cp, 0});
      wanted[f].push_back(static_cast<int>(cp));
    }
  }
  std::vector<stbtt_packedchar> packed;
  std::vector<stbtt_pack_range> ranges;
  size_t count = 0;
  for (const auto& w : wanted) count += w.size();
  packed.resize(count);
  // A tall enough atlas for the glyphs: the Latin ones alone fill about half
  // of 2048 × 1024 at the bake size; each pass that runs out doubles it.
  for (height_ = 1024;; height_ *= 2) {
    if (height_ > 8192) throw std::runtime_error("the font atlas is too small for the bundled fonts");
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, pixels_.data(), width_, height_, 0, kGlyphPadding, nullptr))
      throw std::runtime_error("the font atlas cannot be made");
    // No oversampling: the bake is larger than the interface draws most
    // text, so a glyph is shrunk, not stretched, and twice across (half the
    // atlas again, a megabyte) showed no difference on screen.
    stbtt_PackSetOversampling(&pack, 1, 1);
    bool all = true;
    size_t slot = 0;
    for (size_t f = 0; f < fonts.size() && all; ++f) {
      if (wanted[f].empty()) continue;
      stbtt_pack_range r{};
      r.font_size = f == 0 ? bake_ : STBTT_POINT_SIZE(em);
      r.array_of_unicode_codepoints = wanted[f].data();
      r.num_chars = static_cast<int>(wanted[f].size());
      r.chardata_for_range = packed.data() + slot;
      all = stbtt_PackFontRanges(&pack, fonts[f].data.data(), 0, &r, 1) != 0;
      slot += wanted[f].size();
    }
    stbtt_PackEnd(&pack);
    if (all) break;
  }

  // The glyphs fill only the top rows of the bake: the texture keeps those.
  int usedRows = 1;
  for (const stbtt_packedchar& c : packed) usedRows = std::max(usedRows, c.y1 + kGlyphPadding);
  const int rows = (usedRows + 15) / 16 * 16;
  if (rows < height_) {
    height_ = rows;
    pixels_.resize(static_cast<size_t>(width_) * height_);
    pixels_.shrink_to_fit();
  }
  // Slots in the packing's order: font by font, each font's characters as wanted.
  glyphs_.resize(count);
  size_t slot = 0;
  for (size_t f = 0; f < fonts.size(); ++f) {
    for (const int cp : wanted[f]) {
      float x = 0, y = 0;
      stbtt_aligned_quad q;
      stbtt_GetPackedQuad(packed.data(), width_, height_, static_cast<int>(slot), &x, &y, &q, 0);
      glyphs_[slot] = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, x};
      std::lower_bound(slots_.begin(), slots_.end(), std::pair<uint32_t, uint32_t>(cp, 0))->second =
          static_cast<uint32_t>(slot);
      ++slot;
    }
  }
  const auto question = std::lower_bound(slots_.begin(), slots_.end(), std::pair<uint32_t, uint32_t>('?', 0));
  if (question == slots_.end() || question->first != '?')
    throw std::runtime_error("the bundled font has no '?'");
  questionSlot_ = question->second;
  for (uint32_t cp = 0; cp < 128; ++cp) {
    const auto it = std::lower_bound(slots_.begin(), slots_.end(), std::pair<uint32_t, uint32_t>(cp, 0));
    asciiSlots_[cp] = it != slots_.end() && it->first == cp ? it->second : questionSlot_;
  }
  ReadKerning(&infos[0], fonts[0].characters, scale);
}

void FontAtlas::ReadKerning(const stbtt_fontinfo* info, std::span<const uint32_t> characters, float scale) {
  // The font's kern table, from glyph numbers to the atlas's slots: pairs of
  // glyphs the atlas does not draw from this font are left out.
  const int length = stbtt_GetKerningTableLength(info);
  if (length <= 0) return;
  std::vector<stbtt_kerningentry> table(static_cast<size_t>(length));
  table.resize(static_cast<size_t>(stbtt_GetKerningTable(info, table.data(), length)));
  std::vector<int> slotOfGlyph;
  for (const uint32_t cp : characters) {
    const int glyph = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
    if (glyph <= 0) continue;
    if (static_cast<size_t>(glyph) >= slotOfGlyph.size())
      slotOfGlyph.resize(static_cast<size_t>(glyph) + 1, -1);
    slotOfGlyph[static_cast<size_t>(glyph)] = static_cast<int>(&Find(cp) - glyphs_.data());
  }
  auto slotOf = [&](int glyph) {
    return glyph >= 0 && static_cast<size_t>(glyph) < slotOfGlyph.size()
               ? slotOfGlyph[static_cast<size_t>(glyph)]
               : -1;
  };
  for (const stbtt_kerningentry& e : table) {
    const int left = slotOf(e.glyph1), right = slotOf(e.glyph2);
    if (left < 0 || right < 0 || e.advance == 0) continue;
    kerning_.emplace_back(KernKey(static_cast<size_t>(left), static_cast<size_t>(right)), e.advance * scale);
  }
  std::sort(kerning_.begin(), kerning_.end());
}

float FontAtlas::Kern(const Glyph* left, const Glyph& right) const {
  if (!left || kerning_.empty()) return 0;
  const uint32_t key =
      KernKey(static_cast<size_t>(left - glyphs_.data()), static_cast<size_t>(&right - glyphs_.data()));
  const auto it = std::lower_bound(kerning_.begin(), kerning_.end(), std::pair<uint32_t, float>(key, -1e30f));
  return it != kerning_.end() && it->first == key ? it->second : 0;
}

void FontAtlas::ReleasePixels() {
  pixels_.clear();
  pixels_.shrink_to_fit();
}

const FontAtlas::Glyph& FontAtlas::Find(uint32_t cp) const {
  if (cp < 128) return glyphs_[asciiSlots_[cp]];
  const auto it = std::lower_bound(slots_.begin(), slots_.end(), std::pair<uint32_t, uint32_t>(cp, 0));
  return glyphs_[it != slots_.end() && it->first == cp ? it->second : questionSlot_];
}

float FontAtlas::MeasureLine(std::string_view text, float fontSize) const {
  float w = 0;
  const Glyph* previous = nullptr;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') break;
    const Glyph& g = Find(cp);
    w += Kern(previous, g) + g.advance;
    previous = &g;
  }
  return w * fontSize / bake_;
}

void FontAtlas::BreakLines(std::string_view text, float fontSize, float maxWidth) const {
  lines_.clear();
  const float s = fontSize / bake_;
  size_t lineStart = 0;
  // The last place the line may break: where the line would end, where the
  // next would start (past a space), and the width up to the next's start.
  size_t breakEnd = std::string_view::npos, breakResume = 0;
  float widthAtBreak = 0;
  float width = 0;
  uint32_t left = 0;  // the character before, 0 at a line's start
  const Glyph* previous = nullptr;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') {
      lines_.emplace_back(lineStart, at);
      lineStart = i;
      breakEnd = std::string_view::npos;
      width = 0;
      left = 0;
      previous = nullptr;
      continue;
    }
    if (left != 0 && left != ' ' && cp != ' ' && MayBreakBetween(left, cp)) {
      breakEnd = at;
      breakResume = at;
      widthAtBreak = width;
    }
    const Glyph& g = Find(cp);
    const float advance = (Kern(previous, g) + g.advance) * s;
    previous = &g;
    left = cp;
    if (cp == ' ') {
      breakEnd = at;
      breakResume = i;
      widthAtBreak = width + advance;
    } else if (width + advance > maxWidth && breakEnd != std::string_view::npos && maxWidth > 0) {
      // What runs over starts the next line; a single word longer than the
      // line stays whole (Layout shrinks it).
      lines_.emplace_back(lineStart, breakEnd);
      lineStart = breakResume;
      width -= widthAtBreak;
      breakEnd = std::string_view::npos;
    }
    width += advance;
  }
  lines_.emplace_back(lineStart, text.size());
}

engine::Rect FontAtlas::Place(std::string_view text, float fontSize, const engine::Rect& rect,
                              engine::TextAlignment alignment, std::vector<GlyphQuad>& out) const {
  const float s = fontSize / bake_;
  const float lineHeight = lineHeight_ * s;
  const float blockHeight = lineHeight * static_cast<float>(lines_.size());
  const int a = static_cast<int>(alignment);
  const int column = a % 3;  // left, centre, right
  const int row = a / 3;     // upper, middle, lower
  const float top = rect.y + rect.height;
  float blockTop = top;
  if (row == 1) blockTop = top - (rect.height - blockHeight) * 0.5f;
  if (row == 2) blockTop = rect.y + blockHeight;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (size_t l = 0; l < lines_.size(); ++l) {
    std::string_view line = text.substr(lines_[l].first, lines_[l].second - lines_[l].first);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    const float w = MeasureLine(line, fontSize);
    float x = rect.x;
    if (column == 1) x = rect.x + (rect.width - w) * 0.5f;
    if (column == 2) x = rect.x + rect.width - w;
    const float baseline = blockTop - ascent_ * s - lineHeight * static_cast<float>(l);
    const Glyph* previous = nullptr;
    for (size_t i = 0; i < line.size();) {
      const Glyph& g = Find(NextCodepoint(line, i));
      x += Kern(previous, g) * s;
      previous = &g;
      if (g.x1 > g.x0) {
        const GlyphQuad q{
            x + g.x0 * s, baseline - g.y1 * s, x + g.x1 * s, baseline - g.y0 * s, g.u0, g.v0, g.u1, g.v1};
        out.push_back(q);
        x0 = std::min(x0, q.x0);
        y0 = std::min(y0, q.y0);
        x1 = std::max(x1, q.x1);
        y1 = std::max(y1, q.y1);
      }
      x += g.advance * s;
    }
  }
  if (x1 < x0) return engine::Rect{rect.x, rect.y, 0, 0};
  return engine::Rect{x0, y0, x1 - x0, y1 - y0};
}

namespace {

// How far a glyph may stand past its box before it counts as running out:
// a letter's overhang into the side bearing, less than a pixel.
constexpr float kSlack = 0.75f;

bool Inside(const engine::Rect& drawn, const engine::Rect& box) {
  if (drawn.width <= 0) return true;
  return drawn.x >= box.x - kSlack && drawn.y >= box.y - kSlack &&
         drawn.x + drawn.width <= box.x + box.width + kSlack &&
         drawn.y + drawn.height <= box.y + box.height + kSlack;
}

}  // namespace

TextFit FontAtlas::Layout(std::string_view text, float fontSize, const engine::Rect& rect,
                          engine::TextAlignment alignment, std::vector<GlyphQuad>& out,
                          float floorSize) const {
  if (text.empty() || fontSize <= 0) return {};
  const size_t first = out.size();
  float size = fontSize;
  // Most labels fit at their own size: one pass. Those that do not are laid
  // out again a step smaller each time (a few passes, for the few that need
  // them); past the floor the steps go on, as a text never leaves its box,
  // to a size no one would set (a box too small to hold anything).
  constexpr float kStep = 0.94f;
  constexpr float kSmallest = 2.0f;
  // A label without a box (no width or no height) is placed at its point as
  // set: there is nothing to keep it inside.
  const bool boxed = rect.width > 0 && rect.height > 0;
  for (;;) {
    BreakLines(text, size, rect.width);
    const engine::Rect drawn = Place(text, size, rect, alignment, out);
    if (!boxed || Inside(drawn, rect) || size <= kSmallest) return {size, lines_.size(), drawn};
    out.resize(first);
    float next = size * kStep;
    // A line too wide by a margin goes straight to about the size where it
    // would fit, when that is smaller than a step.
    if (drawn.width > rect.width && rect.width > 0) next = std::min(next, size * rect.width / drawn.width);
    // The floor itself is tried before anything below it.
    if (size > floorSize && next < floorSize) next = floorSize;
    size = std::max(next, kSmallest);
  }
}

}  // namespace render
