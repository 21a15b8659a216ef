// SPDX-License-Identifier: MIT
// The five missile kinds drawn side by side as the game's camera sees them:
// each must read by its brightness alone, as a colour-blind player or a grey
// picture shows it, and by its outline.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/procedural_meshes.h"
#include "demo_scene.h"
#include "desktop/desktop_libraries.h"
#include "desktop/desktop_window.h"
#include "desktop/sdl_application_backend.h"
#include "engine/camera.h"
#include "engine/gui.h"
#include "engine/mesh_filter.h"
#include "engine/mesh_renderer.h"
#include "gl_driver_leaks.h"
#include "render/gl_renderer.h"
#include "support/scene_fixture.h"
#include "test_window.h"

namespace contrail::test {
namespace {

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
    std::string whyNot;
    if (!OpenTestWindow(font_, window_, renderer_, whyNot)) GTEST_SKIP() << whyNot;
  }
  void TearDown() override { CloseTestWindow(window_, renderer_); }

  /// A camera at `position` looking down by `pitch` degrees over grass-green
  /// ground, by default where the game draws its fields.
  engine::Camera& View(engine::Vec3 position, float pitch, float groundY = content::kGroundDrawnAt) {
    engine::SceneObject& cam = Scene().CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.backgroundColor = engine::Vec4(0.81f, 0.9f, 0.95f, 1.0f);
    cam.GetTransform().SetPosition(position);
    cam.GetTransform().SetEulerAngles({pitch, 0, 0});
    engine::SceneObject& ground = Scene().CreateObject("Ground");
    ground.AddComponent<engine::MeshFilter>().mesh = BoxMesh({200, 1, 200}, {0.55f, 0.76f, 0.35f, 1.0f});
    ground.AddComponent<engine::MeshRenderer>();
    ground.GetTransform().SetPosition({0, groundY - 0.5f, 0});
    return camera;
  }

  engine::SceneObject& Model(std::shared_ptr<engine::Mesh> mesh, engine::Vec3 position, float scale) {
    engine::SceneObject& m = Scene().CreateObject(mesh->name);
    m.AddComponent<engine::MeshFilter>().mesh = std::move(mesh);
    m.AddComponent<engine::MeshRenderer>();
    m.GetTransform().SetPosition(position);
    m.GetTransform().SetLocalScale(engine::Vec3(scale));
    return m;
  }

  /// Draws a frame into rgba_ (rows bottom first) and saves it as `name` when asked to.
  void DrawAndRead(const char* name) {
    render::ApplyScreenSize(Runtime(), window_->Viewport());
    engine::Gui::Clear();
    Frame();
    DriverAllocations driver;
    renderer_->Render(Scene(), window_->Viewport());
    renderer_->ReadScreen(window_->Viewport(), rgba_, width_, height_);
    if (const char* dir = std::getenv("CONTRAIL_SHOTS"))
      desktop::WritePng(std::string(dir) + "/" + name, rgba_, width_, height_);
  }
  const uint8_t* At(int x, int y) const { return rgba_.data() + (static_cast<size_t>(y) * width_ + x) * 4; }

  std::vector<uint8_t> font_;
  std::unique_ptr<desktop::DesktopWindow> window_;
  std::unique_ptr<render::GlRenderer> renderer_;
  std::vector<uint8_t> rgba_;
  int width_ = 0, height_ = 0;
};

