// SPDX-License-Identifier: MIT
#include "core/game_event.h"

#include <gtest/gtest.h>

#include <string>

#include "core/game_event_listener.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "support/fresh_runtime.h"

namespace contrail {
namespace {

// Tests how a GameEvent keeps its listeners and in which order it calls them. MakeListener puts a
// GameEventListener on a new scene object and points it at the shared event_; RunPendingCreation
// then makes the enabled listeners register themselves. Raise reaches their Responders, which
// append one letter each to log_, so the order and number of calls can be read as text.
struct Responder {
  std::string* log = nullptr;
  char name = '?';
  void Respond() { *log += name; }
};

class GameEventTest : public ::testing::Test {
 protected:
  GameEventListener& MakeListener(const char* name, Responder* responder) {
    engine::SceneObject& obj = runtime_.GetScene().CreateObject(name);
    auto& listener = obj.AddComponent<GameEventListener>();
    // This has to be set before RunPendingCreation, because the listener registers during that
    // call and reports an error if it has no event by then.
    listener.gameEvent = &event_;
    if (responder) listener.response.Add(engine::Delegate<>::From<&Responder::Respond>(responder));
    return listener;
  }

  // The asset outlives the scene whose listeners register with it.
  GameEvent event_;
  std::string log_;
  test::FreshRuntime runtime_;
};

TEST_F(GameEventTest, LastRegisteredRespondsFirst) {
  Responder r1{&log_, '1'}, r2{&log_, '2'}, r3{&log_, '3'};
  MakeListener("L1", &r1);
  MakeListener("L2", &r2);
  MakeListener("L3", &r3);
  runtime_.GetScene().RunPendingCreation();
  ASSERT_EQ(event_.listeners.size(), 3u);
  event_.Raise();
  EXPECT_EQ(log_, "321");
}

TEST_F(GameEventTest, SkipsListenersWithoutResponseAndCallsDuplicatesTwice) {
  Responder r1{&log_, '1'};
  GameEventListener& withResponse = MakeListener("L1", &r1);
  GameEventListener& silent = MakeListener("L2", nullptr);
  runtime_.GetScene().RunPendingCreation();
  // Creation has already registered both, so these calls add second entries. The silent listener
  // adds nothing to the log, which leaves "11".
  event_.RegisterListener(&withResponse);
  event_.RegisterListener(&silent);
  event_.Raise();
  EXPECT_EQ(log_, "11");
}

TEST_F(GameEventTest, RegisteredExactlyWhileEnabled) {
  Responder r1{&log_, '1'};
  GameEventListener& listener = MakeListener("L1", &r1);
  runtime_.GetScene().RunPendingCreation();
  listener.Object().SetActive(false);
  EXPECT_TRUE(event_.listeners.empty());
  event_.Raise();
  EXPECT_EQ(log_, "");

  listener.Object().SetActive(true);
  // Reactivating the object has registered the listener again, so this step has an entry to
  // remove.
  listener.SetEnabled(false);
  EXPECT_TRUE(event_.listeners.empty());
  listener.SetEnabled(true);
  event_.Raise();
  EXPECT_EQ(log_, "1");

  runtime_.GetScene().Destroy(listener.Object());
  runtime_.GetScene().Tick(1.0f / 60);
  EXPECT_TRUE(event_.listeners.empty());
}

TEST_F(GameEventTest, UnRegisterRemovesTheFirstOccurrence) {
  Responder r1{&log_, '1'}, r2{&log_, '2'};
  GameEventListener& a = MakeListener("A", &r1);
  GameEventListener& b = MakeListener("B", &r2);
  // Both are disabled before creation runs, so neither registers itself and the list holds only
  // the entries made by hand below.
  a.SetEnabled(false);
  b.SetEnabled(false);
  runtime_.GetScene().RunPendingCreation();
  event_.RegisterListener(&a);
  event_.RegisterListener(&b);
  event_.RegisterListener(&a);
  // From a, b, a the first a goes, leaving b, a; taking the last one would have left a, b.
  event_.UnRegisterListener(&a);
  EXPECT_EQ(event_.listeners, (std::vector<GameEventListener*>{&b, &a}));
  event_.UnRegisterListener(&a);
  event_.UnRegisterListener(&a);  // absent: nothing happens
  EXPECT_EQ(event_.listeners, std::vector<GameEventListener*>{&b});
}

TEST_F(GameEventTest, ListenerWithoutEventIsReportedAndHarmless) {
  engine::SceneObject& obj = runtime_.GetScene().CreateObject("Orphan");
  obj.AddComponent<GameEventListener>();
  const int errorsBefore = runtime_.GetLog().ErrorCount();
  runtime_.GetScene().RunPendingCreation();
  EXPECT_EQ(runtime_.GetLog().ErrorCount(), errorsBefore + 1);
  // Disabling must cope with the missing event too; getting through this call is the whole check.
  obj.SetActive(false);
}

}  // namespace
}  // namespace contrail
