// SPDX-License-Identifier: MIT
#include "ui/screen_shoter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/input.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

// Presses keys in a small scene with one ScreenShoter and reads the screenshot requests the
// headless backend has recorded. The file number lives in a static counter, which the fixture sets
// to 0 before and after each test.
class ScreenShoterTest : public SceneFixture {
 protected:
  ScreenShoterTest() {
    ScreenShoter::currentNumber = 0;  // as at launch
    Make("Tools").AddComponent<ScreenShoter>();
    Frame();
  }
  // The counter outlives the scene, so a later test in the same process would otherwise go on from
  // the last number.
  ~ScreenShoterTest() override { ScreenShoter::currentNumber = 0; }

  void Press(engine::Key key) {
    Runtime().GetInput().Headless()->PressKey(key);
    Frame();
  }
  std::vector<std::string> Shots() {
    std::vector<std::string> out;
    auto& backend = static_cast<engine::HeadlessApplicationBackend&>(Runtime().GetApplication().Backend());
    for (auto& call : backend.calls)
      if (call.kind == engine::AppEvent::Screenshot) out.push_back(call.argument);
    return out;
  }
};

TEST_F(ScreenShoterTest, EachPressOfSWritesTheNextNumberedFileIntoTheDataFolder) {
  // Set before the first press, since the expected file names begin with this folder.
  Runtime().GetApplication().SetPersistentDataPath("/data/contrail");
  Press(engine::Key::S);
  Frame();  // a key that went down once is one press
  Press(engine::Key::Back);
  Press(engine::Key::S);
  // Four frames and two presses of S give the numbers 0 and 1: neither the idle frame nor the Back
  // key takes a picture or uses up a number. The counter then stands at 2, the next free number.
  EXPECT_EQ(Shots(),
            (std::vector<std::string>{"/data/contrail/ScreenShot_0.png", "/data/contrail/ScreenShot_1.png"}));
  EXPECT_EQ(ScreenShoter::currentNumber, 2);
}

}  // namespace
}  // namespace contrail::test
