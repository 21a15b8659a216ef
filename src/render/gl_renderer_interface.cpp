// SPDX-License-Identifier: MIT
// The renderer's interface: the widgets of every canvas in batches of one
// texture and one clip rectangle, the panel and button shapes, text, the
// widgets' motion (popups easing in, refused taps shaking), meshes shown
// inside widgets, and the immediate-mode GUI over everything.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/button.h"
#include "engine/gui.h"
#include "engine/image.h"
#include "engine/interface_cues.h"
#include "engine/mesh.h"
#include "engine/mesh_filter.h"
#include "engine/mesh_renderer.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_snap.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "engine/transform.h"
#include "engine/ui_event_system.h"
#include "render/gl.h"
#include "render/gl_renderer.h"
#include "render/gl_renderer_parts.h"
#include "render/ui_motion.h"

namespace render {

namespace {

// Turns the scene's widgets and the GUI's commands into triangles of one vertex format, drawn by a
// single shader program that picks its branch by the mode numbers below; they must match those
// tested in kUiFs. The order is UiUse first, to choose texture and clip, then UiQuad, UiShapeQuads
// or UiText to append vertices; UiUse flushes the pending batch when either changes, and the
// drawing pass ends with a flush of its own. DrawInterface also records motion and backdrops,
// which MotionOf, Pressable and DimBeyondScreen read afterwards. Coordinates are pixels from the
// screen's bottom left corner, y up.
enum UiMode {
  kPlain = 0,
  kTextured = 1,
  kGlyph = 2,
  kCircle = 3,
  kRounded = 4,
  kRing = 5,
  kShape = 6,
  kShadow = 7
};

/// The pictures the interface draws as shapes of its own at any size (crisp
/// corners, a lip and a drop shadow) instead of stretching their pixels.
enum class UiShape { None, Panel, Card, Button, Round };

// The sprite's own name wins, and its procedural name counts when that is empty. A sprite named
// "shop" with procedural "panel" is therefore no shape here; without pixels it ends as a plain
// rounded box through ProceduralMode.
UiShape ShapeOf(const engine::Sprite& sprite) {
  const std::string& n = sprite.name.empty() ? sprite.procedural : sprite.name;
  if (n == "panel") return UiShape::Panel;
  if (n == "card") return UiShape::Card;
  if (n == "button") return UiShape::Button;
  if (n == "round_button") return UiShape::Round;
  return UiShape::None;
}

// An unknown or empty name falls back to a plain rectangle, so a sprite without pixels still shows
// its colour.
int ProceduralMode(const std::string& name) {
  if (name == "circle" || name == "disc" || name == "knob") return kCircle;
  if (name == "rounded" || name == "button" || name == "panel") return kRounded;
  if (name == "ring") return kRing;
  return kPlain;
}

/// The nearest object at or above `obj` with a layout rectangle.
const engine::SceneObject* RectHost(const engine::SceneObject& obj) {
  // The search starts at the object itself, so a mesh sitting directly on a widget is hosted by
  // that widget.
  for (const engine::SceneObject* o = &obj; o; o = o->Parent())
    if (o->GetComponent<engine::RectTransform>()) return o;
  return nullptr;
}

}  // namespace

// Keeps one GPU texture per sprite address and uploads again when the serial, the pixel pointer or
// the size differs. Pixels changed in place with none of these changing keep showing the old
// picture.
unsigned GlRenderer::SpriteTexture(const engine::Sprite& sprite) {
  auto& slot = textures_[&sprite];
  if (slot && slot->serial == sprite.serial && slot->pixels == sprite.pixels.data() &&
      slot->width == sprite.width && slot->height == sprite.height) {
    slot->lastUsed = frame_;
    return slot->id;
  }
  // Pixels made on demand live only until the GPU has its copy.
  std::vector<uint8_t> made;
  const uint8_t* pixels = sprite.PixelsToUpload(made);
  // Replacing the slot destroys the old Texture, whose destructor deletes its GL name, so a sprite
  // that changes does not pile up textures.
  slot = std::make_unique<Texture>();
  slot->serial = sprite.serial;
  // The sprite's own pointer is stored, not `pixels`, which may point into `made` and would not
  // match on the next call, forcing an upload each time.
  slot->pixels = sprite.pixels.data();
  slot->width = sprite.width;
  slot->height = sprite.height;
  slot->lastUsed = frame_;
  gl::GenTextures(1, &slot->id);
  gl::BindTexture(GL_TEXTURE_2D, slot->id);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite.width, sprite.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels);
  // Just level 0 is uploaded. GL's default minifying filter expects mipmaps, and without this line
  // the texture would count as incomplete.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps linear filtering at the border from mixing in texels of the opposite edge.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return slot->id;
}

