// SPDX-License-Identifier: MIT
#pragma once
/// Draws the scene with OpenGL 3.3 core: the main camera's view of the lit
/// meshes under a sky with distance fog, the particles, then the interface
/// widgets and the immediate-mode GUI over it. Its code is in the
/// gl_renderer*.cpp files (see gl_renderer_parts.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/drawn_poses.h"
#include "engine/math.h"
#include "engine/trail_renderer.h"
#include "render/font_atlas.h"
#include "render/game_viewport.h"

namespace engine {
class Scene;
class Mesh;
class MeshRenderer;
class MeshFilter;
class Camera;
class ParticleSystem;
struct Sprite;
class SceneObject;
}  // namespace engine

namespace render {

/// How the world looks; none of it is game state. A bright summer afternoon:
/// a warm sun high on the left, a cool sky light from above
/// and a green bounce from below, haze toward a pale horizon.
struct RenderSettings {
  /// Fog starts and is complete at these distances from the camera (the far
  /// plane caps the end), so what comes over the horizon fades in.
  float fogStart = 90.0f;
  float fogEnd = 260.0f;
  /// Direction the sunlight travels, world space (screen up is +z): from
  /// high on the left, so the tops and the left sides are the lit ones and
  /// every shadow falls to the right of what casts it, a little toward the
  /// player, where the camera sees it beside the object instead of under it.
  engine::Vec3 lightDirection{0.5f, -0.8f, -0.15f};
  engine::Vec3 sunColor{1.0f, 0.945f, 0.84f};
  /// Strength of the sun and of the ambient light (sky from above, the
  /// ground's bounce from below) on a face turned toward each.
  float sunStrength = 0.68f;
  float ambient = 0.6f;
  engine::Vec3 skyLight{0.663f, 0.784f, 0.91f};
  engine::Vec3 groundLight{0.561f, 0.639f, 0.478f};
  /// A faint light on the edges turned away from the camera, so shapes stand
  /// off the ground.
  float rim = 0.18f;
  /// The haze and the sky at the horizon, and the sky overhead.
  engine::Vec4 horizonColor{0.81f, 0.90f, 0.95f, 1.0f};
  engine::Vec4 zenithColor{0.33f, 0.58f, 0.90f, 1.0f};
  /// Blob shadows under what is in the air.
  engine::Vec3 shadowColor{0.118f, 0.227f, 0.118f};
  float shadowOpacity = 0.42f;
  /// Where the shadows fall when no ground surface is in view.
  float groundHeight = 0.0f;
  /// How edges are smoothed: four samples a pixel on a graphics card; a
  /// light post-process pass over the picture on a software rasteriser,
  /// whose multisampled buffers would cost some 30 MB of the game's own
  /// memory and four times the shading.
  enum class Antialiasing { Automatic, Multisample, PostProcess, Off };
  Antialiasing antialiasing = Antialiasing::Automatic;
  /// Colour of the bars beside a game screen narrower than the window.
  engine::Vec4 barColor{0.05f, 0.05f, 0.07f, 1.0f};
};

/// Needs a current OpenGL 3.3 core context for its whole life (make it after
/// the context and destroy it before). It keeps GPU copies of the meshes and
/// sprites it is shown, refreshed when a mesh's revision changes.
class GlRenderer {
 public:
  /// `fonts` are the interface's fonts (FontAtlas); the bytes are only read
  /// here. Throws std::runtime_error when a shader does not build or a font
  /// is bad.
  explicit GlRenderer(std::span<const FontSource> fonts);
  /// One TrueType font, for the characters of font_ranges.h.
  GlRenderer(const uint8_t* fontData, size_t fontSize);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Draws one frame into the current framebuffer, the game filling the
  /// viewport's screen rectangle. The GUI draw list is drawn as it stands, so
  /// a paused game can be drawn again; the frame loop empties it before each
  /// tick, so what no GUI hook draws any more goes away.
  void Render(const engine::Scene& scene, const GameViewport& viewport);
  /// Render, with what the player sees of motion: the bodies moved in the
  /// physics steps between their last two steps, the camera with its shake
  /// (engine/drawn_poses.h). The scene is as it was once this returns.
  void RenderDrawn(engine::Scene& scene, const GameViewport& viewport);

