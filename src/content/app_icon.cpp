// SPDX-License-Identifier: MIT
#include "content/app_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace contrail::content {

namespace {

struct Point {
  float x, y;  // the icon's square is 0 … 1, y down
};

struct Rgba {
  float r, g, b, a;
};

struct Facet {
  std::vector<Point> corners;  // a convex polygon
  Rgba color;
};

constexpr float kCorner = 0.2f;  // radius of the rounded square's corners

// Rotates p around about. Because y points down, positive degrees turn clockwise on the screen:
// (0.5, 0.1) turned by 90 about (0.5, 0.5) lands on (0.9, 0.5), from the top to the right.
Point Turn(Point p, float degrees, Point about) {
  const float a = degrees * 3.14159265f / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  const float x = p.x - about.x, y = p.y - about.y;
  return {about.x + x * c - y * s, about.y + x * s + y * c};
}

// Everything drawn over the ground, back to front: the ground's facets, the
// contrails, then the plane's panels, each half lit or shaded as the game's
// flat-shaded meshes are. `bold` is the drawing for a few pixels (a menu's or
// a panel's 16 to 32): the plane larger, its body and contrails wider, so
// they stay a pixel or more across instead of fading into the ground.
std::vector<Facet> Drawing(bool bold, float planeScale) {
  std::vector<Facet> out;
  // Ground: a fan of greens from a point off centre.
  const Point hub{0.42f, 0.58f};
  const std::array<Point, 5> rim{Point{0, 0}, Point{1, 0}, Point{1, 1}, Point{0, 1}, Point{0, 0}};
  const std::array<Rgba, 4> greens{Rgba{0.36f, 0.74f, 0.33f, 1}, Rgba{0.27f, 0.64f, 0.29f, 1},
                                   Rgba{0.20f, 0.52f, 0.24f, 1}, Rgba{0.31f, 0.69f, 0.31f, 1}};
  for (size_t i = 0; i < 4; ++i) out.push_back({{hub, rim[i], rim[i + 1]}, greens[i]});
  out.push_back({{{0.0f, 0.70f}, {0.45f, 1.0f}, {0.0f, 1.0f}}, {0.17f, 0.45f, 0.21f, 1}});
  out.push_back({{{1.0f, 0.18f}, {1.0f, 0.62f}, {0.70f, 0.36f}}, {0.42f, 0.80f, 0.38f, 1}});

  // The plane, nose up, then turned to climb toward the upper right.
  const Point centre{0.5f, 0.5f};
  constexpr float kHeading = 35.0f;
  const float scale = (bold ? 1.2f : 1.0f) * planeScale;
  auto add = [&](std::vector<Point> corners, Rgba color) {
    for (Point& p : corners) p = Turn({centre.x + p.x * scale, centre.y + p.y * scale}, kHeading, centre);
    out.push_back({std::move(corners), color});
  };
  const Rgba trail{1.0f, 1.0f, 1.0f, bold ? 0.7f : 0.55f};
  const float spread = bold ? 0.03f : 0.0f;  // how much wider each edge of a contrail is
  for (float side : {-1.0f, 1.0f}) {
    add({{side * (0.345f + spread), 0.14f},
         {side * (0.315f - spread), 0.14f},
         {side * (0.30f - spread), 0.75f},
         {side * (0.36f + spread), 0.75f}},
        trail);
  }
  const Rgba redLit{0.98f, 0.30f, 0.22f, 1}, redShade{0.78f, 0.17f, 0.15f, 1};
  const Rgba wingLit{1.0f, 0.55f, 0.25f, 1}, wingShade{0.86f, 0.36f, 0.16f, 1};
  // Wings and tailplane first, the fuselage over them.
  add({{-0.04f, -0.08f}, {-0.36f, 0.09f}, {-0.36f, 0.15f}, {-0.04f, 0.09f}}, wingLit);
  add({{0.04f, -0.08f}, {0.04f, 0.09f}, {0.36f, 0.15f}, {0.36f, 0.09f}}, wingShade);
  add({{-0.03f, 0.22f}, {-0.16f, 0.31f}, {-0.16f, 0.35f}, {-0.03f, 0.31f}}, wingLit);
  add({{0.03f, 0.22f}, {0.03f, 0.31f}, {0.16f, 0.35f}, {0.16f, 0.31f}}, wingShade);
  const float body = bold ? 1.6f : 1.0f;  // the fuselage's width
  add({{0.0f, -0.40f}, {-0.065f * body, -0.14f}, {-0.05f * body, 0.30f}, {0.0f, 0.35f}}, redLit);
  add({{0.0f, -0.40f}, {0.0f, 0.35f}, {0.05f * body, 0.30f}, {0.065f * body, -0.14f}}, redShade);
  add({{0.0f, -0.27f}, {-0.035f, -0.15f}, {0.0f, -0.08f}}, {0.70f, 0.90f, 1.0f, 1});
  add({{0.0f, -0.27f}, {0.0f, -0.08f}, {0.035f, -0.15f}}, {0.45f, 0.70f, 0.92f, 1});
  return out;
}

// A maskable icon is cut by the launcher to any shape that holds the middle
// circle of 0.8 of its width: the plane shrinks to stay inside it, the ground
// runs to the edges.
constexpr float kMaskablePlane = 0.8f;

const std::vector<Facet>& Facets(bool bold, IconShape shape) {
  static const std::vector<Facet> fine = Drawing(false, 1.0f), boldly = Drawing(true, 1.0f),
                                  maskable = Drawing(false, kMaskablePlane);
  if (shape == IconShape::Maskable) return maskable;
  return bold ? boldly : fine;
}

bool InsideRoundedSquare(Point p) {
  // The nearest point of the inner square 0.2 … 0.8. Only in a corner do both axes differ from it,
  // which makes the distance test round: (0.1, 0.1) gives 0.02, within 0.04, and is inside; (0.05,
  // 0.05) gives 0.045 and is outside.
  const float x = std::clamp(p.x, kCorner, 1.0f - kCorner), y = std::clamp(p.y, kCorner, 1.0f - kCorner);
  if (p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1) return false;
  const float dx = p.x - x, dy = p.y - y;
  return dx * dx + dy * dy <= kCorner * kCorner;
}

// A point is inside when it lies on the same side of every edge. Corners may run in either
// direction, as only mixed signs reject the point, and a point exactly on an edge gives zero and
// counts as inside. This holds for convex polygons only.
bool InsideConvex(const std::vector<Point>& c, Point p) {
  bool anyPositive = false, anyNegative = false;
  for (size_t i = 0; i < c.size(); ++i) {
    const Point a = c[i], b = c[(i + 1) % c.size()];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    anyPositive |= cross > 0;
    anyNegative |= cross < 0;
  }
  return !(anyPositive && anyNegative);
}

}  // namespace