void GlRenderer::UiUse(unsigned texture, const PixelRect* clip) {
  const bool clipped = clip != nullptr;
  // The clip rectangles are compared only when both old and new state are clipped, as uiClip_
  // holds a stale value otherwise. The flush below must come before the fields change, since the
  // pending vertices belong to the old texture and clip.
  if (texture == uiTexture_ && clipped == uiClipped_ && (!clipped || *clip == uiClip_)) return;
  UiFlush();
  uiTexture_ = texture;
  uiClipped_ = clipped;
  if (clipped) uiClip_ = *clip;
}

void GlRenderer::UiFlush() {
  // With nothing pending no GL state is touched, so switching texture or clip several times
  // without drawing costs no draw call.
  if (uiVertices_.empty()) return;
  if (uiClipped_) {
    // Clips are relative to the screen area, while the scissor counts from the window's corner,
    // hence the added offset. A negative size is a GL error, so it becomes zero and the batch
    // draws nothing.
    gl::Scissor(screen_.x + uiClip_.x, screen_.y + uiClip_.y, std::max(0, uiClip_.width),
                std::max(0, uiClip_.height));
  } else {
    gl::Scissor(screen_.x, screen_.y, screen_.width, screen_.height);
  }
  gl::UseProgram(uiProgram_->id);
  gl::ActiveTexture(GL_TEXTURE0);
  // Texture 0 stands for "no picture"; the white texture is bound in its place so the sampler has
  // something valid. Modes other than kTextured and kGlyph do not read it.
  gl::BindTexture(GL_TEXTURE_2D, uiTexture_ ? uiTexture_ : whiteTexture_);
  gl::BindVertexArray(uiVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(UiVertex)),
                 uiVertices_.data(), GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVertices_.size()));
  uiVertices_.clear();
}

void GlRenderer::UiQuad(const Rect& r, Vec4 c, int mode, Vec4 uv, float radius, float blur) {
  // Empty or fully transparent quads add no vertices, so callers need not test for them.
  if (r.width <= 0 || r.height <= 0 || c.w <= 0) return;
  const float m = static_cast<float>(mode);
  const float w = r.width, h = r.height;
  // `uv` holds left, bottom, right and top. The 0 to 1 local coordinates and the size let the
  // shader work out how many pixels a fragment lies from the centre, and so draw shapes without a
  // picture. Size, mode, radius and blur are repeated in the vertices so that quads of different
  // shapes share a batch.
  const UiVertex bl{r.x, r.y, uv.x, uv.y, c.x, c.y, c.z, c.w, 0, 0, w, h, m, radius, blur};
  const UiVertex br{r.x + w, r.y, uv.z, uv.y, c.x, c.y, c.z, c.w, 1, 0, w, h, m, radius, blur};
  const UiVertex tr{r.x + w, r.y + h, uv.z, uv.w, c.x, c.y, c.z, c.w, 1, 1, w, h, m, radius, blur};
  const UiVertex tl{r.x, r.y + h, uv.x, uv.w, c.x, c.y, c.z, c.w, 0, 1, w, h, m, radius, blur};
  uiVertices_.insert(uiVertices_.end(), {bl, br, tr, bl, tr, tl});
}

