// SPDX-License-Identifier: MIT
// Draws a small scene in a hidden window and checks the picture a player
// would see. Skipped where no OpenGL 3.3 context can be made.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "content/procedural_sprites.h"
#include "demo_scene.h"
#include "desktop/desktop_libraries.h"
#include "desktop/desktop_window.h"
#include "desktop/sdl_application_backend.h"
#include "engine/gui.h"
#include "engine/input.h"
#include "engine/sprite.h"
#include "gl_driver_leaks.h"
#include "render/gl_renderer.h"
#include "support/scene_fixture.h"
#include "test_window.h"

namespace contrail::test {
namespace {

// One point of the picture read back from the renderer, with the alpha byte left out; channels run
// from 0 to 255.
struct Pixel {
  int r, g, b;
};

class RenderTest : public SceneFixture {
 protected:
  void SetUp() override {
    std::string whyNot;
    if (!OpenTestWindow(font_, window_, renderer_, whyNot)) GTEST_SKIP() << whyNot;
    demo_ = BuildDemoScene(Scene());
    render::ApplyScreenSize(Runtime(), window_->Viewport());
  }
  void TearDown() override { CloseTestWindow(window_, renderer_); }

  /// Draws a frame and reads it back.
  void Draw() {
    render::ApplyScreenSize(Runtime(), window_->Viewport());
    engine::Gui::Clear();  // as the frame loop does before each tick
    Frame();
    DriverAllocations driver;
    renderer_->Render(Scene(), window_->Viewport());
    renderer_->ReadScreen(window_->Viewport(), pixels_, width_, height_);
  }
  Pixel At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  void Save(const char* name) const {
    if (const char* dir = std::getenv("CONTRAIL_SHOTS"))
      desktop::WritePng(std::string(dir) + "/" + name, pixels_, width_, height_);
  }

