// SPDX-License-Identifier: MIT
#include "render/font_atlas.h"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "content/font_data.h"
#include "render/font_ranges.h"

namespace render {
namespace {

// Tests how a FontAtlas places, wraps, shrinks, kerns and rasterises text by reading the quads,
// measures and pixels it returns, without drawing anything. The fixture's tests share one atlas,
// built from an installed system font before the first of them and released after the last; they
// skip where that font cannot be read. The remaining tests take the bundled faces, junk bytes or a
// plain string instead and do not depend on it. Rectangles have their origin at the lower left
// with y growing upward, so a first line has larger y values than a second.
class FontAtlasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // A file that did not open gives an iterator equal to the end at once, so bytes comes out
    // empty and font_ stays null.
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!bytes.empty()) font_ = std::make_unique<FontAtlas>(bytes.data(), bytes.size());
  }
  static void TearDownTestSuite() { font_.reset(); }
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the bodies may use font_ without a null
    // check.
    if (!font_) GTEST_SKIP() << "DejaVu Sans is not installed";
  }

  // Passes no floor size and drops the returned TextFit; tests that need either call Layout
  // themselves.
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
    // Compared only in the MiddleCenter case: x 100 + 300 / 2 = 250 and y 100 + 200 / 2 = 200. The
    // zeros of the other cases are never read.
    float expectedCenterX, expectedCenterY;  // rough centre of the glyphs
  };
  for (const Case c :
       {Case{engine::TextAlignment::UpperLeft, 0, 0}, Case{engine::TextAlignment::MiddleCenter, 250, 200},
        Case{engine::TextAlignment::LowerRight, 0, 0}}) {
    const auto q = Lay("Score", rect, c.a);
    ASSERT_EQ(q.size(), 5u);
    // The word stays on one line, so its first and last quads give the horizontal extent. Letters
    // differ in height, so the vertical extent needs the loop below.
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
      // The rectangle's top edge is y = 300, so the tallest glyph must reach above 275.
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
  // Two lines span at most about two line heights from lowest to highest ink, so passing 2.5 takes
  // at least three lines.
  EXPECT_GT(highest - lowest, 2.5f * font_->LineHeight(20)) << "the text did not wrap";

  const auto two = Lay("a\nb", {0, 0, 500, 400});
  ASSERT_EQ(two.size(), 2u);
  // Both letters stand on their baselines, so their lower edges differ by one line height, the
  // first line being the higher. The tolerance covers small differences in the letters' shapes.
  EXPECT_NEAR(two[0].y0 - two[1].y0, font_->LineHeight(20), 1.0f);
  EXPECT_NEAR(two[0].x0, two[1].x0, 2.0f);
}

TEST_F(FontAtlasTest, ForeignAndBrokenTextStillDraws) {
  // Five bytes but four characters: the accented letter takes two bytes and must give one quad.
  EXPECT_EQ(Lay("Café", {0, 0, 500, 100}).size(), 4u);
  // A lone continuation byte and a cut-off sequence come out as replacement marks.
  EXPECT_EQ(Lay("a\x80z\xE2", {0, 0, 500, 100}).size(), 4u);
  EXPECT_TRUE(Lay("", {0, 0, 500, 100}).empty());
  // Spaces move the pen but give no quads, so a text of spaces alone yields an empty result.
  EXPECT_TRUE(Lay("   ", {0, 0, 500, 100}).empty());
}

