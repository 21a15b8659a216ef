// SPDX-License-Identifier: MIT
#include "core/game_events_system.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/session_slots.h"
#include "store/skin_data.h"
#include "support/fresh_runtime.h"

namespace contrail {
namespace {

using IntChannel = GameEventsSystem<GameModeEvent, int32_t>;
// Tests the event bus, in which each pair of enumeration and payload type has its own channel,
// reached through Instance(). Most tests subscribe Probe handlers, raise kEvent and read the order
// of delivery from a shared log; BusRules does so from short scripts held in a table. The
// remaining tests cover channels with other payloads, exceptions, allocations, the session reset
// and what a BusObserver is told. Handlers are kept per session, not per test body, so the fixture
// starts each test with a fresh runtime.
constexpr GameModeEvent kEvent = GameModeEvent::ScoreChanged;
constexpr GameModeEvent kNestedEvent = GameModeEvent::CoinsCountChanged;

class BusTest : public ::testing::Test {
 protected:
  // Observers are locals of a test body, so the bus must let go of them before the next test
  // raises anything. Doing it here also covers a test that ends early.
  void TearDown() override { SetBusObserver(nullptr); }
  test::FreshRuntime runtime_;
};

// A named handler that writes its name into a shared log and may act on the
// bus while it is being called.
struct Probe {
  // What a probe does to the bus from inside its own call, after it has logged its name.
  enum class Act { None, UnsubscribeSelf, UnsubscribeB, SubscribeC, RaiseNested, Throw };

  char name = '?';
  Act act = Act::None;
  std::string* log = nullptr;
  // On uses b for UnsubscribeB and c for SubscribeC, so the matching pointer must be set before
  // such a probe is called.
  Probe* b = nullptr;
  Probe* c = nullptr;

  // A new delegate is built on each call, yet UnSubscribe finds the earlier one because delegates
  // with the same method and receiver compare equal. The probe must stay at its address while it
  // is subscribed.
  IntChannel::Handler Handler() { return IntChannel::Handler::From<&Probe::On>(this); }

