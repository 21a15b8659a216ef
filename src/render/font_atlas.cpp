// SPDX-License-Identifier: MIT
#include "render/font_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <stdexcept>

#include "render/font_ranges.h"

namespace render {

namespace {

// '?' stands in for what the font does not hold; the first range starts at
// the space, so it is slot '?' - ' '.
static_assert(kFontRanges[0].first == ' ' && kFontRanges[0].last >= '?');

uint32_t KernKey(size_t left, size_t right) { return static_cast<uint32_t>(left << 16 | right); }

}  // namespace

FontAtlas::FontAtlas(const uint8_t* data, size_t size, float bakePixelHeight) : bake_(bakePixelHeight) {
  if (!data || size < 12 || stbtt_GetNumberOfFonts(data) < 1)
    throw std::runtime_error("the bundled font is not a TrueType font");
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)))
    throw std::runtime_error("the bundled font cannot be read");
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, bake_);
  ascent_ = ascent * scale;
  lineHeight_ = (ascent - descent + gap) * scale;

  pixels_.assign(static_cast<size_t>(width_) * height_, 0);
  stbtt_pack_context pack;
  constexpr int kGlyphPadding = 2;
  if (!stbtt_PackBegin(&pack, pixels_.data(), width_, height_, 0, kGlyphPadding, nullptr))
    throw std::runtime_error("the font atlas cannot be made");
  // No oversampling: the bake is larger than the interface draws most text,
  // so a glyph is shrunk, not stretched, and twice across (half the atlas
  // again, a megabyte) showed no difference on screen.
  stbtt_PackSetOversampling(&pack, 1, 1);
  std::vector<stbtt_packedchar> packed;
  uint32_t slot = 0;
  for (const CodepointRange& r : kFontRanges) {
    const int count = static_cast<int>(r.last - r.first + 1);
    packed.resize(slot + static_cast<size_t>(count));
    if (!stbtt_PackFontRange(&pack, data, 0, bake_, static_cast<int>(r.first), count, packed.data() + slot))
      throw std::runtime_error("the font atlas is too small for the bundled font");
    ranges_.emplace_back(r.first, slot);
    rangeCounts_.push_back(count);
    slot += static_cast<uint32_t>(count);
  }
  stbtt_PackEnd(&pack);

  // The glyphs fill only the top rows of the bake: the texture keeps those,
  // to a power of two so that every glyph's texel rows stay exactly where
  // they were.
  int usedRows = 1;
  for (const stbtt_packedchar& c : packed) usedRows = std::max(usedRows, c.y1 + kGlyphPadding);
  int rows = 1;
  while (rows < usedRows) rows *= 2;
  if (rows < height_) {
    height_ = rows;
    pixels_.resize(static_cast<size_t>(width_) * height_);
    pixels_.shrink_to_fit();
  }
  for (uint32_t k = 0; k < slot; ++k) {
    float x = 0, y = 0;
    stbtt_aligned_quad q;
    stbtt_GetPackedQuad(packed.data(), width_, height_, static_cast<int>(k), &x, &y, &q, 0);
    glyphs_.push_back({q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, x});
  }
  ReadKerning(&info, scale);
}

void FontAtlas::ReadKerning(const stbtt_fontinfo* info, float scale) {
  // The font's kern table, from glyph numbers to the atlas's slots: pairs of
  // glyphs the atlas does not draw are left out.
  const int length = stbtt_GetKerningTableLength(info);
  if (length <= 0) return;
  std::vector<stbtt_kerningentry> table(static_cast<size_t>(length));
  table.resize(static_cast<size_t>(stbtt_GetKerningTable(info, table.data(), length)));
  std::vector<int> slotOfGlyph;
  for (size_t r = 0; r < ranges_.size(); ++r) {
    for (int k = 0; k < rangeCounts_[r]; ++k) {
      const int glyph = stbtt_FindGlyphIndex(info, static_cast<int>(ranges_[r].first) + k);
      if (glyph <= 0) continue;
      if (static_cast<size_t>(glyph) >= slotOfGlyph.size())
        slotOfGlyph.resize(static_cast<size_t>(glyph) + 1, -1);
      slotOfGlyph[static_cast<size_t>(glyph)] = static_cast<int>(ranges_[r].second) + k;
    }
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
  for (size_t r = 0; r < ranges_.size(); ++r) {
    if (cp >= ranges_[r].first && cp < ranges_[r].first + static_cast<uint32_t>(rangeCounts_[r]))
      return glyphs_[ranges_[r].second + (cp - ranges_[r].first)];
  }
  return glyphs_['?' - 32];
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
  size_t lastSpace = std::string_view::npos;  // a break may go here
  float width = 0;
  float widthAtSpace = 0;
  const Glyph* previous = nullptr;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') {
      lines_.emplace_back(lineStart, at);
      lineStart = i;
      lastSpace = std::string_view::npos;
      width = 0;
      previous = nullptr;
      continue;
    }
    const Glyph& g = Find(cp);
    const float advance = (Kern(previous, g) + g.advance) * s;
    previous = &g;
    if (cp == ' ') {
      lastSpace = at;
      widthAtSpace = width + advance;
    } else if (width + advance > maxWidth && lastSpace != std::string_view::npos && maxWidth > 0) {
      // The word that runs over starts the next line; a single word longer
      // than the line stays whole and overflows.
      lines_.emplace_back(lineStart, lastSpace);
      lineStart = lastSpace + 1;
      width -= widthAtSpace;
      lastSpace = std::string_view::npos;
    }
    width += advance;
  }
  lines_.emplace_back(lineStart, text.size());
}

void FontAtlas::Layout(std::string_view text, float fontSize, const engine::Rect& rect,
                       engine::TextAlignment alignment, std::vector<GlyphQuad>& out) const {
  if (text.empty() || fontSize <= 0) return;
  BreakLines(text, fontSize, rect.width);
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
      if (g.x1 > g.x0)
        out.push_back(
            {x + g.x0 * s, baseline - g.y1 * s, x + g.x1 * s, baseline - g.y0 * s, g.u0, g.v0, g.u1, g.v1});
      x += g.advance * s;
    }
  }
}

}  // namespace render
