// SPDX-License-Identifier: MIT
#include "render/font_atlas.h"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "content/font_data.h"
#include "render/font_ranges.h"

namespace render {
namespace {

class FontAtlasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!bytes.empty()) font_ = std::make_unique<FontAtlas>(bytes.data(), bytes.size());
  }
  static void TearDownTestSuite() { font_.reset(); }
  void SetUp() override {
    if (!font_) GTEST_SKIP() << "DejaVu Sans is not installed";
  }

  std::vector<GlyphQuad> Lay(std::string_view text, engine::Rect rect,
                             engine::TextAlignment a = engine::TextAlignment::UpperLeft, float size = 20) {
    std::vector<GlyphQuad> out;
    font_->Layout(text, size, rect, a, out);
    return out;
  }
  static std::unique_ptr<FontAtlas> font_;
};

std::unique_ptr<FontAtlas> FontAtlasTest::font_;

TEST_F(FontAtlasTest, AlignmentPlacesTheBlockInItsRectangle) {
  const engine::Rect rect{100, 100, 300, 200};
  struct Case {
    engine::TextAlignment a;
    float expectedCenterX, expectedCenterY;  // rough centre of the glyphs
  };
  for (const Case c :
       {Case{engine::TextAlignment::UpperLeft, 0, 0}, Case{engine::TextAlignment::MiddleCenter, 250, 200},
        Case{engine::TextAlignment::LowerRight, 0, 0}}) {
    const auto q = Lay("Score", rect, c.a);
    ASSERT_EQ(q.size(), 5u);
    const float left = q.front().x0, right = q.back().x1;
    float bottom = 1e9f, top = -1e9f;
    for (const auto& g : q) {
      bottom = std::min(bottom, g.y0);
      top = std::max(top, g.y1);
    }
    EXPECT_GE(left, rect.x - 2);
    EXPECT_LE(right, rect.x + rect.width + 2);
    EXPECT_GE(bottom, rect.y - 6);
    EXPECT_LE(top, rect.y + rect.height + 1);
    if (c.a == engine::TextAlignment::UpperLeft) {
      EXPECT_NEAR(left, rect.x, 3);
      EXPECT_GT(top, rect.y + rect.height - 25);
    } else if (c.a == engine::TextAlignment::MiddleCenter) {
      EXPECT_NEAR((left + right) / 2, c.expectedCenterX, 3);
      EXPECT_NEAR((bottom + top) / 2, c.expectedCenterY, 6);
    } else {
      EXPECT_NEAR(right, rect.x + rect.width, 3);
      EXPECT_LT(bottom, rect.y + 10);
    }
  }
}

TEST_F(FontAtlasTest, LongTextWrapsBetweenWordsAndNewlinesBreak) {
  const engine::Rect narrow{0, 0, 100, 400};
  const auto q = Lay("Accept the privacy policy", narrow);
  float lowest = 1e9f, highest = -1e9f, widest = 0;
  for (const auto& g : q) {
    lowest = std::min(lowest, g.y0);
    highest = std::max(highest, g.y1);
    widest = std::max(widest, g.x1);
  }
  EXPECT_LE(widest, 102.0f) << "a line runs past the rectangle";
  EXPECT_GT(highest - lowest, 2.5f * font_->LineHeight(20)) << "the text did not wrap";

  const auto two = Lay("a\nb", {0, 0, 500, 400});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NEAR(two[0].y0 - two[1].y0, font_->LineHeight(20), 1.0f);
  EXPECT_NEAR(two[0].x0, two[1].x0, 2.0f);
}

TEST_F(FontAtlasTest, ForeignAndBrokenTextStillDraws) {
  EXPECT_EQ(Lay("Café", {0, 0, 500, 100}).size(), 4u);
  // A lone continuation byte and a cut-off sequence come out as replacement marks.
  EXPECT_EQ(Lay("a\x80z\xE2", {0, 0, 500, 100}).size(), 4u);
  EXPECT_TRUE(Lay("", {0, 0, 500, 100}).empty());
  EXPECT_TRUE(Lay("   ", {0, 0, 500, 100}).empty());
}

TEST_F(FontAtlasTest, EveryGlyphShowsInkInsideTheAtlasItKeeps) {
  const auto& pixels = font_->Pixels();
  ASSERT_EQ(pixels.size(), static_cast<size_t>(font_->Width()) * font_->Height());
  // The bottom row of the last glyph band and the widest glyphs of every range.
  const std::string text = "gjy\xC3\xBF\xC3\x86\xE2\x80\x94\xE2\x80\xA6\xE2\x86\x93\xEF\xBF\xBDW";
  std::vector<GlyphQuad> quads;
  font_->Layout(text, 64, {0, 0, 4000, 200}, engine::TextAlignment::UpperLeft, quads);
  ASSERT_EQ(quads.size(), 10u);
  for (const GlyphQuad& q : quads) {
    ASSERT_GE(q.u0, 0.0f);
    ASSERT_LE(q.u1, 1.0f);
    // Rows run top down: v0 (the glyph's top) is the smaller.
    ASSERT_GE(q.v0, 0.0f);
    ASSERT_LE(q.v1, 1.0f);
    const int x0 = static_cast<int>(q.u0 * font_->Width()), x1 = static_cast<int>(q.u1 * font_->Width());
    const int y0 = static_cast<int>(q.v0 * font_->Height()), y1 = static_cast<int>(q.v1 * font_->Height());
    int ink = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) ink += pixels[static_cast<size_t>(y) * font_->Width() + x] > 128;
    EXPECT_GT(ink, 20) << "glyph at u " << q.u0 << ", v " << q.v0;
  }
}

