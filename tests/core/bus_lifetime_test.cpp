// SPDX-License-Identifier: MIT
// What the bus's channels keep of a receiver and of a session once they are
// gone: nothing.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "core/game_events_system.h"
#include "engine/behaviour.h"
#include "engine/gui.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/session_slots.h"
#include "sdk/platform.h"
#include "sdk/simulated_ad_network.h"
#include "support/scene_fixture.h"
#include "world/sound_manager.h"

namespace contrail::test {
namespace {

using Scores = GameEventsSystem<GameModeEvent, int32_t>;
using Starts = GameEventsSystem<GameModeEvent, bool>;

/// Hears the score and the start of a game from its creation hook on, and
/// counts what it hears in a tally that outlives it.
class Listener : public engine::Behaviour {
 public:
  // Must be set before anything is raised on these channels: both counting handlers write through
  // it without a null check.
  int* heard = nullptr;
  /// Counts nothing.
  void Heard(int32_t) {}

 protected:
  // Four subscriptions on three events, across two channels with different argument types. The
  // doubled one checks that a receiver's leaving removes every entry it has, not just the first
  // found.
  void OnCreate() override {
    Scores::Instance().Subscribe(GameModeEvent::ScoreChanged,
                                 Scores::Handler::From<&Listener::OnScore>(this));
    // Twice: both leave with it.
    Scores::Instance().Subscribe(GameModeEvent::CoinsCountChanged,
                                 Scores::Handler::From<&Listener::OnScore>(this));
    Scores::Instance().Subscribe(GameModeEvent::CoinsCountChanged,
                                 Scores::Handler::From<&Listener::OnScore>(this));
    Starts::Instance().Subscribe(GameModeEvent::GameStarted, Starts::Handler::From<&Listener::OnStart>(this));
  }

 private:
  void OnScore(int32_t) { ++*heard; }
  void OnStart(bool) { ++*heard; }