  /// Bakes the interface's fonts anew (another language's characters),
  /// drawn from the next frame on; the same fonts (the same bytes) as it has
  /// are left as they are. Throws std::runtime_error when a font is bad,
  /// keeping the fonts it had.
  void SetFonts(std::span<const FontSource> fonts);

  /// Whether a real press may begin on `object`: not on a popup that is not
  /// yet drawn, or drawn for less than ui_motion::kPressGuardSeconds.
  bool Pressable(const engine::SceneObject& object) const;

  /// The game screen as drawn (call before the buffers are swapped): RGBA
  /// bytes, rows bottom first.
  void ReadScreen(const GameViewport& viewport, std::vector<uint8_t>& rgba, int& width, int& height) const;

  RenderSettings settings;

  /// How this frame's edges were smoothed (never Automatic once drawn).
  RenderSettings::Antialiasing ActiveAntialiasing() const { return activeAntialiasing_; }

 private:
  engine::DrawnPoses drawnPoses_;
  struct GpuMesh;
  struct Texture;
  struct UiVertex;
  struct Preview;
  class Program;

  void DrawSky(const engine::Camera& camera);
  void DrawMeshes(const engine::Scene& scene, const engine::Camera& camera);
  void DrawShadows(const engine::Camera& camera);
  void DrawTrails(const engine::Scene& scene, const engine::Camera& camera);
  void DrawParticles(const engine::Camera& camera);
  void DrawSoftBatch(const std::vector<float>& data);
  // The world is drawn into an offscreen picture, then smoothed onto the screen.
  bool BeginScene();
  void EndScene();
  void FreeSceneTargets();
  /// The window beyond the game's screen (a landscape window's sides): the
  /// world's picture continued, mirrored at the screen's edges, blurred and
  /// dimmed, without the interface.
  void DrawBeyondScreen(engine::Vec2 drawable);
  /// A popup's backdrop dims the window beyond the screen as it dims the
  /// game: the same picture and colour over the sides, after the interface.
  void DimBeyondScreen(engine::Vec2 drawable);
  void DrawInterface(const engine::Scene& scene);
  void DrawPreviews(const engine::SceneObject& host, const engine::Rect& rect, const PixelRect* clip);
  void DrawGui();
  void SetMeshUniforms(const Program& p, const engine::Mat4& viewProj, engine::Vec3 eye, engine::Vec4 fog,
                       engine::Vec2 fogRange);
  void DrawMesh(const engine::MeshFilter& filter, engine::Vec4 tint, const engine::Mat4& model,
                float selfLight = 0.0f);
  GpuMesh* Upload(const engine::MeshFilter& filter);
  unsigned SpriteTexture(const engine::Sprite& sprite);

  // Interface batching: quads of one texture and one clip rectangle go in one draw.
  void UiQuad(const engine::Rect& rect, engine::Vec4 color, int mode, engine::Vec4 uv = {0, 0, 1, 1},
              float radius = 0.0f, float blur = 0.0f);
  /// A panel, card or button shape (see UiShape) with its shadow and lip.
  void UiShapeQuads(const engine::Rect& rect, engine::Vec4 color, int shape, bool pressed);
  /// `floorSize`: the smallest the text may shrink to, to stay in `rect`.
  void UiText(const engine::Rect& rect, std::string_view text, float size, engine::Vec4 color,
              engine::TextAlignment alignment, float floorSize);
  void UploadFont();
  void UiUse(unsigned texture, const PixelRect* clip);

