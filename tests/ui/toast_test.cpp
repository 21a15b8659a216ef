// SPDX-License-Identifier: MIT
#include "ui/toast.h"

#include <gtest/gtest.h>

#include <string>

#include "core/game_events_system.h"
#include "engine/gui.h"
#include "engine/image.h"
#include "engine/text.h"
#include "support/scene_fixture.h"

namespace contrail::test {
namespace {

// Raises ShowToast events and follows the message on screen through simulated time. A message
// stays for 2.5 seconds, a newer one takes its place with a full time of its own, and without a
// label the text is drawn through the immediate GUI instead.
const std::string kNoVideo = "Sorry, no video available at this moment";

class ToastTest : public SceneFixture {
 protected:
  ToastTest() {
    panel = &Make("ToastPanel");
    background = &panel->AddComponent<engine::Image>();
    label = &Make("ToastLabel", panel).AddComponent<engine::Text>();
    // Switched on so that the later check proves the toast itself turned it off.
    label->raycastTarget = true;
    toast = &Make("Toast").AddComponent<Toast>();
    toast->panel = panel;
    toast->label = label;
    // Lets the toast start, which also hides the panel before any message has come.
    Frame();
  }

  static void Raise(const std::string& text) {
    GameEventsSystem<GameModeEvent, std::string>::Instance().Raise(GameModeEvent::ShowToast, text);
  }

  engine::SceneObject* panel = nullptr;
  engine::Image* background = nullptr;
  engine::Text* label = nullptr;
  Toast* toast = nullptr;
};

TEST_F(ToastTest, TheMessageShowsForTwoAndAHalfSeconds) {
  EXPECT_FALSE(panel->ActiveSelf());
  Raise(kNoVideo);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_EQ(label->text, kNoVideo);

  Advance(2.4f);
  EXPECT_TRUE(panel->ActiveSelf());
  Advance(0.1f);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FALSE(toast->IsShowing());
}

TEST_F(ToastTest, ANewMessageReplacesTheOldAndGetsItsOwnTime) {
  Raise("first");
  Advance(2.0f);
  Raise(kNoVideo);
  EXPECT_EQ(label->text, kNoVideo);
  // Now 4.0 seconds after "first", whose time would have run out at 2.5. The panel is still up
  // because the second message counts from 2.0 and ends at 4.5.
  Advance(2.0f);
  EXPECT_TRUE(panel->ActiveSelf());
  Advance(0.5f);
  EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(ToastTest, TheMessageTakesNoTaps) {
  EXPECT_FALSE(background->raycastTarget);
  EXPECT_FALSE(label->raycastTarget);
}

TEST_F(ToastTest, WithoutALabelTheMessageIsDrawnOverTheScreen) {
  // Taken away only after the toast has started, so the choice between label and drawing must be
  // made later than that.
  toast->label = nullptr;
  toast->panel = nullptr;
  Raise(kNoVideo);
  // Empties the command list so that what is found below was drawn in this one frame.
  engine::Gui::Clear();
  Frame();
  bool drawn = false;
  for (const auto& command : engine::Gui::Commands())
    drawn |= command.kind == engine::GuiCommand::Kind::Label && engine::Gui::TextOf(command) == kNoVideo;
  EXPECT_TRUE(drawn);

  // The message lasts as long as one on a label; the next frame must then draw nothing at all.
  Advance(2.5f);
  engine::Gui::Clear();
  Frame();
  EXPECT_TRUE(engine::Gui::Commands().empty());
}

}  // namespace
}  // namespace contrail::test