void GlRenderer::UiShapeQuads(const Rect& r, Vec4 c, int shape, bool pressed) {
  // Sizes follow the screen: one unit is a pixel of a 540-wide screen.
  const float unit = std::max(0.5f, static_cast<float>(screen_.height) / 960.0f);
  // Squared so that the shadow fades faster than the shape above it and does not show darkly
  // through while a popup eases in. At alpha 0.5 a panel's shadow has 0.35 * 0.25, about 0.09.
  const float shadowAlpha = c.w * c.w;
  switch (static_cast<UiShape>(shape)) {
    case UiShape::Panel:
    case UiShape::Card: {
      const bool panel = static_cast<UiShape>(shape) == UiShape::Panel;
      const float radius = (panel ? 26.0f : 20.0f) * unit;
      const float blur = (panel ? 16.0f : 7.0f) * unit, drop = (panel ? 9.0f : 4.0f) * unit;
      // The quad is grown by the blur on each side because kUiFs shrinks its box by the same
      // amount. A panel 300 wide with blur 16 gets a quad 332 wide, and the shader's half size is
      // 166 - 16 = 150, the panel's own. The spare border gives the fade room, and `drop` moves it
      // all downward.
      UiQuad(Rect{r.x - blur, r.y - drop - blur, r.width + 2 * blur, r.height + 2 * blur},
             Vec4(0.0f, 0.0f, 0.0f, (panel ? 0.35f : 0.16f) * shadowAlpha), kShadow, {0, 0, 1, 1},
             radius + blur, blur);
      // A warm edge that shows most along the bottom, as a lip.
      const Vec4 edge(c.x * 0.89f, c.y * 0.85f, c.z * 0.76f, c.w);
      UiQuad(r, edge, kShape, {0, 0, 1, 1}, radius);
      const float side = 2.5f * unit, lip = (panel ? 7.0f : 5.0f) * unit;
      // The face covers the edge colour except for a thin rim at the sides and top and a thicker
      // lip at the bottom. Taking `side` off the radius keeps the inner corners running parallel
      // to the outer ones.
      UiQuad(Rect{r.x + side, r.y + lip, r.width - 2 * side, r.height - side - lip}, c, kShape, {0, 0, 1, 1},
             radius - side);
      break;
    }
    case UiShape::Button:
    case UiShape::Round: {
      const bool round = static_cast<UiShape>(shape) == UiShape::Round;
      // A round button takes half its shorter side, so a square one is a circle. An ordinary
      // button stops at 30 units, or at half its height when it is low.
      const float radius =
          round ? 0.5f * std::min(r.width, r.height) : std::min(0.5f * r.height, 30.0f * unit);
      // The lip is at most 8% of the height, so small buttons keep their proportions: at unit 1 a
      // button 50 high gets 4 pixels, and from 75 up it is 6.
      const float lip = std::min(6.0f * unit, r.height * 0.08f);
      const float blur = 5.0f * unit;
      UiQuad(Rect{r.x - blur, r.y - 3.0f * unit - blur, r.width + 2 * blur, r.height + 2 * blur},
             Vec4(0.0f, 0.0f, 0.0f, 0.22f * shadowAlpha), kShadow, {0, 0, 1, 1}, radius + blur, blur);
      const Vec4 dark(c.x * 0.74f, c.y * 0.7f, c.z * 0.68f, c.w);
      UiQuad(r, dark, kShape, {0, 0, 1, 1}, radius);
      // Pressed, the face sinks onto its lip.
      const float up = pressed ? lip * 0.35f : lip;
      UiQuad(Rect{r.x, r.y + up, r.width, r.height - lip}, c, kShape, {0, 0, 1, 1}, radius);
      // A touch of light along the top edge.
      const Vec4 light(std::min(1.0f, c.x * 1.06f + 0.04f), std::min(1.0f, c.y * 1.06f + 0.04f),
                       std::min(1.0f, c.z * 1.06f + 0.04f), c.w);
      // The highlight spans 55% to 95% of the face's height and is placed from `up`, so it sinks
      // with a pressed face.
      UiQuad(Rect{r.x + radius * 0.35f, r.y + up + (r.height - lip) * 0.55f, r.width - radius * 0.7f,
                  (r.height - lip) * 0.4f},
             light * Vec4(1, 1, 1, 0.22f), kShape, {0, 0, 1, 1}, radius * 0.7f);
      break;
    }
    case UiShape::None:
      break;
  }
}

void GlRenderer::UiText(const Rect& rect, std::string_view text, float size, Vec4 c,
                        engine::TextAlignment alignment, float floorSize) {
  // Glyph quads go into the current batch, so the caller must have chosen fontTexture_ with UiUse
  // first. glyphs_ is scratch space that the next text overwrites.
  glyphs_.clear();
  font_->Layout(text, size, rect, alignment, glyphs_, floorSize);
  for (const GlyphQuad& g : glyphs_) {
    // The atlas's rows run top down, so the glyph's top edge takes v0.
    UiQuad(Rect{g.x0, g.y0, g.x1 - g.x0, g.y1 - g.y0}, c, kGlyph, Vec4(g.u0, g.v1, g.u1, g.v0));
  }
}

