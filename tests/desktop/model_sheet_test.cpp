// The five missile kinds drawn side by side as the game's camera sees them:
// each must read by its brightness alone, as a colour-blind player or a grey
// picture shows it, and by its outline.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/procedural_meshes.h"
#include "demo_scene.h"
#include "desktop/desktop_libraries.h"
#include "desktop/desktop_window.h"
#include "desktop/gl_renderer.h"
#include "desktop/sdl_application_backend.h"
#include "engine/camera.h"
#include "engine/gui.h"
#include "engine/mesh_filter.h"
#include "engine/mesh_renderer.h"
#include "gl_driver_leaks.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

std::vector<uint8_t> SheetFont() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Rec. 601 brightness, 0 … 255.
int Luma(const uint8_t* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }

struct KindOnScreen {
  int kind = 0;
  long lumaSum = 0, pixels = 0;
  int left = 1 << 20, right = -1, bottom = 1 << 20, top = -1;
  int MeanLuma() const { return pixels ? static_cast<int>(lumaSum / pixels) : -1; }
};

class MissileSheetTest : public SceneFixture {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    font_ = SheetFont();
    if (font_.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    desktop::DesktopWindow::Options options;
    options.hidden = true;
    options.vsync = false;
    std::string error;
    DriverAllocations driver;
    window_ = desktop::DesktopWindow::Open(options, error);
    if (!window_) GTEST_SKIP() << "no OpenGL window here: " << error;
    renderer_ = std::make_unique<desktop::GlRenderer>(font_.data(), font_.size());
  }
  void TearDown() override {
    engine::Gui::Clear();
    DriverAllocations driver;
    renderer_.reset();
    window_.reset();
  }

  std::vector<uint8_t> font_;
  std::unique_ptr<desktop::DesktopWindow> window_;
  std::unique_ptr<desktop::GlRenderer> renderer_;
};

TEST_F(MissileSheetTest, EveryKindHasItsOwnBrightnessAndOutline) {
  // The game's view: looking down at 60°, the missiles at flying height over
  // a grass-green ground where the game draws its fields.
  engine::SceneObject& cam = Scene().CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.backgroundColor = engine::Vec4(0.81f, 0.9f, 0.95f, 1.0f);
  cam.GetTransform().SetPosition({0, 17, -10});
  cam.GetTransform().SetEulerAngles({60, 0, 0});
  const engine::Vec4 grass(0.55f, 0.76f, 0.35f, 1.0f);
  engine::SceneObject& ground = Scene().CreateObject("Ground");
  ground.AddComponent<engine::MeshFilter>().mesh = BoxMesh({200, 1, 200}, grass);
  ground.AddComponent<engine::MeshRenderer>();
  ground.GetTransform().SetPosition({0, content::kGroundDrawnAt - 0.5f, 0});
  for (int kind = 1; kind <= content::kMissileKindCount; ++kind) {
    engine::SceneObject& m = Scene().CreateObject("Missile");
    m.AddComponent<engine::MeshFilter>().mesh = content::MakeMissileMesh(kind);
    m.AddComponent<engine::MeshRenderer>();
    m.GetTransform().SetPosition({(static_cast<float>(kind) - 3.0f) * 2.0f, 0.0f, 0.0f});
    m.GetTransform().SetLocalScale(engine::Vec3(1.5f));
  }
  desktop::ApplyScreenSize(Runtime(), window_->Viewport());
  engine::Gui::Clear();
  Frame();
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  {
    DriverAllocations driver;
    renderer_->Render(Scene(), window_->Viewport());
    renderer_->ReadScreen(window_->Viewport(), rgba, width, height);
  }
  ASSERT_GT(width, 0);

  // Each missile owns the column band around its place; a pixel is the
  // missile's where it differs clearly from the ground behind it.
  const uint8_t* at = rgba.data() + (static_cast<size_t>(height / 4) * width + width / 2) * 4;
  const std::array<int, 3> back = {at[0], at[1], at[2]};
  std::array<KindOnScreen, content::kMissileKindCount> kinds;
  const int band = width / 5;
  std::vector<uint8_t> grey(rgba.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
      const int l = Luma(p);
      uint8_t* g = grey.data() + (static_cast<size_t>(y) * width + x) * 4;
      g[0] = g[1] = g[2] = static_cast<uint8_t>(l);
      g[3] = 255;
      const int d = std::abs(p[0] - back[0]) + std::abs(p[1] - back[1]) + std::abs(p[2] - back[2]);
      if (d < 60) continue;
      KindOnScreen& k = kinds[std::min(x / band, content::kMissileKindCount - 1)];
      k.lumaSum += l;
      ++k.pixels;
      k.left = std::min(k.left, x);
      k.right = std::max(k.right, x);
      k.bottom = std::min(k.bottom, y);
      k.top = std::max(k.top, y);
    }
  if (const char* dir = std::getenv("CONTRAIL_SHOTS")) {
    desktop::WritePng(std::string(dir) + "/missiles.png", rgba, width, height);
    desktop::WritePng(std::string(dir) + "/missiles-grey.png", grey, width, height);
  }
  for (int i = 0; i < content::kMissileKindCount; ++i) {
    const KindOnScreen& k = kinds[i];
    ASSERT_GT(k.pixels, 150) << "kind " << i + 1 << " is too small to read";
    std::printf("kind %d: mean luma %d, %ld px, %d x %d px\n", i + 1, k.MeanLuma(), k.pixels,
                k.right - k.left + 1, k.top - k.bottom + 1);
  }
  // From the brightest (kind 1) to the darkest (kind 5), a clear step each.
  for (int i = 0; i + 1 < content::kMissileKindCount; ++i)
    EXPECT_GT(kinds[i].MeanLuma(), kinds[i + 1].MeanLuma() + 12) << "kinds " << i + 1 << " and " << i + 2;
  // And the outlines grow: each kind is longer on screen than the one before.
  for (int i = 0; i + 1 < content::kMissileKindCount; ++i)
    EXPECT_GT(kinds[i + 1].top - kinds[i + 1].bottom, kinds[i].top - kinds[i].bottom) << "kinds " << i + 1;
}