  // Interface motion: popups easing in, refused widgets shaking (drawing only).
  struct Motion {
    float alpha = 1.0f, scale = 1.0f;
    engine::Vec2 centre{0.0f}, offset{0.0f};
    engine::Rect Apply(const engine::Rect& r) const {
      return engine::Rect{centre.x + (r.x - centre.x) * scale + offset.x,
                          centre.y + (r.y - centre.y) * scale + offset.y, r.width * scale, r.height * scale};
    }
  };
  struct Entrance {
    const engine::SceneObject* root;
    double since;
    uint64_t seen;
  };
  struct Shake {
    const engine::SceneObject* object;
    double since;
  };
  void TrackMotion(const engine::Scene& scene);
  Motion MotionOf(const engine::SceneObject& object) const;
  void UiFlush();

  // The screen program draws the sky (uSky 1) and puts the world's picture
  // on the screen (uSky 0); the soft one draws blob shadows and trails.
  std::unique_ptr<Program> meshProgram_, particleProgram_, uiProgram_;
  std::unique_ptr<Program> softProgram_, screenProgram_;
  bool softwareRasteriser_ = false;
  RenderSettings::Antialiasing activeAntialiasing_ = RenderSettings::Antialiasing::Off;
  // The picture the world is drawn into (single-sampled, sampled by the
  // composite), and the multisampled one resolved into it.
  unsigned sceneFbo_ = 0, sceneTexture_ = 0;
  unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  int sceneWidth_ = 0, sceneHeight_ = 0;
  // The world's picture, shrunk to a few texels: stretched over the window
  // beyond the screen, its filtering is the blur.
  unsigned sceneReadFbo_ = 0, beyondFbo_ = 0, beyondTexture_ = 0;
  bool sceneMultisampled_ = false;
  bool sceneFailed_ = false;
  std::unique_ptr<FontAtlas> font_;
  std::vector<const uint8_t*> fontFaces_;  // the data of the fonts font_ was baked from
  unsigned fontTexture_ = 0;
  unsigned whiteTexture_ = 0;
  unsigned emptyVao_ = 0;
  unsigned particleVao_ = 0, particleVbo_ = 0;
  unsigned uiVao_ = 0, uiVbo_ = 0;

  std::unordered_map<const engine::Mesh*, std::unique_ptr<GpuMesh>> meshes_;
  std::unordered_map<const engine::Sprite*, std::unique_ptr<Texture>> textures_;
  uint64_t frame_ = 0;

  // Reused every frame so drawing allocates nothing once warm.
  std::vector<const engine::MeshRenderer*> opaque_;
  std::vector<std::pair<float, const engine::MeshRenderer*>> transparent_;
  std::vector<float> particleData_;
  std::vector<float> shadowData_, trailData_;
  std::vector<std::pair<const engine::Mesh*, engine::Mat4>> casters_;
  std::vector<engine::TrailRenderer::Point> trailPoints_;
  std::vector<const engine::TrailRenderer*> trails_;
  std::vector<const engine::ParticleSystem*> particleSystems_;
  float groundY_ = 0.0f;
  std::vector<engine::UiGraphic> graphics_;
  // This frame's popup backdrops (their texture and colour, as drawn), and
  // the parts of the window beyond the screen the world was drawn into.
  struct Backdrop {
    unsigned texture;
    engine::Vec4 color;
  };
  std::vector<Backdrop> backdrops_;
  PixelRect beyondBars_[4] = {};
  int beyondBarCount_ = 0;
  std::vector<UiVertex> uiVertices_;
  std::vector<GlyphQuad> glyphs_;
  std::vector<Preview> previews_;
  unsigned uiTexture_ = 0;
  bool uiClipped_ = false;
  PixelRect uiClip_{};
  PixelRect screen_{};
  std::vector<Entrance> entrances_;
  std::vector<Shake> shakes_;
  double now_ = 0.0;
  uint64_t motionFrame_ = 0, cueTick_ = 0;
};

}  // namespace render
