#pragma once
/// Draws the scene with OpenGL 3.3 core: the main camera's view of the lit
/// meshes under a sky with distance fog, the particles, then the interface
/// widgets and the immediate-mode GUI over it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "desktop/font_atlas.h"
#include "desktop/game_viewport.h"
#include "engine/canvas.h"
#include "engine/math.h"

namespace engine {
class Scene;
class Mesh;
class MeshRenderer;
class MeshFilter;
class Camera;
struct Sprite;
class SceneObject;
}  // namespace engine

namespace desktop {

/// How the world looks; none of it is game state.
struct RenderSettings {
  /// Fog starts and is complete at these distances from the camera (the far
  /// plane caps the end), so what comes over the horizon fades in.
  float fogStart = 90.0f;
  float fogEnd = 260.0f;
  /// Direction the sunlight travels, world space.
  engine::Vec3 lightDirection{-0.35f, -0.85f, 0.4f};
  /// Share of the light that comes from everywhere (0 … 1).
  float ambient = 0.45f;
  /// The sky's colour overhead; the horizon takes the camera's background colour.
  engine::Vec4 zenithColor{0.22f, 0.45f, 0.85f, 1.0f};
  /// Colour of the bars beside a game screen narrower than the window.
  engine::Vec4 barColor{0.05f, 0.05f, 0.07f, 1.0f};
};

/// Needs a current OpenGL 3.3 core context for its whole life (make it after
/// the context and destroy it before). It keeps GPU copies of the meshes and
/// sprites it is shown, refreshed when a mesh's revision changes.
class GlRenderer {
 public:
  /// `fontData` is the bundled TrueType font; the bytes are only read here.
  /// Throws std::runtime_error when a shader does not build or the font is bad.
  GlRenderer(const uint8_t* fontData, size_t fontSize);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Draws one frame into the current framebuffer, the game filling the
  /// viewport's screen rectangle. The GUI draw list is drawn as it stands, so
  /// a paused game can be drawn again; the frame loop empties it before each
  /// tick, so what no GUI hook draws any more goes away.
  void Render(const engine::Scene& scene, const GameViewport& viewport);

  /// The game screen as drawn (call before the buffers are swapped): RGBA
  /// bytes, rows bottom first.
  void ReadScreen(const GameViewport& viewport, std::vector<uint8_t>& rgba, int& width, int& height) const;

  RenderSettings settings;

 private:
  struct GpuMesh;
  struct Texture;
  struct UiVertex;
  struct Preview;
  class Program;

  void DrawSky(const engine::Camera& camera);
  void DrawMeshes(const engine::Scene& scene, const engine::Camera& camera);
  void DrawParticles(const engine::Scene& scene, const engine::Camera& camera);
  void DrawInterface(const engine::Scene& scene);
  void DrawPreviews(const engine::SceneObject& host, const engine::Rect& rect, const PixelRect* clip);
  void DrawGui();
  void SetMeshUniforms(const Program& p, const engine::Mat4& viewProj, engine::Vec3 eye, engine::Vec4 fog,
                       engine::Vec2 fogRange);
  void DrawMesh(const engine::MeshFilter& filter, engine::Vec4 tint, const engine::Mat4& model);
  GpuMesh* Upload(const engine::MeshFilter& filter);
  unsigned SpriteTexture(const engine::Sprite& sprite);

  // Interface batching: quads of one texture and one clip rectangle go in one draw.
  void UiQuad(const engine::Rect& rect, engine::Vec4 color, int mode, engine::Vec4 uv = {0, 0, 1, 1},
              float radius = 0.0f, float blur = 0.0f);
  /// A panel, card or button shape (see UiShape) with its shadow and lip.
  void UiShapeQuads(const engine::Rect& rect, engine::Vec4 color, int shape, bool pressed);
  void UiText(const engine::Rect& rect, std::string_view text, float size, engine::Vec4 color,
              engine::TextAlignment alignment);
  void UiUse(unsigned texture, const PixelRect* clip);

  // Interface motion: popups easing in, refused widgets shaking (drawing only).
  struct Motion {
    float alpha = 1.0f, scale = 1.0f;
    engine::Vec2 centre{0.0f}, offset{0.0f};
    engine::Rect Apply(const engine::Rect& r) const {
      return engine::Rect{centre.x + (r.x - centre.x) * scale + offset.x, centre.y + (r.y - centre.y) * scale + offset.y,
                          r.width * scale, r.height * scale};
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

  std::unique_ptr<Program> meshProgram_, skyProgram_, particleProgram_, uiProgram_;
  std::unique_ptr<FontAtlas> font_;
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
  std::vector<engine::UiGraphic> graphics_;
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

}  // namespace desktop
