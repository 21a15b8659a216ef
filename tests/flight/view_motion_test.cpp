// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/gui.h"
#include "engine/input.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "flight/background.h"
#include "flight/look_at_target.h"
#include "flight/rotator.h"
#include "flight_fixture.h"

namespace contrail {
namespace {

using engine::Vec3;
using testing::ExpectVecNear;

using ViewMotionTest = testing::FlightTest;

TEST_F(ViewMotionTest, RotatorSpinsAboutItsOwnUpAxis) {
  auto& spinner = scene().CreateObject("spinner");
  // Tipped over on its side, so its own up is world +x, not world up.
  spinner.GetTransform().SetRotation(engine::Euler(0, 0, -90));
  spinner.AddComponent<Rotator>().RotationSpeed = 90.0f;
  // Four frames of 0.25 s; the first frame's hook already turns it.
  for (int i = 0; i < 4; ++i) scene().Tick(0.25f);
  ExpectVecNear(spinner.GetTransform().Up(), Vec3(1, 0, 0));
  // 90°/s for 1 s of frames about the tipped up axis carries forward from +z to -y.
  ExpectVecNear(spinner.GetTransform().Forward(), Vec3(0, -1, 0));
}

TEST_F(ViewMotionTest, LookAtTargetPointsForwardAtTheTargetAndStaysPutWithout) {
  auto& pointer = scene().CreateObject("pointer");
  auto& missile = scene().CreateObject("missile");
  pointer.GetTransform().SetPosition(Vec3(1, 0, 1));
  missile.GetTransform().SetPosition(Vec3(1, 0, -9));
  auto& look = pointer.AddComponent<LookAtTarget>();
  const engine::Quat start = engine::Euler(0, 30, 0);
  pointer.GetTransform().SetRotation(start);

  Steps(2);
  EXPECT_NEAR(glm::dot(pointer.GetTransform().Rotation(), start), 1.0f, 1e-5f);

  look.SetTarget(&missile.GetTransform());
  Steps(1);
  ExpectVecNear(pointer.GetTransform().Forward(), Vec3(0, 0, -1));
  ExpectVecNear(pointer.GetTransform().Up(), Vec3(0, 1, 0));
}

TEST_F(ViewMotionTest, BackgroundCoversTheScreenItWasCreatedOn) {
  engine::Gui::Clear();
  rt.GetInput().SetScreenSize(720, 1280);
  auto& background = scene().CreateObject("background").AddComponent<Background>();
  const engine::SpritePtr picture = engine::MakeSprite("sky");
  background._texture = picture;
  Steps(1);
  const engine::Rect whole{0, 0, 720, 1280};
  EXPECT_EQ(background.DrawRect(), whole);
  const auto& commands = engine::Gui::Commands();
  ASSERT_EQ(commands.size(), 2u);
  for (const engine::GuiCommand& c : commands) {
    EXPECT_EQ(c.kind, engine::GuiCommand::Kind::Texture);
    EXPECT_EQ(c.rect, whole);
    EXPECT_EQ(c.sprite, picture.get());
  }
  EXPECT_EQ(commands[0].scaleMode, engine::ScaleMode::StretchToFill);
  EXPECT_TRUE(commands[0].alphaBlend);

  // Without a picture it draws nothing.
  background._texture = nullptr;
  engine::Gui::Clear();
  Steps(1);
  EXPECT_TRUE(engine::Gui::Commands().empty());
  engine::Gui::Clear();
}

}  // namespace
}  // namespace contrail