TEST_F(MissileSheetTest, EveryKindHasItsOwnBrightnessAndOutline) {
  // The game's view: looking down at 60° on the missiles at flying height.
  View({0, 17, -10}, 60.0f);
  for (int kind = 1; kind <= content::kMissileKindCount; ++kind)
    Model(content::MakeMissileMesh(kind), {(static_cast<float>(kind) - 3.0f) * 2.0f, 0.0f, 0.0f}, 1.5f);
  DrawAndRead("missiles.png");
  ASSERT_GT(width_, 0);
  const int width = width_, height = height_;

  // Each missile owns the column band around its place; a pixel is the
  // missile's where it differs clearly from the ground behind it.
  const uint8_t* at = At(width / 2, height / 4);
  const std::array<int, 3> back = {at[0], at[1], at[2]};
  std::array<KindOnScreen, content::kMissileKindCount> kinds;
  const int band = width / 5;
  std::vector<uint8_t> grey(rgba_.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = At(x, y);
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
  if (const char* dir = std::getenv("CONTRAIL_SHOTS"))
    desktop::WritePng(std::string(dir) + "/missiles-grey.png", grey, width, height);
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
  // Straight down on the 21 skins in three columns, over grass far enough
  // below that no shadow of theirs reaches it (only the models' own outline counts).
  engine::Camera& camera = View({0, 40, 0}, 90.0f, -60.0f);
  constexpr int kColumns = 3, kRows = content::kPlaneSkinCount / kColumns;
  const float across = 6.0f, down = 5.6f;
  const auto place = [&](int skin) {
    return engine::Vec3((static_cast<float>(skin % kColumns) - 1.0f) * across, 0.0f,
                        (static_cast<float>(kRows - 1) * 0.5f - static_cast<float>(skin / kColumns)) * down);
  };
  for (int skin = 0; skin < content::kPlaneSkinCount; ++skin)
    Model(content::MakePlaneMesh(skin), place(skin), 1.0f);
  DrawAndRead("skins.png");
  ASSERT_GT(width_, 0);
  const int width = width_, height = height_;

  // Where each skin lands on screen: project its place with the camera.
  const engine::Mat4 viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
  const uint8_t* g = At(4, 4);
  for (int skin = 0; skin < content::kPlaneSkinCount; ++skin) {
    SCOPED_TRACE(testing::Message() << "skin " << skin + 1);
    const engine::Vec4 clip = viewProj * engine::Vec4(place(skin), 1.0f);
    const int cx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width));
    const int cy = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height));
    int left = width, right = -1, bottom = height, top = -1;
    long contrast = 0, pixels = 0;
    for (int y = std::max(0, cy - 60); y < std::min(height, cy + 60); ++y)
      for (int x = std::max(0, cx - 80); x < std::min(width, cx + 80); ++x) {
        const uint8_t* p = At(x, y);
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

// A coin spins: whichever way its face is turned, sunward or away, the gold
// stays gold (bright, red well over green, as a warm yellow is) and never
// goes the olive of a yellow lit only by the cool sky and the green ground.
TEST_F(MissileSheetTest, ACoinStaysGoldWhicheverWayItsFaceIsTurned) {
  View({0, 17, -10}, 60.0f);
  constexpr int kTurns = 8;
  for (int i = 0; i < kTurns; ++i) {
    engine::SceneObject& coin =
        Model(content::MakeCoinMesh(), {(static_cast<float>(i) - 3.5f) * 1.6f, 0.0f, 0.0f}, 1.4f);
    coin.GetTransform().SetEulerAngles({0.0f, 360.0f * static_cast<float>(i) / kTurns, 0.0f});
    coin.GetComponent<engine::MeshRenderer>()->selfLight = content::kCoinSelfLight;
  }
  DrawAndRead("coins.png");
  ASSERT_GT(width_, 0);
  const uint8_t* at = At(width_ / 2, height_ / 5);
  const std::array<int, 3> back = {at[0], at[1], at[2]};
  std::array<std::array<long, 4>, kTurns> sums{};  // r, g, b, pixels
  const int band = width_ / kTurns;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const uint8_t* p = At(x, y);
      if (std::abs(p[0] - back[0]) + std::abs(p[1] - back[1]) + std::abs(p[2] - back[2]) < 60) continue;
      auto& s = sums[std::min(x / band, kTurns - 1)];
      for (int c = 0; c < 3; ++c) s[c] += p[c];
      ++s[3];
    }
  for (int i = 0; i < kTurns; ++i) {
    SCOPED_TRACE(testing::Message() << "turned " << 360 * i / kTurns << "°");
    const auto& s = sums[i];
    ASSERT_GT(s[3], 60) << "the coin is too small to judge";
    const double r = double(s[0]) / s[3], g = double(s[1]) / s[3], b = double(s[2]) / s[3];
    std::printf("coin %d: %.0f %.0f %.0f\n", i, r, g, b);
    // The unlit face of old: about (129, 117, 37), a dull olive.
    EXPECT_GT(r, 1.15 * g) << "olive, not gold";
    EXPECT_GT(0.299 * r + 0.587 * g + 0.114 * b, 135.0) << "too dark to read as gold";
    EXPECT_GT(g, 1.5 * b);
  }
}

}  // namespace
}  // namespace contrail::test
