// SPDX-License-Identifier: MIT
#include "content/procedural_sprites.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace contrail::content {

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Pictures are drawn from signed distances (negative inside) over a square
// from -1 to 1 with y up; an edge covers a pixel by how far it runs through it,
// which smooths every outline without drawing each pixel many times.

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

// `half` is the full half extent, rounding included: the core shrinks by `radius` and the final
// subtraction grows it back, so `radius` must not exceed the smaller half extent. The length term
// measures outside the core and the min/max term inside it. For half (0.55, 0.5) and radius 0.1, a
// point 0.55 to the right of the centre gives d = (0.1, -0.4), hence 0.1 + 0 - 0.1 = 0, right on
// the edge.
float Box(Vec2 p, Vec2 c, Vec2 half, float radius = 0.0f) {
  const Vec2 d = glm::abs(p - c) - (half - Vec2(radius));
  return glm::length(glm::max(d, Vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

// `h` is how far along a to b the nearest point lies; clamping it to 0 … 1 gives the stroke round
// ends. The ends must differ, or the division is 0 / 0.
float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - halfWidth;
}

// A band 2 * halfWidth thick centred on radius `r`; the hole counts as outside.
float Ring(Vec2 p, Vec2 c, float r, float halfWidth) { return std::abs(glm::length(p - c) - r) - halfWidth; }

/// Any simple polygon, corners in either order.
float Polygon(Vec2 p, std::initializer_list<Vec2> corners) {
  const Vec2* v = corners.begin();
  const size_t n = corners.size();
  // Distances stay squared until the return, so only one square root is taken per call.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  // `j` trails `i` and starts at the last corner, so the closing edge is covered too.
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // Counts the edges a ray from p toward +x crosses: all three true is an edge rising from v[i]
    // to v[j], all three false a falling one. Pairing >= with < makes a corner exactly at p's
    // height count once. In PlayGlyph at the origin, the tip (0.55, 0) lies on the ray, yet only
    // the upper edge flips the sign, leaving s = -1: inside.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// These combinations keep the sign and the outline right, but away from the outline the value may
// be smaller than the true distance. That is enough for Painter, which only looks within half a
// pixel of the edge.
float Union(float a, float b) { return std::min(a, b); }
float Intersect(float a, float b) { return std::max(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }

// Turns counter-clockwise, as y points up. Turning the sample point one way draws the shape turned
// the other way, which is why callers that place copies around a circle pass a negative angle.
Vec2 Rotate(Vec2 p, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return Vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}

/// Paints layers front over back into one pixel (premultiplied while it works).
class Painter {
 public:
  // `pixel` is a pixel's width in picture units, 2 / size, so that edges are smoothed over one
  // pixel at whatever size is drawn.
  explicit Painter(float pixel) : pixel_(pixel) {}

  // Each call goes on top of the earlier ones, so pictures must be painted back to front.
  void Fill(float distance, const Vec4& color) {
    const float a = color.w * Coverage(distance);
    rgb_ = Vec3(color) * a + rgb_ * (1.0f - a);
    alpha_ = a + alpha_ * (1.0f - a);
  }
  /// Clears what lies under the shape, for cut-outs.
  void Erase(float distance) {
    const float keep = 1.0f - Coverage(distance);
    rgb_ *= keep;
    alpha_ *= keep;
  }

  // Divides the colour by alpha again, so callers get straight alpha. White covering half of an
  // empty pixel is held as 0.5 with alpha 0.5 and comes out as full white at alpha 0.5, without a
  // dark fringe. The test avoids 0 / 0 where nothing was painted.
  Vec4 Result() const { return alpha_ > 0.0f ? Vec4(rgb_ / alpha_, alpha_) : Vec4(0.0f); }

 private:
  // A ramp one pixel wide centred on the outline: half covered at distance 0, full from half a
  // pixel inside, none from half a pixel outside. At size 128 a pixel is 0.015625, so the ramp
  // ends at ±0.0078.
  float Coverage(float distance) const { return std::clamp(0.5f - distance / pixel_, 0.0f, 1.0f); }

  float pixel_;
  Vec3 rgb_{0.0f};
  float alpha_ = 0.0f;
};

// Glyphs are drawn in white and tinted by the image that shows them.
const Vec4 kInk(1.0f);

// ------------------------------------------------------------------ glyphs

float PlayGlyph(Vec2 p) { return Polygon(p, {{-0.38f, 0.55f}, {0.55f, 0.0f}, {-0.38f, -0.55f}}) - 0.06f; }

float GearGlyph(Vec2 p) {
  float d = Circle(p, Vec2(0.0f), 0.5f);
  for (int i = 0; i < 8; ++i) {
    // Tooth i sits at i * 45 degrees. Each reaches from 0.42 to 0.74 out from the centre, so it
    // overlaps the disc of 0.5 and leaves no seam.
    const Vec2 q = Rotate(p, -static_cast<float>(i) * engine::kPi / 4.0f);
    d = Union(d, Box(q, Vec2(0.58f, 0.0f), Vec2(0.16f, 0.12f), 0.04f));
  }
  return Subtract(d, Circle(p, Vec2(0.0f), 0.2f));
}

float BagGlyph(Vec2 p) {
  const float body = Box(p, Vec2(0.0f, -0.18f), Vec2(0.55f, 0.5f), 0.1f);
  // The second distance is negative above y = 0.32, which keeps the ring's upper half. The body's
  // top edge is also at -0.18 + 0.5 = 0.32, so the handle stands on it.
  const float handle = Intersect(Ring(p, Vec2(0.0f, 0.32f), 0.28f, 0.07f), -(p.y - 0.32f));
  return Union(body, handle);
}

float TrophyGlyph(Vec2 p) {
  const float cup = Intersect(Circle(p, Vec2(0.0f, 0.3f), 0.45f), p.y - 0.62f);
  const float rim = Box(p, Vec2(0.0f, 0.62f), Vec2(0.48f, 0.06f), 0.03f);
  // The rings are centred on the cup's sides; 0.45 - |x| keeps just their outer halves, so they
  // don't show through as lines over the cup.
  const float handles =
      Intersect(Union(Ring(p, Vec2(-0.45f, 0.38f), 0.17f, 0.05f), Ring(p, Vec2(0.45f, 0.38f), 0.17f, 0.05f)),
                0.45f - std::abs(p.x));
  const float stem = Box(p, Vec2(0.0f, -0.32f), Vec2(0.08f, 0.2f));
  const float base = Box(p, Vec2(0.0f, -0.6f), Vec2(0.34f, 0.1f), 0.04f);
  return Union(Union(Union(cup, rim), handles), Union(stem, base));
}

float StarGlyph(Vec2 p) {
  Vec2 pts[10];
  for (int i = 0; i < 10; ++i) {
    // Corners come every 36 degrees from straight up, alternating between the outer radius 0.8 and
    // the inner 0.34. Corner 0 is at (0, 0.75) after the shift down by 0.05.
    const float a = engine::kPi / 2.0f + static_cast<float>(i) * engine::kPi / 5.0f;
    const float r = i % 2 ? 0.34f : 0.8f;
    pts[i] = Vec2(r * std::cos(a), r * std::sin(a) - 0.05f);
  }
  // Taking 0.03 off the distance grows the star by that much and rounds its points, putting the
  // top at 0.78.
  return Polygon(p, {pts[0], pts[1], pts[2], pts[3], pts[4], pts[5], pts[6], pts[7], pts[8], pts[9]}) - 0.03f;
}

float NoteGlyph(Vec2 p) {
  // Two beamed eighth notes.
  const auto head = [&](Vec2 c) {
    const Vec2 q = Rotate(p - c, 0.35f);
    // An ellipse with half axes of about 0.236 and 0.17. Dividing y by 0.72 squashes the circle;
    // multiplying back by 0.72 keeps the value from changing faster than a real distance would.
    return glm::length(q / Vec2(1.0f, 0.72f)) * 0.72f - 0.17f;
  };
  const float heads = Union(head(Vec2(-0.38f, -0.45f)), head(Vec2(0.32f, -0.35f)));
  const float stems =
      Union(Box(p, Vec2(-0.24f, 0.05f), Vec2(0.045f, 0.5f)), Box(p, Vec2(0.46f, 0.15f), Vec2(0.045f, 0.5f)));
  // The corners match the stems' outer sides (-0.285 and 0.505) and tops (0.55 and 0.65); move a
  // stem and the beam must follow.
  const float beam = Polygon(p, {{-0.285f, 0.55f}, {0.505f, 0.65f}, {0.505f, 0.45f}, {-0.285f, 0.35f}});
  return Union(Union(heads, stems), beam);
}

float SpeakerGlyph(Vec2 p) {
  const float body = Union(Box(p, Vec2(-0.5f, 0.0f), Vec2(0.14f, 0.2f), 0.03f),
                           Polygon(p, {{-0.4f, 0.2f}, {-0.02f, 0.52f}, {-0.02f, -0.52f}, {-0.4f, -0.2f}}));
  // A wedge opening to the right that trims the rings to arcs. Its far side at 1.2 lies well
  // beyond the outer ring's reach of 0.6, so only the two slanted sides cut.
  const float cone = Polygon(p, {{0.0f, 0.0f}, {1.2f, 0.95f}, {1.2f, -0.95f}});
  const float waves = Intersect(
      Union(Ring(p, Vec2(-0.02f, 0.0f), 0.32f, 0.06f), Ring(p, Vec2(-0.02f, 0.0f), 0.56f, 0.06f)), cone);
  return Union(body, waves);
}

float PhoneGlyph(Vec2 p) {
  const float body = Subtract(Box(p, Vec2(0.0f), Vec2(0.3f, 0.55f), 0.1f),
                              Box(p, Vec2(0.0f, 0.03f), Vec2(0.2f, 0.4f), 0.03f));
  const float button = Circle(p, Vec2(0.0f, -0.47f), 0.04f);
  // Starts far outside every shape, so the first Union replaces it.
  float shake = 1e3f;
  for (float side : {-1.0f, 1.0f}) {
    for (int i = 0; i < 3; ++i) {
      // Each pass draws one outward kink 0.2 high and starts where the last one ended: 0.3 to 0.1,
      // 0.1 to -0.1, -0.1 to -0.3. Together they make one unbroken zigzag on each side of the
      // phone.
      const float y0 = 0.3f - 0.2f * static_cast<float>(i);
      const float x = side * 0.45f, xo = side * 0.55f;
      shake = Union(shake, Segment(p, Vec2(x, y0), Vec2(xo, y0 - 0.1f), 0.035f));
      shake = Union(shake, Segment(p, Vec2(xo, y0 - 0.1f), Vec2(x, y0 - 0.2f), 0.035f));
    }
  }
  return Union(Union(body, button), shake);
}

float AreaGlyph(Vec2 p) {
  // The screen split into a left and a right half, each with its arrow cut out.
  const float left = Box(p, Vec2(-0.4f, 0.0f), Vec2(0.35f, 0.6f), 0.1f);
  const float right = Box(p, Vec2(0.4f, 0.0f), Vec2(0.35f, 0.6f), 0.1f);
  const float leftArrow = Polygon(p, {{-0.58f, 0.0f}, {-0.26f, 0.24f}, {-0.26f, -0.24f}});
  const float rightArrow = Polygon(p, {{0.58f, 0.0f}, {0.26f, 0.24f}, {0.26f, -0.24f}});
  return Union(Subtract(left, leftArrow), Subtract(right, rightArrow));
}

float JoystickGlyph(Vec2 p) {
  const float base = Ring(p, Vec2(0.0f), 0.62f, 0.07f);
  const float handle = Circle(p, Vec2(0.22f, 0.16f), 0.27f);
  const float dot = Circle(p, Vec2(0.0f), 0.08f);
  return Union(Union(base, handle), dot);
}

float CloseGlyph(Vec2 p) {
  return Union(Segment(p, Vec2(-0.45f, -0.45f), Vec2(0.45f, 0.45f), 0.1f),
               Segment(p, Vec2(-0.45f, 0.45f), Vec2(0.45f, -0.45f), 0.1f));
}

float RestartGlyph(Vec2 p) {
  // Three quarters of a ring with an arrowhead at its upper end.
  const float gap = Polygon(p, {{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.25f}});
  const float arc = Subtract(Ring(p, Vec2(0.0f), 0.48f, 0.09f), gap);
  const float head = Polygon(p, {{0.12f, 0.72f}, {0.62f, 0.52f}, {0.22f, 0.2f}});
  return Union(arc, head);
}

float VideoGlyph(Vec2 p) {
  const float screen = Box(p, Vec2(0.0f), Vec2(0.72f, 0.5f), 0.12f);
  const float play = Polygon(p, {{-0.18f, 0.26f}, {0.28f, 0.0f}, {-0.18f, -0.26f}});
  return Subtract(screen, play);
}

float CheckGlyph(Vec2 p) {
  // Both strokes end at (-0.15, -0.36), where their round ends merge into a smooth corner.
  return Union(Segment(p, Vec2(-0.5f, 0.02f), Vec2(-0.15f, -0.36f), 0.11f),
               Segment(p, Vec2(-0.15f, -0.36f), Vec2(0.52f, 0.4f), 0.11f));
}

/// A chevron pointing left (side -1) or right (side 1), for a steering half.
float ChevronGlyph(Vec2 p, float side) {
  // Mirrors x, so one set of strokes serves both directions. `side` must be 1 or -1, as another
  // factor would stretch the distances.
  const Vec2 q(p.x * side, p.y);
  return Union(Segment(q, Vec2(-0.05f, 0.42f), Vec2(0.32f, 0.0f), 0.1f),
               Segment(q, Vec2(0.32f, 0.0f), Vec2(-0.05f, -0.42f), 0.1f));
}

/// A steering hint: a soft dark disc with a light rim and the chevron.
void SteerHint(Painter& g, Vec2 p, float side) {
  g.Fill(Circle(p, Vec2(0.0f), 0.94f), Vec4(0.17f, 0.17f, 0.2f, 0.38f));
  g.Fill(Ring(p, Vec2(0.0f), 0.88f, 0.05f), Vec4(1.0f, 1.0f, 1.0f, 0.85f));
  // Shifts the chevron 0.06 against its own direction, since its strokes lie mostly on the side it
  // points to.
  g.Fill(ChevronGlyph(p - Vec2(side * -0.06f, 0.0f), side), kInk);
}

float PauseGlyph(Vec2 p) {
  return Union(Box(p, Vec2(-0.26f, 0.0f), Vec2(0.14f, 0.55f), 0.05f),
               Box(p, Vec2(0.26f, 0.0f), Vec2(0.14f, 0.55f), 0.05f));
}

float MedalGlyph(Vec2 p) {
  // A round medal hanging from a two-tailed ribbon, a star cut into it.
  const float ribbon = Union(Polygon(p, {{-0.42f, 0.85f}, {-0.14f, 0.85f}, {0.12f, 0.2f}, {-0.14f, 0.12f}}),
                             Polygon(p, {{0.42f, 0.85f}, {0.14f, 0.85f}, {-0.12f, 0.2f}, {0.14f, 0.12f}}));
  const float disc = Circle(p, Vec2(0.0f, -0.22f), 0.5f);
  // Scaling the point by 2.6 shrinks the star, and dividing the result by 2.6 brings the distance
  // back to picture units; without that the star's edge would be smoothed over less than a pixel.
  return Union(Subtract(disc, StarGlyph((p - Vec2(0.0f, -0.2f)) * 2.6f) / 2.6f),
               Subtract(ribbon, Circle(p, Vec2(0.0f, -0.22f), 0.56f)));
}

float PointerGlyph(Vec2 p) {
  // An arrowhead with a notch at its back, pointing up.
  return Polygon(p, {{0.0f, 0.9f}, {0.7f, -0.75f}, {0.0f, -0.35f}, {-0.7f, -0.75f}}) - 0.03f;
}

/// The glyph in white, struck through with a gap around the stroke.
void Struck(Painter& g, Vec2 p, float (*glyph)(Vec2)) {
  const Vec2 a(-0.75f, 0.75f), b(0.75f, -0.75f);
  // The cut is 0.16 to each side and the stroke 0.07, which leaves a clear gap of 0.09 along both
  // sides of the stroke.
  g.Fill(Subtract(glyph(p), Segment(p, a, b, 0.16f)), kInk);
  g.Fill(Segment(p, a, b, 0.07f), kInk);
}

// ------------------------------------------------------------------ sprites

using Draw = void (*)(Painter&, Vec2);

// The one table behind both the names and the drawing: a new entry here is all a new picture
// needs. The lambdas must not capture anything, or they would not convert to `Draw`. The table is
// built on first use and lives to the program's end, so references into it stay valid.
const std::vector<std::pair<std::string, Draw>>& Pictures() {
  static const std::vector<std::pair<std::string, Draw>> pictures = {
      {"white", [](Painter& g, Vec2) { g.Fill(-1.0f, kInk); }},
      // Behind a popup; the renderer eases in whatever lies under it.
      {"backdrop", [](Painter& g, Vec2) { g.Fill(-1.0f, kInk); }},
      {"card",
       [](Painter& g, Vec2 p) {
         g.Fill(Box(p, Vec2(0.0f), Vec2(0.98f), 0.2f), Vec4(0.89f, 0.81f, 0.66f, 1.0f));
         // Set 0.02 high, so the tan edge shows 0.06 thick at the bottom, 0.04 at the sides and
         // 0.02 at the top.
         g.Fill(Box(p, Vec2(0.0f, 0.02f), Vec2(0.94f), 0.17f), kInk);
       }},
      {"disc", [](Painter& g, Vec2 p) { g.Fill(Circle(p, Vec2(0.0f), 0.96f), kInk); }},
      {"check", [](Painter& g, Vec2 p) { g.Fill(CheckGlyph(p), kInk); }},
      {"check_badge",
       [](Painter& g, Vec2 p) {
         // In its own colours, as the coin: a white check on green, ringed in white.
         g.Fill(Circle(p, Vec2(0.0f), 0.96f), Vec4(1.0f));
         g.Fill(Circle(p, Vec2(0.0f), 0.8f), Vec4(0.247f, 0.639f, 0.302f, 1.0f));
         g.Fill(CheckGlyph(p * 1.3f) / 1.3f, Vec4(1.0f));
       }},
      {"steer_left", [](Painter& g, Vec2 p) { SteerHint(g, p, -1.0f); }},
      {"steer_right", [](Painter& g, Vec2 p) { SteerHint(g, p, 1.0f); }},
      {"panel",
       [](Painter& g, Vec2 p) {
         g.Fill(Box(p, Vec2(0.0f), Vec2(0.98f), 0.25f), Vec4(0.86f, 0.88f, 0.9f, 1.0f));
         g.Fill(Box(p, Vec2(0.0f), Vec2(0.92f), 0.2f), kInk);
       }},
      {"button",
       [](Painter& g, Vec2 p) {
         // A darker lip along the bottom makes it read as raised.
         g.Fill(Box(p, Vec2(0.0f), Vec2(0.98f, 0.9f), 0.35f), Vec4(0.78f, 0.8f, 0.82f, 1.0f));
         // Shares its top edge with the layer below (0.06 + 0.84 = 0.9) but ends at -0.78 instead
         // of -0.9, which leaves the lip 0.12 high.
         g.Fill(Box(p, Vec2(0.0f, 0.06f), Vec2(0.98f, 0.84f), 0.33f), kInk);
       }},
      {"round_button",
       [](Painter& g, Vec2 p) {
         g.Fill(Circle(p, Vec2(0.0f), 0.97f), Vec4(0.78f, 0.8f, 0.82f, 1.0f));
         g.Fill(Circle(p, Vec2(0.0f, 0.05f), 0.91f), kInk);
       }},
      {"play", [](Painter& g, Vec2 p) { g.Fill(PlayGlyph(p), kInk); }},
      {"settings", [](Painter& g, Vec2 p) { g.Fill(GearGlyph(p), kInk); }},
      {"store", [](Painter& g, Vec2 p) { g.Fill(BagGlyph(p), kInk); }},
      {"trophy", [](Painter& g, Vec2 p) { g.Fill(TrophyGlyph(p), kInk); }},
      {"star", [](Painter& g, Vec2 p) { g.Fill(StarGlyph(p), kInk); }},
      {"music_on", [](Painter& g, Vec2 p) { g.Fill(NoteGlyph(p), kInk); }},
      {"music_off", [](Painter& g, Vec2 p) { Struck(g, p, NoteGlyph); }},
      {"sound_on", [](Painter& g, Vec2 p) { g.Fill(SpeakerGlyph(p), kInk); }},
      {"sound_off", [](Painter& g, Vec2 p) { Struck(g, p, SpeakerGlyph); }},
      {"vibration_on", [](Painter& g, Vec2 p) { g.Fill(PhoneGlyph(p), kInk); }},
      {"vibration_off", [](Painter& g, Vec2 p) { Struck(g, p, PhoneGlyph); }},
      {"steering_area", [](Painter& g, Vec2 p) { g.Fill(AreaGlyph(p), kInk); }},
      {"steering_joystick", [](Painter& g, Vec2 p) { g.Fill(JoystickGlyph(p), kInk); }},
      {"close", [](Painter& g, Vec2 p) { g.Fill(CloseGlyph(p), kInk); }},
      {"pause", [](Painter& g, Vec2 p) { g.Fill(PauseGlyph(p), kInk); }},
      {"medal", [](Painter& g, Vec2 p) { g.Fill(MedalGlyph(p), kInk); }},
      {"restart", [](Painter& g, Vec2 p) { g.Fill(RestartGlyph(p), kInk); }},
      {"video", [](Painter& g, Vec2 p) { g.Fill(VideoGlyph(p), kInk); }},
      {"coin",
       [](Painter& g, Vec2 p) {
         g.Fill(Circle(p, Vec2(0.0f), 0.95f), Vec4(0.72f, 0.47f, 0.05f, 1.0f));
         g.Fill(Circle(p, Vec2(0.0f), 0.82f), Vec4(0.98f, 0.76f, 0.15f, 1.0f));
         g.Fill(Ring(p, Vec2(0.0f), 0.62f, 0.035f), Vec4(0.85f, 0.6f, 0.08f, 1.0f));
         g.Fill(StarGlyph(p * 2.4f) / 2.4f, Vec4(0.85f, 0.6f, 0.08f, 1.0f));
         // A glint: the wedge keeps only the upper left arc of this ring. It comes last so that it
         // lies over the gold.
         g.Fill(Intersect(Ring(p, Vec2(0.0f), 0.72f, 0.05f),
                          Polygon(p, {{0.0f, 0.0f}, {-1.0f, 0.25f}, {-0.25f, 1.0f}})),
                Vec4(1.0f, 0.95f, 0.7f, 0.9f));
       }},
      {"pointer", [](Painter& g, Vec2 p) { g.Fill(PointerGlyph(p), kInk); }},
      {"joystick_base",
       [](Painter& g, Vec2 p) {
         // A dark glassy well with a light rim and four faint direction marks.
         g.Fill(Circle(p, Vec2(0.0f), 0.96f), Vec4(0.17f, 0.17f, 0.2f, 0.34f));
         g.Fill(Ring(p, Vec2(0.0f), 0.9f, 0.045f), Vec4(1.0f, 1.0f, 1.0f, 0.9f));
         for (int i = 0; i < 4; ++i) {
           // Draws the same mark at each quarter turn, its tip pointing outward.
           const Vec2 q = Rotate(p, -static_cast<float>(i) * engine::kPi / 2.0f);
           g.Fill(Polygon(q, {{0.0f, 0.78f}, {0.1f, 0.64f}, {-0.1f, 0.64f}}) - 0.02f,
                  Vec4(1.0f, 1.0f, 1.0f, 0.7f));
         }
       }},
      {"joystick_handle",
       [](Painter& g, Vec2 p) {
         // Lighter toward the top left, like a rounded knob.
         // A cream knob, lit from the upper left, on a soft shadow.
         g.Fill(Circle(p, Vec2(0.04f, -0.06f), 0.95f), Vec4(0.1f, 0.1f, 0.12f, 0.3f));
         // Full brightness at (-0.3, 0.3), then 0.14 darker per unit of distance. The knob's
         // farthest point is about 1.28 away, so it goes down to about 0.82 there.
         const float shade = 1.0f - 0.14f * std::clamp(glm::length(p - Vec2(-0.3f, 0.3f)), 0.0f, 1.5f);
         g.Fill(Circle(p, Vec2(0.0f), 0.86f), Vec4(Vec3(1.0f, 0.957f, 0.871f) * shade, 1.0f));
         g.Fill(Ring(p, Vec2(0.0f), 0.84f, 0.03f), Vec4(0.89f, 0.81f, 0.66f, 1.0f));
       }},
  };
  return pictures;
}

// Calls `draw` once per pixel with that pixel's centre. At size 8 a pixel is 0.25 wide and the
// centres run from -0.875 to 0.875.
std::vector<uint8_t> Render(Draw draw, int size) {
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  const float pixel = 2.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Painter holds the state of a single pixel, so each one needs a fresh, transparent painter.
      Painter g(pixel);
      // Row 0 is the bottom row, so y grows upward as in the pictures.
      draw(g, Vec2((static_cast<float>(x) + 0.5f) * pixel - 1.0f,
                   (static_cast<float>(y) + 0.5f) * pixel - 1.0f));
      const Vec4 c = glm::clamp(g.Result(), Vec4(0.0f), Vec4(1.0f));
      uint8_t* out = &pixels[(static_cast<size_t>(y) * size + x) * 4];
      // Rounds to the nearest step rather than down: 0.5 becomes 128, not 127.
      for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(std::lround(c[k] * 255.0f));
    }
  }
  return pixels;
}

}  // namespace

// Collected once from Pictures(), so the order is the table's and the returned reference stays
// valid.
const std::vector<std::string>& KnownSpriteNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, draw] : Pictures()) out.push_back(name);
    return out;
  }();
  return names;
}

