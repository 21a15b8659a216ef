// SPDX-License-Identifier: MIT
#include "render/game_viewport.h"

#include <gtest/gtest.h>

#include "engine/canvas.h"
#include "engine/rect_transform.h"
#include "support/scene_fixture.h"

namespace render {
namespace {

struct ShapeCase {
  engine::Vec2 drawable;
  PixelRect screen;
};

class GameViewportShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GameViewportShapes, ScreenKeepsAPhoneShapeInsideTheWindow) {
  GameViewport v;
  v.Resize(GetParam().drawable, GetParam().drawable);
  EXPECT_EQ(v.Screen(), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(Windows, GameViewportShapes,
                         ::testing::Values(
                             // The default portrait window is used whole.
                             ShapeCase{{540, 960}, {0, 0, 540, 960}},
                             // A landscape monitor: 9:16 in the middle, the scene
                             // continued beside it.
                             ShapeCase{{1920, 1080}, {656, 0, 608, 1080}},
                             // A very tall strip: the height is cut to the tallest shape.
                             ShapeCase{{300, 1000}, {0, 133, 300, 733}},
                             // Square is wider than 9:16.
                             ShapeCase{{800, 800}, {175, 0, 450, 800}}));

TEST(GameViewportTest, WindowPointsMapToScreenPixelsFromTheBottomLeft) {
  GameViewport v;
  v.Resize({540, 960}, {540, 960});
  EXPECT_EQ(v.WindowToScreen({0, 0}), engine::Vec2(0, 960));
  EXPECT_EQ(v.WindowToScreen({540, 960}), engine::Vec2(540, 0));
  EXPECT_EQ(v.WindowToScreen({100, 200}), engine::Vec2(100, 760));
}

TEST(GameViewportTest, HighDensityAndBarsAreAccountedFor) {
  GameViewport v;
  // A window of 960 × 540 points drawn at twice the density.
  v.Resize({960, 540}, {1920, 1080});
  ASSERT_EQ(v.Screen(), (PixelRect{656, 0, 608, 1080}));
  // The window's centre is the screen's centre.
  EXPECT_EQ(v.WindowToScreen({480, 270}), engine::Vec2(304, 540));
  // A click on the left bar lands left of the screen, where no widget is.
  EXPECT_LT(v.WindowToScreen({10, 270}).x, 0.0f);
  EXPECT_EQ(v.NormalisedToScreen({0.5f, 0.0f}), engine::Vec2(304, 1080));
}

TEST(GameViewportTest, DegenerateWindowStillGivesAScreen) {
  GameViewport v;
  v.Resize({0, 0}, {0, 0});
  EXPECT_GE(v.Screen().width, 1);
  EXPECT_GE(v.Screen().height, 1);
}

class LayoutTest : public contrail::test::SceneFixture {};

// What the player sees of a layout made for 1080 × 1920: the same widget
// covers the same share of the game screen in a small window, a big one, and
// a landscape monitor (where the screen is the portrait middle).
TEST_F(LayoutTest, ReferenceLayoutKeepsItsProportionsInAnyWindow) {
  engine::SceneObject& canvasObject = Make("Canvas");
  canvasObject.AddComponent<engine::RectTransform>().Stretch();
  canvasObject.AddComponent<engine::Canvas>();
  engine::SceneObject& button = Make("Button", &canvasObject);
  auto& rt = button.AddComponent<engine::RectTransform>();
  rt.Place({0.5f, 0.0f}, {0, 200}, {540, 160});

  struct Window {
    engine::Vec2 points, pixels;
  };
  for (const Window w : {Window{{540, 960}, {540, 960}}, Window{{1080, 1920}, {1080, 1920}},
                         Window{{960, 540}, {1920, 1080}}}) {
    GameViewport v;
    v.Resize(w.points, w.pixels);
    ApplyScreenSize(Runtime(), v);
    const engine::Rect r = rt.ScreenRect();
    const engine::Vec2 s = v.ScreenSize();
    SCOPED_TRACE(testing::Message() << "window " << w.pixels.x << "x" << w.pixels.y);
    EXPECT_NEAR(r.width / s.x, 0.5f, 1e-3f);
    EXPECT_NEAR(r.Center().x / s.x, 0.5f, 1e-3f);
    EXPECT_NEAR(r.width / r.height, 540.0f / 160.0f, 1e-3f) << "the button is stretched";
  }
}

}  // namespace
}  // namespace render