TEST_F(MissileSheetTest, EverySkinReadsAsAPlaneAgainstTheFields) {
  // Straight down on the 21 skins in three columns, over grass.
  engine::SceneObject& cam = Scene().CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.backgroundColor = engine::Vec4(0.81f, 0.9f, 0.95f, 1.0f);
  cam.GetTransform().SetPosition({0, 40, 0});
  cam.GetTransform().SetEulerAngles({90, 0, 0});
  const engine::Vec4 grass(0.55f, 0.76f, 0.35f, 1.0f);
  engine::SceneObject& ground = Scene().CreateObject("Ground");
  ground.AddComponent<engine::MeshFilter>().mesh = BoxMesh({200, 1, 200}, grass);
  ground.AddComponent<engine::MeshRenderer>();
  ground.GetTransform().SetPosition({0, content::kGroundDrawnAt - 0.5f, 0});
  constexpr int kColumns = 3, kRows = content::kPlaneSkinCount / kColumns;
  const float across = 6.0f, down = 5.6f;
  for (int skin = 0; skin < content::kPlaneSkinCount; ++skin) {
    engine::SceneObject& m = Scene().CreateObject("Plane");
    m.AddComponent<engine::MeshFilter>().mesh = content::MakePlaneMesh(skin);
    m.AddComponent<engine::MeshRenderer>();
    const int col = skin % kColumns, row = skin / kColumns;
    m.GetTransform().SetPosition({(static_cast<float>(col) - 1.0f) * across, 0.0f,
                                  (static_cast<float>(kRows - 1) * 0.5f - static_cast<float>(row)) * down});
  }
  desktop::ApplyScreenSize(Runtime(), window_->Viewport());
  engine::Gui::Clear();
  Frame();
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  {
    DriverAllocations driver;
    renderer_->Render(Scene(), window_->Viewport());
    renderer_->ReadScreen(window_->Viewport(), rgba, width, height);
  }
  ASSERT_GT(width, 0);
  if (const char* dir = std::getenv("CONTRAIL_SHOTS")) desktop::WritePng(std::string(dir) + "/skins.png", rgba, width, height);

  // Where each skin lands on screen: project its place with the camera.
  const engine::Mat4 viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
  const uint8_t* g = rgba.data() + (static_cast<size_t>(4) * width + 4) * 4;
  for (int skin = 0; skin < content::kPlaneSkinCount; ++skin) {
    SCOPED_TRACE(testing::Message() << "skin " << skin + 1);
    const int col = skin % kColumns, row = skin / kColumns;
    const engine::Vec4 clip = viewProj * engine::Vec4((static_cast<float>(col) - 1.0f) * across, 0.0f,
                                                      (static_cast<float>(kRows - 1) * 0.5f - static_cast<float>(row)) * down, 1.0f);
    const int cx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width));
    const int cy = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height));
    int left = width, right = -1, bottom = height, top = -1;
    long contrast = 0, pixels = 0;
    for (int y = std::max(0, cy - 60); y < std::min(height, cy + 60); ++y)
      for (int x = std::max(0, cx - 80); x < std::min(width, cx + 80); ++x) {
        const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
        const int d = std::abs(p[0] - g[0]) + std::abs(p[1] - g[1]) + std::abs(p[2] - g[2]);
        if (d < 40) continue;
        contrast += d;
        ++pixels;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
      }
    ASSERT_GT(pixels, 300) << "the skin hardly shows against the grass";
    // Wider than long by a good part, as a plane is and a missile is not.
    EXPECT_GT(right - left, (top - bottom) * 3 / 4);
    EXPECT_GT(contrast / pixels, 90) << "the skin blends into the grass";
  }
}

}  // namespace
}  // namespace contrail::test
