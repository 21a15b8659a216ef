// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace {

using engine::SceneObject;

class Driver : public engine::Behaviour {
  ENGINE_COMPONENT(Driver)
 public:
  SceneObject* target = nullptr;       // outside the template: kept
  engine::Transform* model = nullptr;  // inside: remapped
  Driver* peer = nullptr;              // a component inside: remapped
  int tuning = 0;
  engine::MulticastDelegate<int> onHit;
  int heard = 0;
  void Hear(int v) { heard += v; }
  void VisitReferences(engine::ReferenceVisitor& v) override {
    v(target);
    v(model);
    v(peer);
    v(onHit);
  }
};

TEST(Clone, ReferencesInsideTheTemplateAreRemappedAndOutsideKept) {
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  auto& scene = rt.GetScene();
  auto& plane = scene.CreateObject("plane");
  auto& tmpl = scene.CreateTemplate("missile");
  tmpl.SetTag("Enemy");
  tmpl.SetLayer(8);
  auto& model = scene.CreateTemplate("model", &tmpl);
  model.GetTransform().SetLocalPosition({0, 1, 0});
  auto& d = tmpl.AddComponent<Driver>();
  auto& peer = model.AddComponent<Driver>();
  d.target = &plane;
  d.model = &model.GetTransform();
  d.peer = &peer;
  d.tuning = 7;
  d.onHit.Add(engine::Delegate<int>::From<&Driver::Hear>(&d));

  SceneObject& clone = scene.Instantiate(tmpl);
  auto* cd = clone.GetComponent<Driver>();
  ASSERT_NE(cd, nullptr);
  ASSERT_EQ(clone.Children().size(), 1u);
  SceneObject& cmodel = *clone.Children()[0];
  EXPECT_EQ(cd->target, &plane);
  EXPECT_EQ(cd->model, &cmodel.GetTransform());
  EXPECT_EQ(cd->peer, cmodel.GetComponent<Driver>());
  EXPECT_EQ(cd->tuning, 7);
  EXPECT_EQ(clone.Tag(), "Enemy");
  EXPECT_EQ(clone.Layer(), 8);
  EXPECT_TRUE(clone.IsLive());
  EXPECT_TRUE(clone.ActiveInHierarchy());
  EXPECT_FLOAT_EQ(cmodel.GetTransform().LocalPosition().y, 1.0f);

  cd->onHit.Invoke(2);
  EXPECT_EQ(cd->heard, 2) << "a handler bound inside the template follows the clone";
  EXPECT_EQ(d.heard, 0);
}

TEST(Clone, AnInactiveTemplateGivesAnInactiveCloneThatIsCreatedOnActivation) {
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  auto& scene = rt.GetScene();
  auto& tmpl = scene.CreateTemplate("t");
  tmpl.AddComponent<Driver>();
  tmpl.SetActive(false);
  SceneObject& clone = scene.Instantiate(tmpl);
  EXPECT_FALSE(clone.ActiveSelf());
  clone.SetActive(true);
  EXPECT_TRUE(clone.ActiveInHierarchy());
}

TEST(Delegate, EqualityByReceiverAndMethodAndLastEqualRemoval) {
  struct R {
    int a = 0, b = 0;
    void A(int v) { a += v; }
    void B(int v) { b += v; }
  } r1, r2;
  using D = engine::Delegate<int>;
  EXPECT_EQ(D::From<&R::A>(&r1), D::From<&R::A>(&r1));
  EXPECT_FALSE(D::From<&R::A>(&r1) == D::From<&R::B>(&r1));
  EXPECT_FALSE(D::From<&R::A>(&r1) == D::From<&R::A>(&r2));

  engine::MulticastDelegate<int> m;
  m.Add(D::From<&R::A>(&r1));
  m.Add(D::From<&R::A>(&r1));
  m.Add(D::From<&R::B>(&r1));
  m.Invoke(1);
  EXPECT_EQ(r1.a, 2);
  m.Remove(D::From<&R::A>(&r1));
  m.Invoke(1);
  EXPECT_EQ(r1.a, 3);
  EXPECT_EQ(r1.b, 2);
}