  std::vector<uint8_t> font_;
  std::unique_ptr<desktop::DesktopWindow> window_;
  std::unique_ptr<render::GlRenderer> renderer_;
  DemoScene demo_;
  std::vector<uint8_t> pixels_;
  int width_ = 0, height_ = 0;
};

TEST_F(RenderTest, PictureShowsSkyGroundAndInterface) {
  Draw();
  Save("demo.png");
  ASSERT_EQ(width_, 540);
  ASSERT_EQ(height_, 960);
  std::set<int> colours;
  for (int y = 0; y < height_; y += 7)
    for (int x = 0; x < width_; x += 7) {
      const Pixel p = At(x, y);
      // Keeps the top five bits of each channel and packs them into 15 bits, so near shades count
      // as one colour: 200 and 207 both become 25.
      colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
    }
  EXPECT_GT(colours.size(), 40u) << "the picture is nearly blank";

  // Rows count from the bottom, so 880 is near the top of the 960 rows and 40 is near the ground.
  const Pixel sky = At(500, 880);
  const Pixel ground = At(20, 40);
  EXPECT_GT(sky.b, sky.g) << "the sky is blue";
  EXPECT_GT(ground.g, ground.b) << "the ground is green";

  // The score label, white at the top middle.
  int white = 0;
  for (int y = 890; y < 940; ++y)
    for (int x = 240; x < 300; ++x) {
      const Pixel p = At(x, y);
      // The comparison adds 0 or 1. Of the 50 * 60 = 3000 pixels looked at, more than 50 must be
      // white, which leaves room for the shape of the digits.
      white += p.r > 230 && p.g > 230 && p.b > 230;
    }
  EXPECT_GT(white, 50) << "the score label is missing";
}

TEST_F(RenderTest, WorldStillShowsOnLaterFrames) {
  for (int i = 0; i < 3; ++i) {
    Draw();
    const Pixel ground = At(20, 40);
    EXPECT_GT(ground.g, ground.b + 40) << "frame " << i << " lost the ground";
  }
}

TEST_F(RenderTest, ScrollViewShowsItsPagesOnlyInsideItself) {
  Draw();
  // Page 0 (cyan) fills the middle of the view; page 1 (magenta) lies just
  // right of the view and must not show.
  const Pixel inside = At(270 - 90, 480 + 40);
  EXPECT_GT(inside.b, 150);
  EXPECT_LT(inside.r, 120);
  const Pixel outside = At(480, 480);
  EXPECT_FALSE(outside.r > 180 && outside.b > 100 && outside.g < 100)
      << "a page shows outside its scroll view";
}

TEST_F(RenderTest, WidgetShowsItsOwnMeshInsideItsRectangle) {
  Draw();
  Save("badge.png");
  // The badge covers x 410 … 490, y 830 … 910 (screen pixels from the bottom).
  int red = 0;
  for (int y = 830; y < 910; ++y)
    for (int x = 410; x < 490; ++x) {
      const Pixel p = At(x, y);
      red += p.r > 90 && p.g < 60 && p.b < 60;
    }
  EXPECT_GT(red, 400) << "the mesh is missing from its widget";
  // Three pixels in from the widget's corner, where the white picture shows and the mesh does not
  // cover it.
  EXPECT_GT(At(413, 833).g, 200) << "the widget's white picture is behind it";
}

TEST_F(RenderTest, PressedButtonIsDrawnDarker) {
  // The button's own face, clear of its label.
  const int x = 270 - 95, y = 160 + 30;
  Draw();
  const Pixel up = At(x, y);
  demo_.button->SetPressed(true);
  Draw();
  const Pixel down = At(x, y);
  EXPECT_GT(up.r, 180);
  // The sum of the three channels must fall by more than 60, about 20 a channel, so a rounding
  // difference cannot pass for a pressed look.
  EXPECT_LT(down.r + down.g + down.b, up.r + up.g + up.b - 60);
}

TEST_F(RenderTest, ImmediateGuiIsDrawnOverTheWidgetsAndKeptForARedraw) {
  engine::Sprite red;
  red.color = {1, 0, 0, 1};
  // Draw() is not used here, because it clears the immediate drawing that this test wants kept.
  // Nothing is cleared or ticked between the two redraws either, so the second must repeat the
  // same calls.
  Frame();
  // Over the play button, which the widgets draw first.
  engine::Gui::DrawTexture(engine::Rect{250, 150, 40, 40}, red);
  for (int redraw = 0; redraw < 2; ++redraw) {
    DriverAllocations driver;
    renderer_->Render(Scene(), window_->Viewport());
    renderer_->ReadScreen(window_->Viewport(), pixels_, width_, height_);
    EXPECT_GT(At(270, 170).r, 240) << "redraw " << redraw;
    EXPECT_LT(At(270, 170).g, 20) << "redraw " << redraw;
  }
}

TEST_F(RenderTest, PictureDrawnOnDemandLooksAsTheOneThatKeepsItsPixels) {
  const auto kept = content::MakeSprite("coin", 64);
  const auto onDemand = content::MakeSpriteDrawnOnDemand("coin", 64);
  const engine::Rect where{230, 600, 80, 80};
  // The same place without a picture, then with each sprite.
  std::vector<Pixel> seen[3];
  for (int i = 0; i < 3; ++i) {
    engine::Gui::Clear();
    Frame();
    if (i > 0) engine::Gui::DrawTexture(where, i == 1 ? *kept : *onDemand);
    DriverAllocations driver;
    renderer_->Render(Scene(), window_->Viewport());
    renderer_->ReadScreen(window_->Viewport(), pixels_, width_, height_);
    for (int y = 600; y < 680; ++y)
      for (int x = 230; x < 310; ++x) seen[i].push_back(At(x, y));
  }
  const auto same = [](const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
    // This form of std::equal takes the second range's length on trust; it holds because each list
    // gets 80 * 80 = 6400 pixels.
    return std::equal(a.begin(), a.end(), b.begin(),
                      [](Pixel p, Pixel q) { return p.r == q.r && p.g == q.g && p.b == q.b; });
  };
  EXPECT_FALSE(same(seen[0], seen[1])) << "the kept picture does not show";
  EXPECT_TRUE(same(seen[1], seen[2])) << "the picture drawn on demand looks different";
  EXPECT_TRUE(onDemand->pixels.empty()) << "drawing it kept a copy of its pixels";
}

TEST_F(RenderTest, WideWindowKeepsThePortraitScreenInTheMiddle) {
  {
    DriverAllocations driver;
    desktop::sdl::SetWindowSize(window_->Handle(), 1200, 600);
    window_->Refresh();
  }
  Draw();
  EXPECT_EQ(height_, 600);
  EXPECT_EQ(width_, 338);
  EXPECT_EQ(window_->Viewport().Screen().x, 431);
  EXPECT_FLOAT_EQ(Runtime().GetInput().ScreenWidth(), 338.0f);
  EXPECT_EQ(demo_.camera->pixelWidth, 338);
}

TEST_F(RenderTest, BesideTheScreenTheWorldGoesOnInsteadOfBars) {
  // The window stays as it is; a narrower shape puts room beside the screen.
  render::GameViewport narrow;
  narrow.maxAspect = 0.3f;
  narrow.Resize({540, 960}, {540, 960});
  ASSERT_GT(narrow.Screen().x, 60);
  render::ApplyScreenSize(Runtime(), narrow);
  engine::Gui::Clear();
  Frame();
  {
    DriverAllocations driver;
    renderer_->Render(Scene(), narrow);
  }
  const engine::Vec4 bar = renderer_->settings.barColor;
  for (int x : {30, 510}) {
    uint8_t side[4] = {};
    render::gl::ReadPixels(x, 480, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, side);
    EXPECT_GT(side[0] + side[1] + side[2], static_cast<int>(255 * (bar.x + bar.y + bar.z)) + 60)
        << "at " << x << ": " << int(side[0]) << "," << int(side[1]) << "," << int(side[2]);
  }
}

TEST_F(RenderTest, APopupsBackdropDimsTheWorldBesideTheScreenAsItDimsTheGame) {
  render::GameViewport narrow;
  narrow.maxAspect = 0.3f;
  narrow.Resize({540, 960}, {540, 960});
  auto sideLight = [&] {
    render::ApplyScreenSize(Runtime(), narrow);
    engine::Gui::Clear();
    Frame();
    {
      DriverAllocations driver;
      renderer_->Render(Scene(), narrow);
    }
    int sum = 0;
    for (int x : {30, 510}) {
      uint8_t side[4] = {};
      render::gl::ReadPixels(x, 480, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, side);
      sum += side[0] + side[1] + side[2];
    }
    return sum;
  };
  // A popup: a black backdrop at half strength over the whole screen.
  engine::SceneObject& popup = Scene().CreateObject("Popup", demo_.canvas);
  popup.AddComponent<engine::RectTransform>().Stretch();
  auto& backdrop = popup.AddComponent<engine::Image>();
  backdrop.sprite = content::MakeSprite("backdrop");
  backdrop.color = {0, 0, 0, 0.5f};
  sideLight();  // the popup comes in from its first frame
  Advance(1.0f);
  const int dimmed = sideLight();
  // Closed on the next frame: the world beside the screen as it was, undimmed.
  popup.SetActive(false);
  const int open = sideLight();
  ASSERT_GT(open, 60);
  EXPECT_NEAR(dimmed, open / 2, open / 10) << "open " << open << ", under the popup " << dimmed;
}

}  // namespace
}  // namespace contrail::test
