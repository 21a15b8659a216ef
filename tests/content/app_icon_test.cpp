// SPDX-License-Identifier: MIT
#include "content/app_icon.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace contrail::content {
namespace {

struct Pixel {
  int r, g, b, a;
};

Pixel At(const IconPixels& icon, float x, float y) {  // x, y in 0 … 1, y down
  // Scaling by size - 1 keeps 1.0 on the last pixel. At size 64, 0.5 gives 31.5, cut to 31, so the
  // centre starts at byte (31 × 64 + 31) × 4 = 8060.
  const int px = static_cast<int>(x * (icon.size - 1)), py = static_cast<int>(y * (icon.size - 1));
  const uint8_t* p = &icon.rgba[(static_cast<size_t>(py) * icon.size + px) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(AppIcon, EverySizeIsARoundedGreenSquareWithTheRedPlaneInTheMiddle) {
  for (int size : kAppIconSizes) {
    const IconPixels icon = DrawAppIcon(size);
    ASSERT_EQ(icon.size, size);
    ASSERT_EQ(icon.rgba.size(), static_cast<size_t>(size) * size * 4);
    // The corners are cut round, the edges' middles are not.
    for (auto [x, y] :
         {std::pair{0.0f, 0.0f}, std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{1.0f, 1.0f}})
      EXPECT_EQ(At(icon, x, y).a, 0) << size << " at " << x << "," << y;
    for (auto [x, y] : {std::pair{0.5f, 0.01f}, std::pair{0.99f, 0.5f}}) {
      const Pixel p = At(icon, x, y);
      EXPECT_EQ(p.a, 255) << size;
      EXPECT_GT(p.g, p.r + 40) << size << ": the ground is green";
    }
    const Pixel body = At(icon, 0.5f, 0.5f);
    EXPECT_EQ(body.a, 255);
    EXPECT_GT(body.r, body.g + 80) << size << ": the plane is red";
  }
}

// A launcher cuts a maskable icon to its own shape, keeping at least the
// middle circle of 0.8 of the width: no pixel may be clear, and the plane
// (its red and orange) must lie wholly inside that circle.
TEST(AppIcon, TheMaskableShapeFillsTheSquareAndKeepsThePlaneInTheSafeCircle) {
  for (int size : kWebIconSizes) {
    const IconPixels icon = DrawAppIcon(size, IconShape::Maskable);
    ASSERT_EQ(icon.rgba.size(), static_cast<size_t>(size) * size * 4);
    int clear = 0, plane = 0, outside = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint8_t* p = &icon.rgba[(static_cast<size_t>(y) * size + x) * 4];
        clear += p[3] < 255;
        if (!(p[0] > 200 && p[1] < 170 && p[2] < 100)) continue;
        ++plane;
        const float dx = (x + 0.5f) / size - 0.5f, dy = (y + 0.5f) / size - 0.5f;
        outside += dx * dx + dy * dy > 0.4f * 0.4f;
      }
    }
    EXPECT_EQ(clear, 0) << size;
    EXPECT_GT(plane, size * size / 100) << size << ": the plane is drawn";
    EXPECT_EQ(outside, 0) << size << ": the plane crosses the safe circle";
    EXPECT_GT(At(icon, 0.5f, 0.5f).r, At(icon, 0.5f, 0.5f).g + 80) << size;
  }
}

// At a menu's 16 px the plane still reads: a red body and orange wings of
// whole pixels, not a blur mixed into the ground.
TEST(AppIcon, ThePlaneReadsAtSixteenPixels) {
  const IconPixels icon = DrawAppIcon(16);
  int red = 0, orange = 0;
  for (size_t i = 0; i < icon.rgba.size(); i += 4) {
    const int r = icon.rgba[i], g = icon.rgba[i + 1], b = icon.rgba[i + 2];
    red += r > 200 && g < 110 && b < 100;
    orange += r > 200 && g >= 110 && g < 170 && b < 100;
  }
  EXPECT_GE(red, 12);
  EXPECT_GE(orange, 8);
}

TEST(AppIcon, SmoothsItsEdgesAndRefusesSizesItCannotDraw) {
  const IconPixels icon = DrawAppIcon(64);
  int partial = 0;
  // Starts at byte 3 and steps by 4, so only alpha is read; each partly transparent pixel adds
  // one.
  for (size_t i = 3; i < icon.rgba.size(); i += 4) partial += icon.rgba[i] > 0 && icon.rgba[i] < 255;
  EXPECT_GT(partial, 20) << "the rounded corners are not smoothed";
  for (int size : {0, 15, 1025}) EXPECT_THROW(DrawAppIcon(size), std::invalid_argument) << size;
}

TEST(AppIcon, ScalableIconIsTheSameDrawing) {
  const std::string svg = AppIconSvg();
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
  EXPECT_NE(svg.find("clip-path"), std::string::npos);
  size_t polygons = 0;
  // Searching on from at + 1 moves past the match just counted; otherwise the loop would never
  // end.
  for (size_t at = svg.find("<polygon"); at != std::string::npos; at = svg.find("<polygon", at + 1))
    ++polygons;
  EXPECT_GE(polygons, 10u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace contrail::content