  void On(int32_t) {
    *log += name;
    auto& bus = IntChannel::Instance();
    switch (act) {
      case Act::None:
        break;
      case Act::UnsubscribeSelf:
        bus.UnSubscribe(kEvent, Handler());
        break;
      case Act::UnsubscribeB:
        bus.UnSubscribe(kEvent, b->Handler());
        break;
      case Act::SubscribeC:
        bus.Subscribe(kEvent, c->Handler());
        // If the act stayed set, the second raise would subscribe C again and the list would end
        // with five handlers instead of four.
        act = Act::None;  // only once
        break;
      case Act::RaiseNested:
        // This raises a different event from the one being delivered, so a probe subscribed only
        // to kEvent does not call itself again.
        bus.Raise(kNestedEvent, 1);
        break;
      case Act::Throw:
        throw std::runtime_error("handler failed");
    }
  }
};

struct BusCase {
  // This becomes part of the test's name, so it must be unique in the table and made of letters,
  // digits or underscores.
  const char* name;
  // Only probe A is given an act; B and C just log.
  Probe::Act actOfA;
  // Steps: "+X" subscribes probe X to the event, "-X" unsubscribes it, "*X"
  // subscribes it to the nested event, "R" raises the event once.
  const char* script;
  // The log of each raise, separated by '|'.
  const char* expected;
  // Handlers the event's list holds at the end, the do-nothing one included
  // (0: no entry).
  size_t handlersAtEnd;
};

class BusRules : public BusTest, public ::testing::WithParamInterface<BusCase> {};

TEST_P(BusRules, DeliversAsTheRulesSay) {
  const BusCase& c = GetParam();
  std::string log;
  Probe a{'A', c.actOfA, &log}, b{'B', Probe::Act::None, &log}, cc{'C', Probe::Act::None, &log};
  a.b = &b;
  a.c = &cc;
  // Letters other than A and B select probe C.
  auto probe = [&](char n) -> Probe& { return n == 'A' ? a : n == 'B' ? b : cc; };
  auto& bus = IntChannel::Instance();

  std::vector<std::string> raises;
  std::istringstream steps(c.script);
  for (std::string step; steps >> step;) {
    if (step == "R") {
      // Clearing before each raise gives every R step its own entry in raises.
      log.clear();
      bus.Raise(kEvent, 7);
      raises.push_back(log);
    } else if (step[0] == '+') {
      bus.Subscribe(kEvent, probe(step[1]).Handler());
    } else if (step[0] == '-') {
      bus.UnSubscribe(kEvent, probe(step[1]).Handler());
    } else if (step[0] == '*') {
      bus.Subscribe(kNestedEvent, probe(step[1]).Handler());
    }
  }
  // Two raises that log "AB" and "B" are joined to "AB|B", the form used in the table.
  std::string joined;
  for (size_t i = 0; i < raises.size(); ++i) joined += (i ? "|" : "") + raises[i];
  EXPECT_EQ(joined, c.expected);
  EXPECT_EQ(bus.HandlerCount(kEvent), c.handlersAtEnd);
}

// An event with an entry holds one do-nothing handler besides the real ones, so three
// subscriptions end at 4, and unsubscribing from an event without an entry leaves 1. In "+A +B +A
// -A" the later A is removed, giving "AB"; removing the first would give "BA". The cases that
// change the list during a raise show that a raise finishes with the handlers it started with: a
// removed B is still called, and an added C waits for the next one.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, BusRules,
    ::testing::Values(
        BusCase{"NeverSubscribedDeliversNothing", Probe::Act::None, "R", "", 0},
        BusCase{"InSubscriptionOrder", Probe::Act::None, "+B +A +C R", "BAC", 4},
        BusCase{"DuplicateCalledTwiceThenOnce", Probe::Act::None, "+A +A R -A R", "AA|A", 2},
        BusCase{"RemovesTheLastEqualHandler", Probe::Act::None, "+A +B +A -A R", "AB", 3},
        BusCase{"UnsubscribeOfAbsentHandlerChangesNothing", Probe::Act::None, "+A -B R", "A", 2},
        BusCase{"UnsubscribeOfNeverSubscribedEventMakesEntry", Probe::Act::None, "-A R", "", 1},
        BusCase{"AllRemovedLeavesOnlyDoNothing", Probe::Act::None, "+A +B -A -B R", "", 1},
        BusCase{"SelfUnsubscribeAffectsNextRaiseOnly", Probe::Act::UnsubscribeSelf, "+A +B R R", "AB|B", 2},
        BusCase{"HandlerRemovedByEarlierOneStillCalledThisRaise", Probe::Act::UnsubscribeB, "+A +B R R",
                "AB|A", 2},
        BusCase{"HandlerAddedDuringRaiseCalledFromNextRaise", Probe::Act::SubscribeC, "+A +B R R", "AB|ABC",
                4},
        BusCase{"NestedRaiseDeliveredDepthFirst", Probe::Act::RaiseNested, "*C +A +B R", "ACB", 3},
        BusCase{"OtherEventOfSameChannelNotReached", Probe::Act::None, "*C +A R", "A", 2}),
    [](const ::testing::TestParamInfo<BusCase>& info) { return std::string(info.param.name); });

// An empty delegate is dropped before the event's list is touched. Unsubscribing a real handler
// that was never subscribed does create an entry, as the table above shows.
TEST_F(BusTest, AbsentHandlerIsIgnoredAndMakesNoEntry) {
  auto& bus = IntChannel::Instance();
  bus.Subscribe(kEvent, IntChannel::Handler());
  bus.UnSubscribe(kEvent, IntChannel::Handler());
  EXPECT_FALSE(bus.HasEntry(kEvent));
}

// Equality must take in the receiver as well as the method. If the method alone counted, removing
// the first handler would take out the last equal one, which belongs to the second probe, and the
// log would read "1".
TEST_F(BusTest, HandlersOfTwoReceiversWithTheSameMethodAreDistinct) {
  std::string log;
  Probe first{'1', Probe::Act::None, &log}, second{'2', Probe::Act::None, &log};
  auto& bus = IntChannel::Instance();
  bus.Subscribe(kEvent, first.Handler());
  bus.Subscribe(kEvent, second.Handler());
  bus.UnSubscribe(kEvent, first.Handler());
  bus.Raise(kEvent, 0);
  EXPECT_EQ(log, "2");
}

struct Listener {
  std::vector<std::string> heard;
  void OnInt(int32_t v) { heard.push_back("int:" + std::to_string(v)); }
  // A null skin is recorded as such, so the test can tell a delivered null from no delivery at
  // all.
  void OnSkin(SkinData* s) { heard.push_back(s ? "skin" : "skin:null"); }
  void OnText(std::string s) { heard.push_back("text:" + s); }
};

TEST_F(BusTest, SameValueOnChannelsOfOtherPayloadTypesIsAnotherEvent) {
  // The one event the catalogue puts on two channels.
  Listener onInt, onSkin;
  auto& ints = GameEventsSystem<StoreEvents, int32_t>::Instance();
  auto& skins = GameEventsSystem<StoreEvents, SkinData*>::Instance();
  ints.Subscribe(StoreEvents::FreeSkinGiven, engine::Delegate<int32_t>::From<&Listener::OnInt>(&onInt));
  skins.Subscribe(StoreEvents::FreeSkinGiven, engine::Delegate<SkinData*>::From<&Listener::OnSkin>(&onSkin));

  // Null is an ordinary payload here and is delivered to the handler; the int channel hears
  // nothing although the event value is the same.
  skins.Raise(StoreEvents::FreeSkinGiven, nullptr);
  EXPECT_TRUE(onInt.heard.empty());
  EXPECT_EQ(onSkin.heard, std::vector<std::string>{"skin:null"});
  ints.Raise(StoreEvents::FreeSkinGiven, 3);
  EXPECT_EQ(onInt.heard, std::vector<std::string>{"int:3"});
  EXPECT_EQ(onSkin.heard.size(), 1u);
}

TEST_F(BusTest, ThrowingHandlerEndsTheRaiseAndReachesTheRaiser) {
  std::string log;
  Probe a{'A', Probe::Act::Throw, &log}, b{'B', Probe::Act::None, &log};
  auto& bus = IntChannel::Instance();
  bus.Subscribe(kEvent, a.Handler());
  bus.Subscribe(kEvent, b.Handler());
  // The exception passes through Raise to this caller, and B, which comes after A in the list, is
  // not called.
  EXPECT_THROW(bus.Raise(kEvent, 0), std::runtime_error);
  EXPECT_EQ(log, "A");
  // The channel is still usable afterwards.
  a.act = Probe::Act::None;
  log.clear();
  // The throw removed neither handler, so both are called once A stops throwing.
  bus.Raise(kEvent, 0);
  EXPECT_EQ(log, "AB");
}

TEST_F(BusTest, RaiseAllocatesNothing) {
  std::string log;
  // The log grows by 200 characters while allocations are counted, 100 raises with two handlers
  // each, so it needs its room beforehand or its own growth would be counted.
  log.reserve(256);
  Probe a{'A', Probe::Act::None, &log}, b{'B', Probe::Act::None, &log};
  auto& bus = IntChannel::Instance();
  bus.Subscribe(kEvent, a.Handler());
  bus.Subscribe(kEvent, b.Handler());
  bus.Raise(kEvent, 1);  // warm up
  log.clear();

  testing::StartCountingAllocations();
  for (int i = 0; i < 100; ++i) bus.Raise(kEvent, i);
  bus.Raise(kNestedEvent, 0);  // no entry
  EXPECT_EQ(testing::StopCountingAllocations(), 0);
  EXPECT_EQ(log.size(), 200u);
}

TEST_F(BusTest, SessionResetForgetsEveryChannelsHandlers) {
  std::string log;
  Probe a{'A', Probe::Act::None, &log};
  Listener text;
  IntChannel::Instance().Subscribe(kEvent, a.Handler());
  GameEventsSystem<GameModeEvent, std::string>::Instance().Subscribe(
      GameModeEvent::ShowToast, engine::Delegate<std::string>::From<&Listener::OnText>(&text));

  // One call empties channels of different payload types. Both receivers are still alive
  // afterwards, so a handler that was kept would show up in their records.
  engine::ResetSessionState();

  IntChannel::Instance().Raise(kEvent, 1);
  GameEventsSystem<GameModeEvent, std::string>::Instance().Raise(GameModeEvent::ShowToast, "x");
  EXPECT_EQ(log, "");
  EXPECT_TRUE(text.heard.empty());
  // The raise above did not create an entry either; of the calls tried here, only subscribing and
  // unsubscribing a real handler do.
  EXPECT_FALSE(IntChannel::Instance().HasEntry(kEvent));
}

// Turns each raise into one line, "enumeration/payload event text", copying the strings during the
// call so that nothing passed in has to outlive it.
struct RecordingObserver : BusObserver {
  std::vector<std::string> lines;
  void OnRaise(const char* enumeration, const char* payloadType, const char* eventName,
               const std::string& payloadText) override {
    lines.push_back(std::string(enumeration) + "/" + payloadType + " " + eventName + " " + payloadText);
  }
};

TEST_F(BusTest, ObserverHearsEveryRaiseWithItsPayloadText) {
  RecordingObserver observer;
  SetBusObserver(&observer);
  engine::SceneObject& plane = runtime_.GetScene().CreateObject("Plane");

  // None of these events has a subscriber, so the lines also show that the observer is told of
  // raises that reach no handler. The expected texts fix the formats: 90.0f prints as "90", an
  // object by its name and a null object as "null".
  GameEventsSystem<GameModeEvent, bool>::Instance().Raise(GameModeEvent::GameStarted, true);
  GameEventsSystem<SettingEvent, bool>::Instance().Raise(SettingEvent::IsVibroEnabledValueChanged, false);
  IntChannel::Instance().Raise(GameModeEvent::ScoreChanged, -3);
  GameEventsSystem<AdsEvent, float>::Instance().Raise(AdsEvent::BannerHeightCalculated, 90.0f);
  GameEventsSystem<AdsEvent, float>::Instance().Raise(AdsEvent::BannerHeightCalculated, 0.5f);
  GameEventsSystem<GameModeEvent, std::string>::Instance().Raise(GameModeEvent::ShowToast, "Sorry");
  GameEventsSystem<CharacterEvent, engine::SceneObject*>::Instance().Raise(CharacterEvent::CharacterDied,
                                                                           &plane);
  GameEventsSystem<GameDataKeys, engine::SceneObject*>::Instance().Raise(GameDataKeys::ObjectReturnedToPool,
                                                                         nullptr);
  GameEventsSystem<GameDataKeys, int32_t>::Instance().Raise(GameDataKeys::PlatformSkin21, 1);

  EXPECT_EQ(observer.lines, (std::vector<std::string>{
                                "GameModeEvent/bool GameStarted true",
                                "SettingEvent/bool IsVibroEnabledValueChanged false",
                                "GameModeEvent/int ScoreChanged -3",
                                "AdsEvent/float BannerHeightCalculated 90",
                                "AdsEvent/float BannerHeightCalculated 0.5",
                                "GameModeEvent/string ShowToast Sorry",
                                "CharacterEvent/object CharacterDied Plane",
                                "GameDataKeys/object ObjectReturnedToPool null",
                                "GameDataKeys/int PlatformSkin21 1",
                            }));
}

TEST_F(BusTest, ObserverHearsTheOuterRaiseBeforeTheNestedOne) {
  RecordingObserver observer;
  std::string log;
  Probe a{'A', Probe::Act::RaiseNested, &log};
  IntChannel::Instance().Subscribe(kEvent, a.Handler());
  SetBusObserver(&observer);
  // The observer is told before the handlers run, so the outer 5 comes ahead of the 1 that A
  // raises while handling it.
  IntChannel::Instance().Raise(kEvent, 5);
  SetBusObserver(nullptr);
  // With the observer removed, neither this raise nor the nested one adds a line.
  IntChannel::Instance().Raise(kEvent, 6);
  EXPECT_EQ(observer.lines, (std::vector<std::string>{"GameModeEvent/int ScoreChanged 5",
                                                      "GameModeEvent/int CoinsCountChanged 1"}));
}

}  // namespace
}  // namespace contrail