TEST_F(FontAtlasTest, PairsOfTheFontsKernTableAreKerned) {
  // "AV", "To" and "Ty" sit closer than their letters one by one; "HH" does not.
  for (const char* pair : {"AV", "To", "Ty", "LT"}) {
    const std::string first(1, pair[0]), second(1, pair[1]);
    EXPECT_LT(font_->MeasureLine(pair, 40),
              font_->MeasureLine(first, 40) + font_->MeasureLine(second, 40) - 1)
        << pair;
  }
  EXPECT_FLOAT_EQ(font_->MeasureLine("HH", 40), 2 * font_->MeasureLine("H", 40));
  // The drawn glyphs follow the measure: a centred kerned word is centred.
  const auto q = Lay("AVATAR", {0, 0, 400, 100}, engine::TextAlignment::MiddleCenter, 40);
  ASSERT_EQ(q.size(), 6u);
  EXPECT_NEAR((q.front().x0 + q.back().x1) / 2, 200, 3);
  const auto av = Lay("AV", {0, 0, 400, 100}, engine::TextAlignment::UpperLeft, 40);
  const auto v = Lay("V", {0, 0, 400, 100}, engine::TextAlignment::UpperLeft, 40);
  ASSERT_EQ(av.size(), 2u);
  EXPECT_LT(av[1].x0 - v[0].x0, font_->MeasureLine("A", 40) - 1)
      << "the V is drawn where it would go unkerned";
}

// The build embeds the characters the atlas draws, no fewer and no more.
TEST(BundledFontTest, HoldsExactlyTheCharactersTheAtlasDraws) {
  const auto font = contrail::content::BundledFont();
  stbtt_fontinfo info;
  ASSERT_TRUE(stbtt_InitFont(&info, font.data(), 0));
  uint32_t inRanges = 0;
  for (const CodepointRange& r : kFontRanges) {
    for (uint32_t cp = r.first; cp <= r.last; ++cp) {
      EXPECT_GT(stbtt_FindGlyphIndex(&info, static_cast<int>(cp)), 0)
          << std::hex << "U+" << cp << " is drawn but not embedded";
      ++inRanges;
    }
  }
  uint32_t embedded = 0;
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp)
    embedded += stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) > 0;
  EXPECT_EQ(embedded, inRanges) << "the font holds characters the atlas never draws";
  EXPECT_GT(stbtt_GetKerningTableLength(&info), 100) << "the kerning was cut away";
}

TEST(BundledFontTest, AccentedLettersEuroAndTradeMarkAreDrawnNotQuestionMarks) {
  const auto font = contrail::content::BundledFont();
  const FontAtlas atlas(font.data(), font.size());
  std::vector<GlyphQuad> question, quads;
  atlas.Layout("?", 20, {0, 0, 500, 100}, engine::TextAlignment::UpperLeft, question);
  ASSERT_EQ(question.size(), 1u);
  // Ł ő š (Latin Extended-A), € and ™.
  atlas.Layout("\xC5\x81\xC5\x91\xC5\xA1\xE2\x82\xAC\xE2\x84\xA2", 20, {0, 0, 500, 100},
               engine::TextAlignment::UpperLeft, quads);
  ASSERT_EQ(quads.size(), 5u);
  for (const GlyphQuad& q : quads) EXPECT_NE(q.u0, question[0].u0) << "drawn as '?'";
  // Outside the ranges, '?' it is.
  quads.clear();
  atlas.Layout("\xD0\x96", 20, {0, 0, 500, 100}, engine::TextAlignment::UpperLeft, quads);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].u0, question[0].u0);
}

TEST(FontAtlasBadDataTest, NotAFontIsRefused) {
  const uint8_t junk[64] = {1, 2, 3};
  EXPECT_THROW(FontAtlas(junk, sizeof junk), std::runtime_error);
}

TEST(NextCodepointTest, DecodesUtf8) {
  const std::string s = "A\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80";
  size_t i = 0;
  EXPECT_EQ(NextCodepoint(s, i), 0x41u);
  EXPECT_EQ(NextCodepoint(s, i), 0xE9u);
  EXPECT_EQ(NextCodepoint(s, i), 0x2014u);
  EXPECT_EQ(NextCodepoint(s, i), 0x1F600u);
  EXPECT_EQ(i, s.size());
}

}  // namespace
}  // namespace render