IconPixels DrawAppIcon(int size, IconShape shape) {
  if (size < 16 || size > 1024)
    throw std::invalid_argument("icon size " + std::to_string(size) + " is not in 16 … 1024");
  constexpr int kSamples = 4;  // per axis, per pixel
  IconPixels icon;
  icon.size = size;
  icon.rgba.resize(static_cast<size_t>(size) * size * 4);
  const std::vector<Facet>& facets = Facets(size <= 32, shape);
  const bool rounded = shape == IconShape::Rounded;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Point p{(px + (sx + 0.5f) / kSamples) / size, (py + (sy + 0.5f) / kSamples) / size};
          if (rounded && !InsideRoundedSquare(p)) continue;
          // Under the ground's facets, their own green: a sample on a seam
          // between two of them would otherwise be left clear.
          Rgba c{0.27f, 0.64f, 0.29f, 1.0f};
          for (const Facet& f : facets) {
            if (!InsideConvex(f.corners, p)) continue;
            const float t = f.color.a;
            c = {c.r + (f.color.r - c.r) * t, c.g + (f.color.g - c.g) * t, c.b + (f.color.b - c.b) * t, 1.0f};
          }
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      uint8_t* out = &icon.rgba[(static_cast<size_t>(py) * size + px) * 4];
      const auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
      };
      if (a > 0) {
        out[0] = byte(r / a);
        out[1] = byte(g / a);
        out[2] = byte(b / a);
      }
      out[3] = byte(a / (kSamples * kSamples));
    }
  }
  return icon;
}

std::string AppIconSvg() {
  constexpr float kUnits = 256.0f;
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
      "  <title>Contrail</title>\n"
      "  <clipPath id=\"square\"><rect width=\"256\" height=\"256\" rx=\"" +
      std::to_string(static_cast<int>(kCorner * kUnits)) +
      "\"/></clipPath>\n  <g clip-path=\"url(#square)\">\n";
  char buf[64];
  for (const Facet& f : Facets(false, IconShape::Rounded)) {
    svg += "    <polygon points=\"";
    for (size_t i = 0; i < f.corners.size(); ++i) {
      std::snprintf(buf, sizeof buf, "%s%.2f,%.2f", i ? " " : "", f.corners[i].x * kUnits,
                    f.corners[i].y * kUnits);
      svg += buf;
    }
    const auto channel = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    std::snprintf(buf, sizeof buf, "\" fill=\"#%02x%02x%02x\"", channel(f.color.r), channel(f.color.g),
                  channel(f.color.b));
    svg += buf;
    if (f.color.a < 1) {
      std::snprintf(buf, sizeof buf, " fill-opacity=\"%.2f\"", f.color.a);
      svg += buf;
    }
    svg += "/>\n";
  }
  svg += "  </g>\n</svg>\n";
  return svg;
}

}  // namespace contrail::content