  ENGINE_COMPONENT(Listener)
};

// One round adds 4 to a living listener's tally: one for the score, two for the coins, which it
// subscribed to twice, and one for the start.
void RaiseEach() {
  Scores::Instance().Raise(GameModeEvent::ScoreChanged, 1);
  Scores::Instance().Raise(GameModeEvent::CoinsCountChanged, 2);
  Starts::Instance().Raise(GameModeEvent::GameStarted, true);
}

using BusLifetimeTest = SceneFixture;

// The ways a receiver can go, each run as its own test: directly, along with its parent, as a copy
// of a template, or together with another in the same frame.
enum class Gone { ObjectDestroyed, ParentDestroyed, CloneDestroyed, TwoInOneFrame };

class DestroyedReceiver : public BusLifetimeTest, public ::testing::WithParamInterface<Gone> {};

TEST_P(DestroyedReceiver, IsHeardNoMoreOnAnyChannel) {
  int heardByGone = 0;
  int heardByStaying = 0;
  // The control: it is never destroyed, so its tally shows that the channels still deliver after
  // the other has left.
  engine::SceneObject& stays = Make("stays");
  stays.AddComponent<Listener>().heard = &heardByStaying;

  engine::SceneObject* doomed = nullptr;
  switch (GetParam()) {
    case Gone::ObjectDestroyed:
    case Gone::TwoInOneFrame:
      doomed = &Make("doomed");
      doomed->AddComponent<Listener>().heard = &heardByGone;
      break;
    case Gone::ParentDestroyed: {
      doomed = &Make("parent");
      // The listener sits on the child while the parent is the one destroyed, so the removal has
      // to reach down the hierarchy.
      Make("child", doomed).AddComponent<Listener>().heard = &heardByGone;
      break;
    }
    case Gone::CloneDestroyed: {
      // The clone carries the tally pointer set on the template. The 4 expected below is one
      // listener's worth, so the template itself must not be heard beside its clone.
      engine::SceneObject& original = MakeTemplate("template");
      original.AddComponent<Listener>().heard = &heardByGone;
      doomed = &Scene().Instantiate(original);
      break;
    }
  }
  Frame();
  RaiseEach();
  EXPECT_EQ(heardByGone, 4);
  EXPECT_EQ(heardByStaying, 4);

  // Made after the first check, so that it does not disturb the 4 counted there. It gets a frame
  // of its own, then both are destroyed with no frame between them.
  if (GetParam() == Gone::TwoInOneFrame) {
    // Another one goes in the same frame.
    engine::SceneObject& other = Make("other");
    other.AddComponent<Listener>().heard = &heardByGone;
    Frame();
    Scene().Destroy(other);
  }
  Scene().Destroy(*doomed);
  // Destroying takes effect at the frame's end, so the counts below hold only after this frame.
  Frame();

  // The staying listener accounts for one, two and one of these handlers. Each doomed listener
  // left behind would add as much again, giving 3, 5 and 3 for a single one.
  EXPECT_EQ(Scores::Instance().HandlerCount(GameModeEvent::ScoreChanged), 2u);
  EXPECT_EQ(Scores::Instance().HandlerCount(GameModeEvent::CoinsCountChanged), 3u);
  EXPECT_EQ(Starts::Instance().HandlerCount(GameModeEvent::GameStarted), 2u);
  heardByGone = heardByStaying = 0;
  RaiseEach();
  EXPECT_EQ(heardByGone, 0);
  EXPECT_EQ(heardByStaying, 4);
}

INSTANTIATE_TEST_SUITE_P(EveryWayToGo, DestroyedReceiver,
                         ::testing::Values(Gone::ObjectDestroyed, Gone::ParentDestroyed, Gone::CloneDestroyed,
                                           Gone::TwoInOneFrame),
                         [](const ::testing::TestParamInfo<Gone>& info) {
                           switch (info.param) {
                             case Gone::ObjectDestroyed:
                               return std::string("ObjectDestroyed");
                             case Gone::ParentDestroyed:
                               return std::string("ParentDestroyed");
                             case Gone::CloneDestroyed:
                               return std::string("CloneDestroyed");
                             case Gone::TwoInOneFrame:
                               return std::string("TwoInOneFrame");
                           }
                           // Reached by a value without a case above. GoogleTest allows only
                           // letters, digits and underscores in these names, so a new way to go
                           // needs its own case.
                           return std::string("?");
                         });

/// Destroys another listener's object when it hears the score.
class Destroyer : public engine::Behaviour {
 public:
  engine::SceneObject* victim = nullptr;

 protected:
  void OnCreate() override {
    Scores::Instance().Subscribe(GameModeEvent::ScoreChanged,
                                 Scores::Handler::From<&Destroyer::OnScore>(this));
  }

 private:
  void OnScore(int32_t) {
    if (victim) Object().GetScene().Destroy(*victim);
    // Cleared so that a later raise does not destroy the same object again; the test raises a
    // second time after the victim is gone.
    victim = nullptr;
  }

