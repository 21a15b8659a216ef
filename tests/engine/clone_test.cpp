#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/reference_visitor.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace {

using engine::SceneObject;

class Driver : public engine::Behaviour {
  ENGINE_COMPONENT(Driver)
 public:
  SceneObject* target = nullptr;        // outside the template: kept
  engine::Transform* model = nullptr;   // inside: remapped
  Driver* peer = nullptr;               // a component inside: remapped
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
