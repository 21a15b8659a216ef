// SPDX-License-Identifier: MIT
#include "engine/input.h"

#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "engine/scene.h"

using engine::Key;
using engine::Touch;
using engine::TouchPhase;

namespace {

// Feeds keys and touches to the engine through its headless source and checks what game code sees
// frame by frame. A test queues changes on the source, ticks the scene once through Frame(), then
// reads the result from the input object; nothing queued shows before that tick. The source
// reference is bound when the fixture is built, so it does not follow a later SetSource. The
// parsing test at the end needs no runtime.
struct InputTest : ::testing::Test {
  engine::Runtime rt;
  engine::Input& input = rt.GetInput();
  engine::HeadlessInputSource& source = *rt.GetInput().Headless();
  void Frame() { rt.GetScene().Tick(1.0f / 60); }
};

}  // namespace

TEST_F(InputTest, KeyIsDownForExactlyOneFrame) {
  source.PressKey(Key::Back);
  EXPECT_FALSE(input.GetKeyDown(Key::Back));  // not before the next frame
  Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::Back));
  EXPECT_TRUE(input.GetKey(Key::Back));
  EXPECT_FALSE(input.GetKeyDown(Key::S));
  // A pressed key needs no release: it is up again by itself on the second frame, unlike a key set
  // as held.
  Frame();
  EXPECT_FALSE(input.GetKeyDown(Key::Back));
  EXPECT_FALSE(input.GetKey(Key::Back));
}

TEST_F(InputTest, HeldKeyStaysHeldWithoutGoingDownAgain) {
  source.SetKeyHeld(Key::Left, true);
  Frame();
  Frame();
  EXPECT_TRUE(input.GetKey(Key::Left));
  EXPECT_FALSE(input.GetKeyDown(Key::Left));
  source.SetKeyHeld(Key::Left, false);
  Frame();
  EXPECT_FALSE(input.GetKey(Key::Left));
}

TEST_F(InputTest, FingerStaysOnScreenUntilItEnds) {
  source.QueueTouch({3, TouchPhase::Began, {10, 20}});
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  // Nothing was queued for this frame, so the finger is reported as stationary at its last
  // position instead of vanishing.
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(0).position, engine::Vec2(10, 20));
  EXPECT_EQ(input.GetTouch(0).fingerId, 3);

  source.QueueTouch({3, TouchPhase::Moved, {30, 40}});
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).position, engine::Vec2(30, 40));

  // An ended touch is still listed for one frame, so that its end can be read, and is gone on the
  // next.
  source.QueueTouch({3, TouchPhase::Ended, {30, 40}});
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, SecondChangeOfAFingerWaitsForTheNextFrame) {
  // A tap queued at once must still be seen beginning, then ending.
  source.QueueTouch({1, TouchPhase::Began, {5, 5}});
  source.QueueTouch({2, TouchPhase::Began, {50, 50}});
  // Finger 1 already has a change waiting, so this one is held back a frame. Finger 2's change is
  // not delayed by it.
  source.QueueTouch({1, TouchPhase::Ended, {5, 5}});
  Frame();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
  Frame();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Stationary);
  Frame();
  // Finger 1 has gone and finger 2 has moved from index 1 to index 0: an index is no identity
  // across frames, the finger id is.
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 2);
}

TEST_F(InputTest, TouchOutOfRangeIsACancelledNobody) {
  // No finger is down, so index 0 is already past the end; it yields a placeholder with id -1, and
  // so a caller need not check the count first.
  EXPECT_EQ(input.GetTouch(0).fingerId, -1);
  EXPECT_EQ(input.GetTouch(-1).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, ScreenSizeDefaultsAndRejectsEmptySizes) {
  EXPECT_EQ(input.ScreenWidth(), 540.0f);
  EXPECT_EQ(input.ScreenHeight(), 960.0f);
  input.SetScreenSize(0, 100);
  EXPECT_EQ(input.ScreenWidth(), 540.0f);
  input.SetScreenSize(1080, 1920);
  EXPECT_EQ(input.ScreenSize(), engine::Vec2(1080, 1920));
}

TEST_F(InputTest, CustomSourceFeedsTheFrame) {
  struct OneFinger final : engine::InputSource {
    void Poll(engine::InputFrame& f) override {
      // A custom source writes the frame's state directly, so a touch may arrive as moved without
      // ever having begun.
      f.touches.push_back({7, TouchPhase::Moved, {1, 2}});
      f.down[static_cast<size_t>(Key::S)] = true;
    }
  };
  input.SetSource(std::make_unique<OneFinger>());
  EXPECT_EQ(input.Headless(), nullptr);
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 7);
  EXPECT_TRUE(input.GetKeyDown(Key::S));
  // Null does not leave the input without a source: a headless one is in place again.
  input.SetSource(nullptr);
  EXPECT_NE(input.Headless(), nullptr);
}

TEST(InputNames, ParseKeysAndPhases) {
  struct Case {
    const char* text;
    bool ok;
    Key key;
  };
  for (const Case& c :
       {Case{"back", true, Key::Back}, Case{"S", true, Key::S}, Case{"escape", true, Key::Back},
        Case{"f11", true, Key::F11}, Case{"q", false, Key::Back}, Case{"", false, Key::Back}}) {
    // Starts at a key that no row expects, so a parse that reports success without writing its
    // result is caught.
    Key k = Key::Enter;
    EXPECT_EQ(engine::ParseKey(c.text, k), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(k, c.key) << c.text;
    }
  }
  TouchPhase p = TouchPhase::Began;
  EXPECT_TRUE(engine::ParseTouchPhase("canceled", p));
  EXPECT_EQ(p, TouchPhase::Canceled);
  EXPECT_TRUE(engine::ParseTouchPhase("stationary", p));
  EXPECT_EQ(p, TouchPhase::Stationary);
  EXPECT_FALSE(engine::ParseTouchPhase("tap", p));
}