TEST_F(FontAtlasTest, EveryGlyphShowsInkInsideTheAtlasItKeeps) {
  const auto& pixels = font_->Pixels();
  // One byte per pixel, rows packed without padding; the index y * Width() + x below relies on it.
  ASSERT_EQ(pixels.size(), static_cast<size_t>(font_->Width()) * font_->Height());
  // The bottom row of the last glyph band and the widest glyphs of every range.
  const std::string text = "gjy\xC3\xBF\xC3\x86\xE2\x80\x94\xE2\x80\xA6\xE2\x86\x93\xEF\xBF\xBDW";
  std::vector<GlyphQuad> quads;
  font_->Layout(text, 64, {0, 0, 4000, 200}, engine::TextAlignment::UpperLeft, quads);
  // The 18 bytes of text decode to ten characters, and the 4000 wide box keeps them on one line.
  ASSERT_EQ(quads.size(), 10u);
  for (const GlyphQuad& q : quads) {
    ASSERT_GE(q.u0, 0.0f);
    ASSERT_LE(q.u1, 1.0f);
    // Rows run top down: v0 (the glyph's top) is the smaller.
    ASSERT_GE(q.v0, 0.0f);
    ASSERT_LE(q.v1, 1.0f);
    // Scales the texture coordinates back to whole pixels, so the loop reads just the cell this
    // quad would sample.
    const int x0 = static_cast<int>(q.u0 * font_->Width()), x1 = static_cast<int>(q.u1 * font_->Width());
    const int y0 = static_cast<int>(q.v0 * font_->Height()), y1 = static_cast<int>(q.v1 * font_->Height());
    int ink = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) ink += pixels[static_cast<size_t>(y) * font_->Width() + x] > 128;
    // Coordinates that point at an empty or wrong part of the atlas would find too few pixels
    // above half coverage.
    EXPECT_GT(ink, 20) << "glyph at u " << q.u0 << ", v " << q.v0;
  }
}