void GlRenderer::DrawInterface(const engine::Scene& scene) {
  // The order of graphics_ is the drawing order, later ones covering earlier ones, since the depth
  // test is off for them. TrackMotion also reads this list, so it has to be filled first.
  engine::CollectUiGraphics(scene, graphics_);
  backdrops_.clear();

  // Meshes inside widgets (the store's preview planes), drawn over the widget that holds them.
  previews_.clear();
  for (engine::Behaviour* b : scene.Behaviours()) {
    auto* mr = dynamic_cast<const engine::MeshRenderer*>(b);
    if (!mr || !mr->IsActiveAndEnabled() || mr->Object().IsDestroyed() || !mr->GetMesh()) continue;
    if (!UnderCanvas(mr->Object())) continue;
    if (const engine::SceneObject* host = RectHost(mr->Object()))
      previews_.push_back({host, mr->Filter(), mr->color});
  }
  // A widget may show a mesh of its own without a renderer (a store cell's plane).
  for (size_t i = 0; i < graphics_.size(); ++i) {
    const engine::SceneObject* o = graphics_[i].object;
    // A widget with several graphics has them next to each other in the list; skipping the repeats
    // keeps its mesh from being added twice.
    if (i > 0 && graphics_[i - 1].object == o) continue;
    const auto* filter = o->GetComponent<engine::MeshFilter>();
    // An object with a MeshRenderer is left to the loop above, even when that renderer is
    // disabled, so disabling it hides the mesh.
    if (filter && filter->mesh && !o->GetComponent<engine::MeshRenderer>())
      previews_.push_back({o, filter, Vec4(1.0f)});
  }

  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_BLEND);
  // Alpha has factors of its own so that the target's coverage does not drop. Alpha 0.5 over an
  // opaque pixel gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::UseProgram(uiProgram_->id);
  const Mat4 proj =
      glm::ortho(0.0f, static_cast<float>(screen_.width), 0.0f, static_cast<float>(screen_.height));
  gl::UniformMatrix4fv((*uiProgram_)["uProj"], 1, GL_FALSE, &proj[0][0]);
  gl::Uniform1i((*uiProgram_)["uTexture"], 0);
  // Set directly, without a flush, which relies on uiVertices_ being empty here.
  uiTexture_ = 0;
  uiClipped_ = false;

  // Must run before the loop: it sets now_ and adds the entrances that MotionOf looks up, so a
  // popup is already at the start of its easing in its first frame.
  TrackMotion(scene);

  const engine::SceneObject* lastHost = nullptr;
  for (size_t i = 0; i < graphics_.size(); ++i) {
    const engine::UiGraphic& g = graphics_[i];
    // A scroll view shows its pages only inside its own rectangle.
    PixelRect clip;
    bool clipped = false;
    // The nearest scroll view above the object wins, and views further out are not considered. The
    // view's own graphic is left out of the test, so its background is not clipped by itself.
    for (const engine::SceneObject* o = g.object; o; o = o->Parent()) {
      auto* snap = o->GetComponent<engine::ScrollSnap>();
      auto* rt = o->GetComponent<engine::RectTransform>();
      if (snap && rt && o != g.object) {
        const Rect r = rt->ScreenRect();
        clip = {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
        clipped = true;
        break;
      }
    }
    const Motion m = MotionOf(g.image && g.image->movesWith ? *g.image->movesWith : *g.object);
    Rect r = m.Apply(g.rect);
    if (clipped) {
      // The clip gets the same motion as the widget. Otherwise the pages of a popup easing in
      // would slide and scale under a window that stays still.
      const Rect c = m.Apply(Rect{static_cast<float>(clip.x), static_cast<float>(clip.y),
                                  static_cast<float>(clip.width), static_cast<float>(clip.height)});
      clip = {static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
              static_cast<int>(std::ceil(c.width)), static_cast<int>(std::ceil(c.height))};
    }
    if (g.image) {
      const engine::Image& img = *g.image;
      Vec4 color = img.color;
      if (img.sprite) color *= img.sprite->color;
      bool pressed = false;
      if (const engine::Button* button = engine::FindInParents<engine::Button>(g.object)) {
        // Being disabled takes precedence over being pressed, so a dead button does not react to
        // the finger.
        if (!button->interactable) {
          color *= Vec4(0.78f, 0.78f, 0.78f, 0.5f);
        } else if (button->IsPressed()) {
          pressed = true;
          color *= Vec4(0.8f, 0.8f, 0.8f, 1.0f);
        }
      }
      color.w *= m.alpha;
      const UiShape shape = img.sprite ? ShapeOf(*img.sprite) : UiShape::None;
      if (shape != UiShape::None) {
        // Shapes read no texture, so neighbouring ones share a batch, and the sprite's pixels are
        // not uploaded for them.
        UiUse(0, clipped ? &clip : nullptr);
        UiShapeQuads(r, color, static_cast<int>(shape), pressed);
      } else if (img.sprite && img.sprite->HasPixels() && img.sprite->width > 0 && img.sprite->height > 0) {
        if (img.preserveAspect) {
          // The smaller ratio fits the whole picture: 200 by 100 in a square of 100 gives s = 0.5,
          // a picture of 100 by 50 with 25 free above and below. `r` is overwritten, so previews
          // drawn after this graphic are fitted to the picture too.
          const float s = std::min(r.width / img.sprite->width, r.height / img.sprite->height);
          const float w = img.sprite->width * s, h = img.sprite->height * s;
          r = Rect{r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
        }
        UiUse(SpriteTexture(*img.sprite), clipped ? &clip : nullptr);
        UiQuad(r, color, kTextured);
        // uiTexture_ is this sprite's texture, as UiUse has just set it. The colour already
        // carries the motion's alpha, so the bars that DimBeyondScreen darkens fade together with
        // the backdrop.
        if (img.sprite->name == "backdrop" && !clipped) backdrops_.push_back({uiTexture_, color});
      } else {
        UiUse(0, clipped ? &clip : nullptr);
        UiQuad(r, color, img.sprite ? ProceduralMode(img.sprite->procedural) : kPlain);
      }
    } else if (g.text) {
      // The font size and its floor take the same factor, so a text keeps its proportions while
      // its popup grows. The object of a text must carry a RectTransform.
      const float scale = g.object->GetComponent<engine::RectTransform>()->ScaleFactor() * m.scale;
      UiUse(fontTexture_, clipped ? &clip : nullptr);
      UiText(r, g.text->text, g.text->fontSize * scale, g.text->color * Vec4(1, 1, 1, m.alpha),
             g.text->alignment, engine::FloorFontSize(g.text->fontSize) * scale);
    }
    // The previews of a widget go over its last graphic.
    const bool lastOfObject = i + 1 == graphics_.size() || graphics_[i + 1].object != g.object;
    // Meshes are drawn with blending off and cannot fade, so they wait until the widget is more
    // than half visible. lastHost guards against drawing a host's meshes a second time.
    if (lastOfObject && g.object != lastHost && !previews_.empty() && m.alpha > 0.5f) {
      for (const Preview& p : previews_) {
        if (p.host != g.object) continue;
        // The widget's own quads may still be pending; they have to reach the screen first or they
        // would be drawn over the meshes.
        UiFlush();
        DrawPreviews(*g.object, r, clipped ? &clip : nullptr);
        lastHost = g.object;
        break;
      }
    }
  }
  UiFlush();
  gl::BindVertexArray(0);
}

void GlRenderer::DimBeyondScreen(engine::Vec2 drawable) {
  // Relies on DrawInterface having filled backdrops_ this frame. Without bars or an open backdrop
  // no state changes.
  if (beyondBarCount_ == 0 || backdrops_.empty()) return;
  const int width = static_cast<int>(drawable.x), height = static_cast<int>(drawable.y);
  // The interface's own coordinates, reaching past the screen to the window's edges.
  gl::Viewport(0, 0, width, height);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::UseProgram(uiProgram_->id);
  // With the screen starting at window pixel 100, x0 is -100, so window pixel 0 maps to -100 and
  // the screen's left edge stays at 0.
  const auto x0 = static_cast<float>(-screen_.x), y0 = static_cast<float>(-screen_.y);
  const Mat4 wide = glm::ortho(x0, x0 + static_cast<float>(width), y0, y0 + static_cast<float>(height));
  gl::UniformMatrix4fv((*uiProgram_)["uProj"], 1, GL_FALSE, &wide[0][0]);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindVertexArray(uiVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  const Rect window{x0, y0, static_cast<float>(width), static_cast<float>(height)};
  for (const Backdrop& b : backdrops_) {
    uiVertices_.clear();
    // Added without UiUse because the scissor here is a bar, not a clip. Should the colour be
    // fully transparent, UiQuad adds nothing and the draws below have zero vertices.
    UiQuad(window, b.color, kTextured);
    gl::BindTexture(GL_TEXTURE_2D, b.texture ? b.texture : whiteTexture_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(UiVertex)),
                   uiVertices_.data(), GL_STREAM_DRAW);
    for (int i = 0; i < beyondBarCount_; ++i) {
      const PixelRect& bar = beyondBars_[i];
      gl::Scissor(bar.x, bar.y, bar.width, bar.height);
      gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVertices_.size()));
    }
  }
  // The last quad is still in the list; left there, the next UiFlush would paint it over the whole
  // screen area.
  uiVertices_.clear();
  gl::BindVertexArray(0);
  // The projection stays in the program between draws, and DrawGui does not set it, so the
  // screen's own has to be put back here.
  const Mat4 proj =
      glm::ortho(0.0f, static_cast<float>(screen_.width), 0.0f, static_cast<float>(screen_.height));
  gl::UniformMatrix4fv((*uiProgram_)["uProj"], 1, GL_FALSE, &proj[0][0]);
  gl::Viewport(screen_.x, screen_.y, screen_.width, screen_.height);
  gl::Scissor(screen_.x, screen_.y, screen_.width, screen_.height);
}