TEST(Delegate, AHandlerRemovedDuringAnInvocationStillRunsInThatOne) {
  engine::MulticastDelegate<> m;
  int calls = 0;
  auto second = engine::Delegate<>::FromCallable([&] { ++calls; });
  m.Add(engine::Delegate<>::FromCallable([&] { m.Remove(second); }));
  m.Add(second);
  m.Invoke();
  EXPECT_EQ(calls, 1);
  m.Invoke();
  EXPECT_EQ(calls, 1);
}

// The lists given up by edits during a walk are reused for later edits:
// every walk must still see the list as it was when it began, nested walks
// included, and a handler taken out must be let go once no walk holds it.
TEST(Delegate, EditsDuringWalksReuseListsWithoutChangingAnyWalk) {
  engine::MulticastDelegate<int> m;
  std::vector<std::string> heard;
  auto kept = std::make_shared<int>(0);
  std::weak_ptr<int> watch = kept;
  auto toggled = engine::Delegate<int>::FromCallable(
      [&heard, kept](int v) { heard.push_back("toggled " + std::to_string(v)); });
  kept.reset();
  bool present = true;
  m.Add(engine::Delegate<int>::FromCallable([&](int v) {
    heard.push_back("first " + std::to_string(v));
    // Taken out and put back on alternate walks, from inside the walk.
    if (present)
      m.Remove(toggled);
    else
      m.Add(toggled);
    present = !present;
    if (v == 3) m.Invoke(30);  // a nested walk sees the edit just made
  }));
  m.Add(toggled);
  for (int v = 1; v <= 6; ++v) m.Invoke(v);
  const std::vector<std::string> expected = {
      "first 1",   "toggled 1",  // taken out during its own walk, still heard in it
      "first 2",                 // put back during this walk: heard from the next one
      "first 3",   "first 30",   // the nested walk began without it and puts it back
      "toggled 3",               // the outer walk still has it
      "first 4",   "toggled 4", "first 5", "first 6", "toggled 6"};
  EXPECT_EQ(heard, expected);
  m.Remove(toggled);
  m.Invoke(7);  // an edit-free walk after the edit
  m.Clear();
  toggled = {};
  EXPECT_TRUE(watch.expired()) << "a handler out of every list and walk is let go";
}

}  // namespace

namespace {

struct Steerable {
  virtual ~Steerable() = default;
  virtual int Kind() const = 0;
};

/// The interface comes first, so its address differs from the component's.
class Wing : public Steerable, public engine::Behaviour {
  ENGINE_COMPONENT(Wing)
 public:
  int Kind() const override { return 1; }
};

class Pilot : public engine::Behaviour {
  ENGINE_COMPONENT(Pilot)
 public:
  Steerable* steer = nullptr;
  Wing* wing = nullptr;
  void VisitReferences(engine::ReferenceVisitor& v) override {
    v.Interface(steer);
    v(wing);
  }
};

TEST(Clone, ReferencesThroughAnInterfaceOrAnOffsetBaseAreRemapped) {
  engine::Runtime rt{engine::Runtime::Options{1, "", false}};
  auto& tmpl = rt.GetScene().CreateTemplate("t");
  auto& wing = tmpl.AddComponent<Wing>();
  auto& pilot = tmpl.AddComponent<Pilot>();
  pilot.steer = &wing;
  pilot.wing = &wing;
  auto& clone = rt.GetScene().Instantiate(tmpl);
  auto* cp = clone.GetComponent<Pilot>();
  EXPECT_EQ(cp->steer, static_cast<Steerable*>(clone.GetComponent<Wing>()));
  EXPECT_EQ(cp->wing, clone.GetComponent<Wing>());
}

}  // namespace