TEST_F(FontAtlasTest, PairsOfTheFontsKernTableAreKerned) {
  // "AV", "To" and "Ty" sit closer than their letters one by one; "HH" does not.
  for (const char* pair : {"AV", "To", "Ty", "LT"}) {
    const std::string first(1, pair[0]), second(1, pair[1]);
    // The pair must be more than one pixel narrower than its letters apart, so a rounding
    // difference cannot pass for kerning.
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
  // Both x0 values include the V's own left bearing, which cancels out. What remains is the A's
  // advance plus the kerning, and it must fall short of the bare advance by more than a pixel.
  EXPECT_LT(av[1].x0 - v[0].x0, font_->MeasureLine("A", 40) - 1)
      << "the V is drawn where it would go unkerned";
}

// Labels too long for their boxes: they shrink, toward the floor first, then
// wrap, and their glyphs never leave the box.
TEST_F(FontAtlasTest, TooLongTextShrinksThenWrapsAndStaysInItsBox) {
  using A = engine::TextAlignment;
  struct Case {
    const char* what;
    std::string_view text;
    engine::Rect box;
    A alignment;
    float size, floor;
    // A negative value expects a size below the floor.
    float expectSize;  // 0: smaller than `size`, at least the floor
    size_t expectLines;
  };
  // Measured from the font rather than written as a number. A box of 0.8 times this width calls
  // for a size of about 40 * 0.8 = 32, which lies between the floor of 28 and the set 40.
  const float wide = font_->MeasureLine("Einstellungen", 40);
  const Case cases[] = {
      {"fits: drawn as set", "Play", {0, 0, 300, 60}, A::MiddleCenter, 40, 28, 40, 1},
      {"a long word shrinks on its line",
       "Einstellungen",
       {0, 0, wide * 0.8f, 60},
       A::MiddleCenter,
       40,
       28,
       0,
       1},
      {"a tall box still shrinks a word before wrapping it",
       "Bestenliste",
       {0, 0, 150, 400},
       A::UpperLeft,
       40,
       28,
       0,
       1},
      {"a box of two lines wraps and shrinks",
       "Datenschutz und Nutzungsbedingungen",
       {0, 0, 330, 90},
       A::MiddleCenter,
       40,
       28,
       0,
       2},
      {"a word too long even at the floor goes below it",
       "Datenschutzbestimmungen",
       {0, 0, 120, 50},
       A::LowerRight,
       40,
       28,
       -1,
       1},
      {"a multi-line text that fits keeps its size",
       "a\nb\nc",
       {0, 0, 100, 200},
       A::UpperLeft,
       40,
       28,
       40,
       3},
      {"lines that do not fit the height shrink", "a\nb\nc", {0, 0, 100, 100}, A::UpperLeft, 40, 28, 0, 3},
      {"a point, not a box, draws as set", "Play", {50, 50, 0, 0}, A::MiddleCenter, 40, 28, 40, 1},
  };
  for (const Case& c : cases) {
    std::vector<GlyphQuad> quads;
    const TextFit fit = font_->Layout(c.text, c.size, c.box, c.alignment, quads, c.floor);
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(quads.empty());
    if (c.expectSize > 0) {
      EXPECT_FLOAT_EQ(fit.fontSize, c.expectSize);
    } else if (c.expectSize == 0) {
      EXPECT_LT(fit.fontSize, c.size);
      EXPECT_GE(fit.fontSize, c.floor);
    } else {
      EXPECT_LT(fit.fontSize, c.floor);
    }
    EXPECT_EQ(fit.lines, c.expectLines);
    // A box without width has no edges to keep the glyphs inside, so only the size and line count
    // are checked.
    if (c.box.width <= 0) continue;
    for (const GlyphQuad& q : quads) {
      EXPECT_GE(q.x0, c.box.x - 1);
      EXPECT_LE(q.x1, c.box.x + c.box.width + 1);
      EXPECT_GE(q.y0, c.box.y - 1);
      EXPECT_LE(q.y1, c.box.y + c.box.height + 1);
    }
    EXPECT_GE(fit.bounds.x, c.box.x - 1);
    EXPECT_LE(fit.bounds.x + fit.bounds.width, c.box.x + c.box.width + 1);
  }
}

// Japanese and Chinese wrap between characters, and a closing mark never
// starts a line. Drawn here with the Latin font alone, every such character
// is the same '?', one quad each in the text's order.
TEST_F(FontAtlasTest, WideScriptWrapsBetweenCharactersKeepingClosingMarksBack) {
  // Every character here falls back to '?', so its advance serves as the unit of box width. A box
  // of 4.5 units holds four characters, with half a unit to spare against rounding.
  const float q = font_->MeasureLine("?", 20);
  struct Case {
    std::string_view text;
    float boxChars;                    // the box's width in characters
    std::vector<size_t> charsPerLine;  // the drawn characters of each line
  };
  const Case cases[] = {
      {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B",
       4.5f,
       {4, 2}},  // あいうえおか
      // あいうえ。か: 。 would start the second line, so え goes down with it.
      {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x80\x82\xE3\x81\x8B", 4.5f, {3, 3}},
      // あい「うえお: 「 never ends a line.
      {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x80\x8C\xE3\x81\x88\xE3\x81\x8A", 4.5f, {3, 3}},
      // コイン12枚: the number keeps to the characters either side (ン12枚).
      {"\xE3\x82\xB3\xE3\x82\xA4\xE3\x83\xB3"
       "12\xE6\x9E\x9A",
       4.5f,
       {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<GlyphQuad> quads;
    const TextFit fit =
        font_->Layout(c.text, 20, {0, 0, c.boxChars * q, 400}, engine::TextAlignment::UpperLeft, quads, 14);
    // The floor of 14 would allow shrinking, yet the size must stay at 20: this text wraps between
    // characters first, unlike the single long words above.
    EXPECT_FLOAT_EQ(fit.fontSize, 20);
    std::vector<size_t> perLine;
    for (size_t i = 0; i < quads.size(); ++i) {
      // Within a line x0 grows from quad to quad, so a step back to the left marks the start of a
      // new line.
      if (i == 0 || quads[i].x0 < quads[i - 1].x0) perLine.push_back(0);
      ++perLine.back();
    }
    EXPECT_EQ(perLine, c.charsPerLine);
  }
}

// Each bundled face holds the characters it lists, no fewer and no more, and
// the Latin face everything the game draws outside the string tables.
TEST(BundledFontTest, EachFaceHoldsExactlyTheCharactersItLists) {
  const auto faces = contrail::content::BundledFaces();
  ASSERT_FALSE(faces.empty());
  // The first face has no language tag; the checks after the loop use faces[0] as the Latin face.
  EXPECT_TRUE(faces[0].language.empty());
  for (const contrail::content::FontFace& face : faces) {
    SCOPED_TRACE(std::string(face.language) + " " + std::string(face.file));
    if (face.data.empty()) continue;  // kept apart for the page
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, face.data.data(), 0));
    // The binary search further down needs this order.
    ASSERT_TRUE(std::is_sorted(face.characters.begin(), face.characters.end()));
    // Glyph index 0 is the font's missing glyph, so only an index above 0 means the character is
    // there.
    for (const uint32_t cp : face.characters)
      EXPECT_GT(stbtt_FindGlyphIndex(&info, static_cast<int>(cp)), 0)
          << std::hex << "U+" << cp << " is missing";
    // Counts every code point the face maps. With each listed character already found, an equal
    // count leaves no room for unlisted ones, as long as the list has no repeats.
    size_t embedded = 0;
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp)
      embedded += stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) > 0;
    EXPECT_EQ(embedded, face.characters.size()) << "the face holds characters the atlas never draws";
  }
  const auto latin = faces[0].characters;
  // Both ends of a range are included.
  for (const CodepointRange& r : kFontRanges)
    for (uint32_t cp = r.first; cp <= r.last; ++cp)
      EXPECT_TRUE(std::binary_search(latin.begin(), latin.end(), cp))
          << std::hex << "U+" << cp << " is not cut";
  stbtt_fontinfo info;
  ASSERT_TRUE(stbtt_InitFont(&info, faces[0].data.data(), 0));
  EXPECT_GT(stbtt_GetKerningTableLength(&info), 100) << "the kerning was cut away";
}

TEST(BundledFontTest, AccentedLettersEuroAndTradeMarkAreDrawnNotQuestionMarks) {
  std::vector<FontSource> fonts;
  // Faces without embedded data are left out, as there are no bytes to build glyphs from.
  for (const auto& f : contrail::content::FacesFor("en"))
    if (!f.data.empty()) fonts.push_back({f.data, f.characters});
  const FontAtlas atlas(fonts);
  std::vector<GlyphQuad> question, quads;
  atlas.Layout("?", 20, {0, 0, 500, 100}, engine::TextAlignment::UpperLeft, question);
  ASSERT_EQ(question.size(), 1u);
  // Ł ő š (Latin Extended-A), € and ™.
  atlas.Layout("\xC5\x81\xC5\x91\xC5\xA1\xE2\x82\xAC\xE2\x84\xA2", 20, {0, 0, 500, 100},
               engine::TextAlignment::UpperLeft, quads);
  ASSERT_EQ(quads.size(), 5u);
  // A character that falls back to '?' samples the same atlas cell and so has the same u0; a
  // differing u0 shows it has a glyph of its own.
  for (const GlyphQuad& q : quads) EXPECT_NE(q.u0, question[0].u0) << "drawn as '?'";
  // What no table and no range holds (Thai), '?' it is.
  quads.clear();
  atlas.Layout("\xE0\xB8\x81", 20, {0, 0, 500, 100}, engine::TextAlignment::UpperLeft, quads);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].u0, question[0].u0);
}

TEST(FontAtlasBadDataTest, NotAFontIsRefused) {
  // The bytes after the first three are zero. The buffer has a real length, so the refusal must
  // come from its content and not from an empty input.
  const uint8_t junk[64] = {1, 2, 3};
  EXPECT_THROW(FontAtlas(junk, sizeof junk), std::runtime_error);
}

TEST(NextCodepointTest, DecodesUtf8) {
  // One sequence of each UTF-8 length, from one byte to four. The second, C3 A9, gives (0x03 << 6)
  // | 0x29 = 0xE9.
  const std::string s = "A\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80";
  // NextCodepoint moves this offset past what it read, to 1, 3, 6 and 10 in turn, so the calls
  // must stay in text order.
  size_t i = 0;
  EXPECT_EQ(NextCodepoint(s, i), 0x41u);
  EXPECT_EQ(NextCodepoint(s, i), 0xE9u);
  EXPECT_EQ(NextCodepoint(s, i), 0x2014u);
  EXPECT_EQ(NextCodepoint(s, i), 0x1F600u);
  EXPECT_EQ(i, s.size());
}

}  // namespace
}  // namespace render