  ENGINE_COMPONENT(Destroyer)
};

TEST_F(BusLifetimeTest, AReceiverDestroyedByAnEarlierHandlerIsStillHeardInThatRaiseThenNever) {
  int heard = 0;
  engine::SceneObject& victim = Make("victim");
  // The destroyer subscribes before the victim's listener is added, so its handler runs first in
  // the raise. Swapping these two lines would leave the case untested.
  Make("destroyer").AddComponent<Destroyer>().victim = &victim;
  victim.AddComponent<Listener>().heard = &heard;
  Frame();
  // Destroying waits for the frame's end: the victim still hears this raise.
  Scores::Instance().Raise(GameModeEvent::ScoreChanged, 1);
  EXPECT_EQ(heard, 1);
  Frame();
  Scores::Instance().Raise(GameModeEvent::ScoreChanged, 2);
  EXPECT_EQ(heard, 1);
}

TEST_F(BusLifetimeTest, ResubscribingAComponentAllocatesNothing) {
  Listener& listener = Make("listener").AddComponent<Listener>();
  // As the ads controller does at every rewarded video.
  const auto handler = Scores::Handler::From<&Listener::Heard>(&listener);
  // On the first call the handler is not yet in the list, so the removal finds nothing; from the
  // second call on, this takes it out and puts it back.
  auto again = [&] {
    Scores::Instance().UnSubscribe(GameModeEvent::ScoreChanged, handler);
    Scores::Instance().Subscribe(GameModeEvent::ScoreChanged, handler);
  };
  // One uncounted round lets the list make whatever room it needs, so that the 50 counted rounds
  // measure the steady state.
  again();
  ::contrail::testing::StartCountingAllocations();
  for (int i = 0; i < 50; ++i) again();
  EXPECT_EQ(::contrail::testing::StopCountingAllocations(), 0);
}

TEST(BusEvents, AKeyKnownOnlyAtRunTimeIsCheckedAgainstTheCatalogue) {
  using SkinKeys = GameEventsSystem<GameDataKeys, int32_t>;
  EXPECT_EQ(SkinKeys::Event::Checked(GameDataKeys::PlatformSkin21).Value(), GameDataKeys::PlatformSkin21);
  // Caught by hand rather than with EXPECT_THROW because the message is checked too: it has to
  // name the enumeration and the member.
  try {
    SkinKeys::Event::Checked(GameDataKeys::Coin);
    FAIL() << "a stored key is no event of the skin keys' channel";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "GameDataKeys Coin is not an event of this channel of the bus catalogue");
  }
  // A number that belongs to no member is refused as well, not just a member of another channel.
  EXPECT_THROW(SkinKeys::Event::Checked(static_cast<GameDataKeys>(40)), std::invalid_argument);
}

TEST(BusSession, TheRuntimesEndEmptiesEveryProcessWideSlotItSet) {
  struct PlainReceiver {
    int heard = 0;
    void On(int32_t) { ++heard; }
  } plain;
  // The receiver, observer, sprite and ad network are declared outside the block, so they outlive
  // the runtime and its end can still refer to them.
  struct Observer : BusObserver {
    void OnRaise(const char*, const char*, const char*, const std::string&) override {}
  } observer;
  engine::Sprite sprite;
  sdk::SimulatedAdNetwork ads;
  {
    // The closing brace of this block ends the session; everything checked after it is what the
    // runtime's destructor left behind.
    engine::Runtime runtime{engine::Runtime::Options{1, "", false}};
    // Drawn in frame 0, which is the frame count of no runtime as well.
    engine::Gui::DrawTexture(engine::Rect{}, sprite);
    ASSERT_EQ(engine::Gui::Commands().size(), 1u);
    engine::SceneObject& o = runtime.GetScene().CreateObject("sounds");
    SoundManager& sounds = o.AddComponent<SoundManager>();
    runtime.GetScene().Tick(0.02f);
    ASSERT_EQ(SoundManager::instance, &sounds);
    // A receiver that is no component stays until the session ends.
    Scores::Instance().Subscribe(GameModeEvent::ScoreChanged,
                                 Scores::Handler::From<&PlainReceiver::On>(&plain));
    SetBusObserver(&observer);
    sdk::Platform::SetAds(&ads);
  }
  EXPECT_EQ(SoundManager::instance, nullptr);
  // Asks for more than an empty handler list: the event's entry itself must be gone.
  EXPECT_FALSE(Scores::Instance().HasEntry(GameModeEvent::ScoreChanged));
  EXPECT_EQ(GetBusObserver(), nullptr);
  EXPECT_EQ(sdk::Platform::Ads(), nullptr);
  EXPECT_TRUE(engine::Gui::Commands().empty());
  // The plain receiver is still alive here, so a handler left behind would show as a count of 1.
  Scores::Instance().Raise(GameModeEvent::ScoreChanged, 1);
  EXPECT_EQ(plain.heard, 0);
}

}  // namespace
}  // namespace contrail::test