void GlRenderer::TrackMotion(const engine::Scene& scene) {
  engine::Runtime& runtime = scene.GetRuntime();
  now_ = runtime.GetTime().time;
  // Popups: whatever lies under a backdrop eases in from the frame it first shows.
  ++motionFrame_;
  for (const engine::UiGraphic& g : graphics_) {
    if (!g.image || !g.image->sprite || g.image->sprite->name != "backdrop") continue;
    auto it = std::find_if(entrances_.begin(), entrances_.end(),
                           [&](const Entrance& e) { return e.root == g.object; });
    if (it == entrances_.end()) {
      // With a delay the start lies in the future: opened at 10 with a delay of 0.5, `since` is
      // 10.5, and the age given to EntranceAt is negative until then.
      entrances_.push_back({g.object, now_ + std::max(g.image->entranceDelay, 0.0f), motionFrame_});
    } else {
      it->seen = motionFrame_;
    }
  }
  // One not drawn this frame is closed: it eases in again when it next opens.
  std::erase_if(entrances_, [&](const Entrance& e) { return e.seen != motionFrame_; });
  // Refused taps: the widget shakes. Cues are the last tick's, so each tick's are taken once.
  const uint64_t tick = runtime.GetTime().frameCount;
  // A tick may be drawn more than once. Reading its cues again would restart the shake in each of
  // those frames.
  if (tick != cueTick_) {
    cueTick_ = tick;
    for (const engine::InterfaceCueEvent& e : runtime.GetInterfaceCues().Events()) {
      if (e.cue != engine::InterfaceCue::Refuse || !e.object) continue;
      auto it =
          std::find_if(shakes_.begin(), shakes_.end(), [&](const Shake& s) { return s.object == e.object; });
      if (it != shakes_.end()) {
        // A repeated refusal restarts the shake instead of adding a second, whose offset MotionOf
        // would add to the first.
        it->since = now_;
      } else {
        shakes_.push_back({e.object, now_});
      }
    }
  }
  std::erase_if(shakes_, [&](const Shake& s) { return now_ - s.since >= ui_motion::kShakeSeconds; });
}