namespace {

/// The picture `name` draws with; throws for an unknown name or a size out of range.
const auto& SpritePictureFor(const std::string& name, int size) {
  // Tested before the name, so a call with both wrong reports the size. The bounds keep Render
  // from dividing by zero and cap a picture at 1024 * 1024 * 4 bytes, 4 MiB.
  if (size < 8 || size > 1024)
    throw std::invalid_argument(fmt::format("Sprite '{}': size {} is outside 8 … 1024 pixels", name, size));
  const auto& pictures = Pictures();
  const auto it =
      std::find_if(pictures.begin(), pictures.end(), [&](const auto& entry) { return entry.first == name; });
  if (it == pictures.end()) throw std::invalid_argument(fmt::format("Unknown sprite '{}'", name));
  return *it;
}

}  // namespace

std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name, int size) {
  // Looked up first, so a bad name or size throws before any sprite is made.
  const auto& picture = SpritePictureFor(name, size);

  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = name;
  sprite->width = size;
  sprite->height = size;
  sprite->pixels = Render(picture.second, size);
  return sprite;
}

std::shared_ptr<engine::Sprite> MakeSpriteDrawnOnDemand(const std::string& name, int size) {
  auto sprite = MakeUndrawnSprite(name, size);
  // Captures the drawing function and size by value and not the sprite itself, so the source can
  // be called later without depending on `name` and doesn't keep its own sprite alive. The lookup
  // repeats one that MakeUndrawnSprite has already passed.
  sprite->pixelSource = [draw = SpritePictureFor(name, size).second, size] { return Render(draw, size); };
  return sprite;
}

std::shared_ptr<engine::Sprite> MakeUndrawnSprite(const std::string& name, int size) {
  // Called only for its checks, so that a run without drawing rejects the same names and sizes as
  // one that draws.
  SpritePictureFor(name, size);
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = name;
  sprite->width = size;
  sprite->height = size;
  return sprite;
}

}  // namespace contrail::content