// Checks each backdrop from the object upward, so a popup inside another waits for both; an object
// under none is pressable at once. Times are measured against now_, as of the last TrackMotion,
// and an entrance delay lengthens the wait.
bool GlRenderer::Pressable(const engine::SceneObject& object) const {
  for (const engine::SceneObject* o = &object; o; o = o->Parent()) {
    const auto* image = o->GetComponent<engine::Image>();
    if (!image || !image->sprite || image->sprite->name != "backdrop") continue;
    auto it =
        std::find_if(entrances_.begin(), entrances_.end(), [&](const Entrance& e) { return e.root == o; });
    // Not drawn yet, or not long enough for a finger to have meant it.
    if (it == entrances_.end() || now_ - it->since < ui_motion::kPressGuardSeconds) return false;
  }
  return true;
}

GlRenderer::Motion GlRenderer::MotionOf(const engine::SceneObject& object) const {
  Motion m;
  if (entrances_.empty() && shakes_.empty()) return m;
  m.centre = Vec2(screen_.width * 0.5f, screen_.height * 0.5f);
  // Motion is inherited: offsets add up along the parents while alphas and scales multiply, so a
  // shaken button carries its label along.
  for (const engine::SceneObject* o = &object; o; o = o->Parent()) {
    for (const Shake& s : shakes_)
      if (s.object == o)
        m.offset.x +=
            ui_motion::ShakeOffset(static_cast<float>(now_ - s.since), 14.0f * screen_.height / 960.0f);
    for (const Entrance& e : entrances_) {
      if (e.root != o) continue;
      const ui_motion::Entrance look = ui_motion::EntranceAt(static_cast<float>(now_ - e.since));
      // The backdrop itself just fades, so it keeps covering the screen while its content scales
      // and rises.
      if (o == &object) {
        m.alpha *= look.backdropAlpha;
      } else {
        m.alpha *= look.contentAlpha;
        m.scale *= look.scale;
        // `rise` is a share of the screen's height, and y points up, so a rise of 0.05 on a screen
        // 960 high starts the content 48 pixels low.
        m.offset.y -= look.rise * static_cast<float>(screen_.height);
      }
    }
  }
  return m;
}

void GlRenderer::DrawPreviews(const engine::SceneObject& host, const Rect& rect, const PixelRect* clip) {
  // Frame everything the widget holds: the boxes of its meshes, taken into
  // the widget's own space, fitted into its rectangle.
  const Mat4 toHost = host.GetTransform().WorldToLocal();
  // Shown from above and a little behind, turned a touch, as a plane in a
  // showroom: its up toward the player, its nose up the screen.
  static const Mat4 kPresent =
      glm::mat4_cast(engine::AngleAxis(-62.0f, Vec3(1, 0, 0)) * engine::AngleAxis(-28.0f, Vec3(0, 1, 0)));
  // Starts inside out, so the first corner sets both ends.
  Vec3 lo(1e30f), hi(-1e30f);
  for (const Preview& p : previews_) {
    if (p.host != &host) continue;
    const engine::Bounds& b = p.filter->mesh->bounds;
    const Mat4 m = kPresent * toHost * p.filter->GetTransform().LocalToWorld();
    for (int k = 0; k < 8; ++k) {
      // The bits of k choose the signs: k = 5 gives (1, -1, 1). Eight corners are needed because a
      // turned box can reach furthest at a different one on each axis.
      const Vec3 corner = b.center + b.extents * Vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
      const Vec3 w = Vec3(m * Vec4(corner, 1.0f));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
  }
  // A flat mesh can have no extent along an axis; the small floor keeps the divisions below from
  // dividing by zero.
  const Vec3 size = glm::max(hi - lo, Vec3(1e-4f));
  // One scale for both axes, with 15% left as margin. Meshes of size 2 by 1 in a square of 100 get
  // 0.85 * 50 = 42.5 and cover 85 by 42.5 pixels.
  const float s = 0.85f * std::min(rect.width / size.x, rect.height / size.y);
  const Vec3 mid = (lo + hi) * 0.5f;
  const float depth = std::max(size.z * s, 1.0f) * 2.0f;
  // Screen x right, y up, depth into the screen as the world's forward.
  const Mat4 proj = glm::ortho(0.0f, static_cast<float>(screen_.width), 0.0f,
                               static_cast<float>(screen_.height), -depth, depth) *
                    glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
  // Read from right to left: the middle of the boxes goes to the origin, is scaled to pixels, then
  // moved to the rectangle's centre.
  const Mat4 place = glm::translate(Mat4(1.0f), Vec3(rect.Center(), 0.0f)) * glm::scale(Mat4(1.0f), Vec3(s)) *
                     glm::translate(Mat4(1.0f), -mid);

  // Inside the widget, and inside the scroll view that holds it.
  int x0 = static_cast<int>(std::floor(rect.x)), y0 = static_cast<int>(std::floor(rect.y));
  int x1 = static_cast<int>(std::ceil(rect.x + rect.width)),
      y1 = static_cast<int>(std::ceil(rect.y + rect.height));
  if (clip) {
    x0 = std::max(x0, clip->x);
    y0 = std::max(y0, clip->y);
    x1 = std::min(x1, clip->x + clip->width);
    y1 = std::min(y1, clip->y + clip->height);
  }
  // Scrolled out of view. This returns before GL state changes, so there is nothing to put back.
  if (x1 <= x0 || y1 <= y0) return;
  gl::Scissor(screen_.x + x0, screen_.y + y0, x1 - x0, y1 - y0);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  SetMeshUniforms(*meshProgram_, proj, Vec3(rect.Center(), -1e6f), Vec4(1.0f), Vec2(0.0f));
  for (const Preview& p : previews_) {
    if (p.host != &host) continue;
    // The same product as in the framing loop above, with `place` in front. If the two differ, the
    // meshes no longer fit the rectangle.
    DrawMesh(*p.filter, p.tint, place * kPresent * toHost * p.filter->GetTransform().LocalToWorld());
  }
  // Back to what the widgets' batches expect. The scissor and vertex array are left as they are,
  // since UiFlush sets its own before drawing.
  gl::Disable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  gl::Enable(GL_BLEND);
  gl::UseProgram(uiProgram_->id);
}

void GlRenderer::DrawGui() {
  const auto& commands = engine::Gui::Commands();
  // Relies on the projection and blend function already set by the interface pass, as neither is
  // set here.
  if (commands.empty()) return;
  gl::Disable(GL_DEPTH_TEST);
  gl::Enable(GL_BLEND);
  gl::UseProgram(uiProgram_->id);
  gl::BindVertexArray(uiVao_);
  uiTexture_ = 0;
  uiClipped_ = false;
  for (const engine::GuiCommand& c : commands) {
    if (c.kind == engine::GuiCommand::Kind::Label) {
      UiUse(fontTexture_, nullptr);
      // A drawn label's size is in the screen's pixels, not the canvas's units.
      UiText(c.rect, engine::Gui::TextOf(c), c.fontSize, c.color, c.alignment,
             c.fontSize * engine::kShrinkFloorShare);
      continue;
    }
    if (!c.sprite) continue;
    const engine::Sprite& sp = *c.sprite;
    Vec4 color = c.color * sp.color;
    // This drops the tint's alpha only; the picture's own alpha still applies in the shader.
    if (!c.alphaBlend) color.w = 1.0f;
    Rect r = c.rect;
    Vec4 uv(0, 0, 1, 1);
    // An empty rectangle is sent to the other branch, where UiQuad discards it, so the aspect
    // ratios below do not divide by zero.
    if (sp.HasPixels() && sp.width > 0 && sp.height > 0 && r.width > 0 && r.height > 0) {
      const float imageAspect = static_cast<float>(sp.width) / sp.height;
      const float rectAspect = r.width / r.height;
      if (c.scaleMode == engine::ScaleMode::ScaleToFit) {
        const float s = std::min(r.width / sp.width, r.height / sp.height);
        const float w = sp.width * s, h = sp.height * s;
        r = Rect{r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
      } else if (c.scaleMode == engine::ScaleMode::ScaleAndCrop) {
        // The rectangle stays and the picture is cut around its middle. A picture of 200 by 100 in
        // a square has aspects 2 and 1, so keep is 0.5 and u runs from 0.25 to 0.75.
        if (imageAspect > rectAspect) {
          const float keep = rectAspect / imageAspect;
          uv = Vec4(0.5f - keep * 0.5f, 0, 0.5f + keep * 0.5f, 1);
        } else {
          const float keep = imageAspect / rectAspect;
          uv = Vec4(0, 0.5f - keep * 0.5f, 1, 0.5f + keep * 0.5f);
        }
      }
      UiUse(SpriteTexture(sp), nullptr);
      UiQuad(r, color, kTextured, uv);
    } else {
      UiUse(0, nullptr);
      UiQuad(r, color, ProceduralMode(sp.procedural));
    }
  }
  UiFlush();
  gl::BindVertexArray(0);
}

}  // namespace render
