// SPDX-License-Identifier: MIT
#include "engine/scene.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/behaviour.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics_world.h"
#include "engine/preferences.h"
#include "engine/reference_visitor.h"
#include "engine/runtime.h"

namespace engine {

namespace {
// Carries behaviours from creation to removal and owns the objects they sit on. Registration gives
// each behaviour an index shared by behaviours_, mayRun_ and the hook lists; creation, enable and
// start must then come before its per-frame hooks can reach it. Tick drives most of this, but a
// change of active state reported by SceneObject runs creation, enable and disable hooks at once.
// Destruction is only queued, because FlushDestroyed renumbers the behaviours and may do so only
// when no hook loop is walking the indices.
constexpr double kTimeEpsilon = 1e-6;

using detail::kFrameHook;
using detail::kGuiHook;
using detail::kPhysicsStepHook;

}  // namespace

Scene::Scene(Runtime& runtime) : runtime_(runtime), presents_(runtime.GetOptions().presentsMedia) {}

Scene::~Scene() {
  // Routines may hold references into objects: end them first.
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  // The entries still hold the handles just destroyed. Dropping them now keeps an OnDestroy below
  // that stops its routines from destroying a frame twice.
  routines_.clear();
  for (Behaviour* b : behaviours_) {
    if (b->created_ && !b->destroyed_) {
      b->destroyed_ = true;
      b->OnDestroy();
    }
  }
  // Children before parents, so no object outlives the parent it points to.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) it->reset();
  owned_.clear();
}

SceneObject& Scene::NewObject(const std::string& name, SceneObject* parent, bool live) {
  owned_.push_back(std::make_unique<SceneObject>(*this, name, live));
  SceneObject& obj = *owned_.back();
  obj.id_ = nextObjectId_++;
  if (live) liveObjects_.push_back(&obj);
  if (parent) {
    obj.parent_ = parent;
    obj.transform_->parent_ = parent->transform_;
    parent->children_.push_back(&obj);
  }
  // Written directly, not through RefreshActiveInHierarchy: the object holds nothing but its
  // transform yet, so no behaviour has to hear of it.
  obj.activeInHierarchy_ = live && obj.activeSelf_ && (!parent || parent->activeInHierarchy_);
  return obj;
}

SceneObject& Scene::CreateObject(const std::string& name, SceneObject* parent) {
  // A child takes over its parent's liveness, so whatever is built under a template is template
  // too.
  return NewObject(name, parent, parent ? parent->live_ : true);
}

SceneObject& Scene::CreateTemplate(const std::string& name, SceneObject* parent) {
  return NewObject(name, parent, false);
}

// Copies depth first, so `made` lists parents before their children, and enters old-to-new pairs
// in `map`. References are left alone here, since a component may point to a part of the tree that
// is not copied yet; Instantiate remaps them once the map is whole.
SceneObject& Scene::CloneTree(const SceneObject& src, SceneObject* parent, CloneMap& map,
                              std::vector<SceneObject*>& made) {
  SceneObject& dst = NewObject(src.name_, parent, true);
  dst.tag_ = src.tag_;
  dst.layer_ = src.layer_;
  dst.activeSelf_ = src.activeSelf_;
  dst.activeInHierarchy_ = false;  // settled once the whole tree exists
  map.Add(&src, CloneTarget{&dst, nullptr});
  map.Add(src.transform_, CloneTarget{dst.transform_, dst.transform_});
  dst.transform_->SetLocalPosition(src.transform_->LocalPosition());
  dst.transform_->SetLocalRotation(src.transform_->LocalRotation());
  dst.transform_->SetLocalScale(src.transform_->LocalScale());
  dst.transform_->drawnBetweenSteps = src.transform_->drawnBetweenSteps;
  // Slot 0 is the transform, which the new object's constructor has already made.
  for (size_t i = 1; i < src.components_.size(); ++i) {
    const Component* c = src.components_[i].get();
    std::unique_ptr<Component> copy = c->CloneComponent();
    copy->object_ = &dst;
    map.Add(dynamic_cast<const void*>(c), CloneTarget{dynamic_cast<void*>(copy.get()), copy.get()});
    // With multiple inheritance the Component base may lie at another address than the complete
    // object. Entering both lets a pointer of either form find the clone.
    if (dynamic_cast<const void*>(c) != static_cast<const void*>(c))
      map.Add(static_cast<const void*>(c), CloneTarget{static_cast<void*>(copy.get()), copy.get()});
    dst.components_.push_back(std::move(copy));
  }
  made.push_back(&dst);
  for (const SceneObject* ch : src.children_) CloneTree(*ch, &dst, map, made);
  return dst;
}

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
  // The kept map and list lend their room to this clone and get it back
  // before any hook runs (a hook may clone again).
  CloneMap map;
  std::vector<SceneObject*> made;
  std::swap(map, cloneMap_);
  std::swap(made, cloneMade_);
  SceneObject& root = CloneTree(original, parent, map, made);
  map.Seal();
  ReferenceVisitor visitor(map);
  for (SceneObject* o : made)
    for (auto& c : o->components_) c->VisitReferences(visitor);
  // Register behaviours in hierarchy order, then settle the active state, which
  // runs creation and enable hooks of the active part of the clone.
  for (SceneObject* o : made)
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) RegisterBehaviour(*b);
  map.Clear();
  made.clear();
  std::swap(map, cloneMap_);
  std::swap(made, cloneMade_);
  const bool parentActive = parent ? parent->activeInHierarchy_ : true;
  root.activeInHierarchy_ = false;
  // The root counts as inactive up to here, so an active one registers as a change and its hooks
  // run, parents first. If it stays inactive no hook runs, and its behaviours wait in
  // pendingCreate_.
  root.RefreshActiveInHierarchy(parentActive);
  return root;
}

// The index must be set before ListHooks reads it, and behaviours_ and mayRun_ must grow together.
// OnCreate is not called here: the behaviour waits for RunPendingCreation or for its object's
// activation.
void Scene::RegisterBehaviour(Behaviour& b) {
  b.index_ = static_cast<uint32_t>(behaviours_.size());
  behaviours_.push_back(&b);
  mayRun_.push_back(b.hooks_);
  ListHooks(b);
  pendingCreate_.push_back(&b);
  pendingCreateDirty_ = true;
}

void Scene::MarkMayRun(const Behaviour& b) {
  // A template's behaviour is never registered, so its index means nothing; comparing the pointer
  // keeps it from changing another behaviour's byte.
  if (b.index_ < behaviours_.size() && behaviours_[b.index_] == &b) mayRun_[b.index_] = b.hooks_;
}

void Scene::CreateBehaviour(Behaviour& b) {
  if (b.created_ || b.destroyed_) return;
  // Set before the hook, so that a nested activation cannot create it twice. An OnCreate that
  // throws a std::exception is logged and still counts as done.
  b.created_ = true;
  try {
    b.OnCreate();
  } catch (const std::exception& e) {
    LogError("{}", e.what());
  }
  // The state is read after OnCreate: a behaviour that switched itself off there gets no OnEnable.
  UpdateEnableState(b);
}

void Scene::UpdateEnableState(Behaviour& b) {
  MarkMayRun(b);
  if (!b.created_ || b.destroyed_) return;
  const bool want = b.IsActiveAndEnabled();
  if (want == b.enabledHookState_) return;
  // Recorded before the hook, so an OnEnable that disables its own behaviour gets OnDisable from
  // the nested call. The outer call then still queues the start, and RunStarts passes over it
  // while it is disabled.
  b.enabledHookState_ = want;
  if (want) {
    b.OnEnable();
    if (!b.started_ && !b.queuedForStart_) {
      b.queuedForStart_ = true;
      pendingStart_.push_back(&b);
    }
  } else {
    b.OnDisable();
  }
}

void Scene::OnHierarchyActiveChanged(SceneObject& obj) {
  const bool active = obj.activeInHierarchy_;
  // By index, because a hook may add a component to this object and move the storage. One added
  // during activation is reached by this same loop and created at once.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    auto* b = ComponentCast<Behaviour>(obj.components_[i].get());
    if (!b) continue;
    if (active && !b->created_) {
      CreateBehaviour(*b);
    } else {
      UpdateEnableState(*b);
    }
    // Comes after OnDisable, so routines started in that hook end as well.
    if (!active && b->routineCount_) StopAllRoutines(*b);
  }
}

void Scene::RunPendingCreation() {
  if (!pendingCreateDirty_) return;
  // Cleared before the walk: a behaviour registered by a creation hook sets it again, and the next
  // call looks once more.
  pendingCreateDirty_ = false;
  // Creation hooks may create more objects; walk by index.
  for (size_t i = 0; i < pendingCreate_.size(); ++i) {
    Behaviour* b = pendingCreate_[i];
    if (!b->created_ && !b->destroyed_ && b->Object().ActiveInHierarchy()) CreateBehaviour(*b);
  }
  pendingCreate_.erase(std::remove_if(pendingCreate_.begin(), pendingCreate_.end(),
                                      [](Behaviour* b) { return b->created_ || b->destroyed_; }),
                       pendingCreate_.end());
}

void Scene::RunStarts() {
  // Starts may enable more behaviours, which are appended: walk by index.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    if (b->started_ || b->destroyed_ || !b->IsActiveAndEnabled()) continue;
    b->started_ = true;
    // RunHooks zeroes the byte of a behaviour it meets before its start. Without this refill, its
    // per-frame hooks would stay silent until its state next changed.
    MarkMayRun(*b);
    try {
      b->OnStart();
    } catch (const std::exception& e) {
      LogError("{}", e.what());
    }
  }
  // What is left did not get ready; its next enable queues it again.
  for (Behaviour* b : pendingStart_) b->queuedForStart_ = false;
  pendingStart_.clear();
}

template <size_t List, uint8_t Bit, void (Behaviour::*Hook)()>
void Scene::RunHooks() {
  // Behaviours registered by a hook are not called in this pass.
  const std::vector<uint32_t>& indices = hookLists_[List];
  const size_t n = indices.size();
  // Judged once, so a pause that begins in a frame hook takes effect next frame.
  const bool paused = List == 1 && GamePaused();
  for (size_t k = 0; k < n; ++k) {
    const uint32_t i = indices[k];
    // The byte is tested before the behaviour is touched. It may be set for one that is not ready;
    // the full check below then zeroes it, which silences all its per-frame hooks until MarkMayRun
    // or FlushDestroyed fills it again.
    if (!(mayRun_[i] & Bit)) continue;
    Behaviour* b = behaviours_[i];
    if (b->started_ && !b->destroyed_ && b->IsActiveAndEnabled()) {
      // Skipped with its byte kept, since the end of a pause refills nothing.
      if (paused && !b->RunsWhileGamePaused()) continue;
      (b->*Hook)();
    } else {
      mayRun_[i] = 0;
    }
  }
}

// Both callers go through the behaviours by rising index, which keeps each list in creation order.
void Scene::ListHooks(const Behaviour& b) {
  // Created, enabled and started like any other, but never ticked: what it
  // keeps up to date is only ever drawn or heard.
  if ((b.hooks_ & detail::kPresentationOnly) && !presents_) return;
  if (b.hooks_ & kPhysicsStepHook) hookLists_[0].push_back(b.index_);
  if (b.hooks_ & kFrameHook) hookLists_[1].push_back(b.index_);
  if ((b.hooks_ & kGuiHook) && presents_) hookLists_[2].push_back(b.index_);
}

bool Scene::GamePaused() const { return gamePaused_ || !runtime_.GetApplication().HasFocus(); }

void Scene::AtTickEnd(const Delegate<>& action) {
  if (!inTick_) {
    action();
    return;
  }
  atTickEnd_.push_back(action);
}

float Scene::StepFraction() const {
  const double step = runtime_.GetTime().fixedDeltaTime;
  // Written this way round so that NaN is caught along with zero and negative steps. Otherwise
  // 0.005 s accumulated toward a 0.02 s step gives 0.25.
  if (!(step > 0.0)) return 1.0f;
  return static_cast<float>(std::clamp(physicsAccumulator_ / step, 0.0, 1.0));
}

void Scene::NoteStepPoses(bool after) {
  for (SceneObject* obj : liveObjects_) {
    Transform& t = obj->GetTransform();
    if (!t.drawnBetweenSteps || !obj->ActiveInHierarchy()) continue;
    if (after) {
      // Noted only where the step began for it too (not one that woke during the step).
      if (t.stepNoted_ != physicsSteps_) continue;
      t.stepToPosition_ = t.localPosition_;
      t.stepToRotation_ = t.localRotation_;
    } else {
      t.stepFromPosition_ = t.localPosition_;
      t.stepFromRotation_ = t.localRotation_;
      // Both ends start from the same pose, so a body switched off during the step, which the
      // second pass skips, is left without motion.
      t.stepToPosition_ = t.localPosition_;
      t.stepToRotation_ = t.localRotation_;
      t.stepNoted_ = physicsSteps_;
    }
  }
}

void Scene::Tick(float frameSeconds) {
  inTick_ = true;
  Time& time = runtime_.GetTime();
  // A frame time that is not a number counts as no time, so the clock stays finite.
  const float dt = std::isnan(frameSeconds) ? 0.0f : std::clamp(frameSeconds, 0.0f, time.maximumDeltaTime);
  time.frameCount += 1;
  time.time += dt;
  if (!GamePaused()) time.gameTime += dt;
  time.deltaTime = dt;
  runtime_.GetInput().BeginFrame();

  // 1. creation and start hooks
  RunPendingCreation();
  if (!pendingStart_.empty()) RunStarts();

  // 2. fixed physics steps
  if (!GamePaused()) physicsAccumulator_ += dt;
  const double step = time.fixedDeltaTime;
  // With a step of 0.02, an accumulated 0.05 runs two steps and keeps 0.01. The epsilon lets a sum
  // that rounding left just short still count as a full step. A pause begun by a hook stops the
  // remaining steps and leaves their time accumulated.
  while (!GamePaused() && physicsAccumulator_ + kTimeEpsilon >= step) {
    physicsAccumulator_ -= step;
    // Physics-step hooks read the step length as deltaTime; the frame's own value comes back after
    // the loop.
    time.deltaTime = time.fixedDeltaTime;
    time.inPhysicsStep = true;
    ++physicsSteps_;
    if (presents_) NoteStepPoses(false);
    RunHooks<0, kPhysicsStepHook, &Behaviour::OnPhysicsStep>();
    runtime_.GetPhysics().Step(time.fixedDeltaTime);
    if (presents_) NoteStepPoses(true);
    time.inPhysicsStep = false;
  }
  // The epsilon can take the sum slightly below zero: 0.0199995 passes for a step of 0.02 and
  // leaves -0.0000005.
  if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
  time.deltaTime = dt;

  // 3. frame hooks
  RunPendingCreation();
  if (!pendingStart_.empty()) RunStarts();
  { RunHooks<1, kFrameHook, &Behaviour::OnFrame>(); }

  // 4. timed routines whose wait has ended
  {
    // Routines started during this pass lie beyond n and have already had their first pass.
    // Entries are removed only after the loop, so an index keeps naming the same routine.
    const size_t n = routines_.size();
    const bool paused = GamePaused();
    for (size_t i = 0; i < n; ++i) {
      RoutineEntry& e = routines_[i];
      if (e.dead || !e.handle) continue;
      const auto& p = e.handle.promise();
      if (p.suspendFrame >= time.frameCount) continue;  // never in the frame that began the wait
      if (paused && !p.loopClock) continue;
      // Waits of ordinary routines are measured in gameTime, which stands still in a pause, so the
      // rest of the wait is kept.
      if (p.waitingSeconds && (p.loopClock ? time.time : time.gameTime) + kTimeEpsilon < p.resumeAt) continue;
      ResumeRoutine(routines_[i]);
    }
    if (routinesDirty_) CompactRoutines();
  }

  // 5. GUI-draw hooks, saving, removal of destroyed objects
  { RunHooks<2, kGuiHook, &Behaviour::OnGui>(); }
  runtime_.GetPreferences().SaveIfDirty();
  if (!destroyQueue_.empty()) FlushDestroyed();
  // Lowered before the actions run, so an AtTickEnd called from one of them acts at once and does
  // not join a list.
  inTick_ = false;
  if (!atTickEnd_.empty()) {
    runningAtTickEnd_.swap(atTickEnd_);
    for (const Delegate<>& action : runningAtTickEnd_) action();
    runningAtTickEnd_.clear();
  }
}

// Takes the coroutine frame over from `routine`; the scene destroys it from here on. An empty
// routine gives 0, an id that is never handed out.
RoutineId Scene::StartRoutine(Behaviour& owner, Routine routine) {
  auto handle = routine.Release();
  if (!handle) return 0;
  RoutineEntry e;
  e.id = nextRoutineId_++;
  e.owner = &owner;
  e.handle = handle;
  // Chosen once, at the start: Tick reads it to pick the clock and to decide whether a pause holds
  // the routine back.
  handle.promise().loopClock = owner.RunsWhileGamePaused();
  routines_.push_back(e);
  owner.routineCount_ += 1;
  const RoutineId id = e.id;
  // The first pass runs at once.
  ResumeRoutine(routines_.back());
  // The routine may have finished in its first pass; stopping it by this id then does nothing.
  return id;
}

void Scene::ResumeRoutine(RoutineEntry& entry) {
  // The routine may start others (the vector may grow): find it again by id.
  const RoutineId id = entry.id;
  auto handle = entry.handle;
  entry.running = true;
  handle.resume();
  for (auto& e : routines_) {
    if (e.id != id) continue;
    e.running = false;
    // A routine that was stopped while running is suspended by now, so its frame can be destroyed.
    if (handle.done() || e.dead) DestroyEntry(e);
    break;
  }
}

void Scene::DestroyEntry(RoutineEntry& e) {
  if (e.handle) {
    e.handle.destroy();
    e.handle = {};
  }
  // A dead entry was already counted off when it was stopped from inside itself.
  if (!e.dead && e.owner) e.owner->routineCount_ -= 1;
  e.dead = true;
  routinesDirty_ = true;
}

void Scene::StopRoutine(RoutineId id) {
  for (auto& e : routines_) {
    if (e.id != id || e.dead) continue;
    if (e.running) {
      // Stopped from inside itself: end it when it next suspends.
      e.owner->routineCount_ -= 1;
      e.dead = true;
      routinesDirty_ = true;
    } else {
      DestroyEntry(e);
    }
    return;
  }
}

void Scene::StopAllRoutines(Behaviour& owner) {
  for (auto& e : routines_) {
    if (e.owner != &owner || e.dead) continue;
    // Destroying a coroutine that is not suspended is undefined, so a running one is only marked
    // and ResumeRoutine ends it.
    if (e.running) {
      owner.routineCount_ -= 1;
      e.dead = true;
      routinesDirty_ = true;
    } else {
      DestroyEntry(e);
    }
  }
}

size_t Scene::ActiveRoutineCount() const {
  size_t n = 0;
  for (auto& e : routines_)
    if (!e.dead) ++n;
  return n;
}

// A dead entry that is still running must stay, because ResumeRoutine looks it up by id to free
// its frame.
void Scene::CompactRoutines() {
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RoutineEntry& e) { return e.dead && !e.running && !e.handle; }),
                  routines_.end());
  routinesDirty_ = false;
}

void Scene::Destroy(SceneObject& obj) {
  if (obj.destroyed_) return;
  // An object may be queued twice, or along with its parent; FlushDestroyed takes each once.
  destroyQueue_.push_back(&obj);
}

void Scene::FlushDestroyed() {
  std::vector<SceneObject*> queue;
  // Objects that the hooks below destroy join the emptied queue and wait for the next flush.
  queue.swap(destroyQueue_);
  // Collect each tree, then run disable and destroy hooks before freeing.
  std::vector<SceneObject*> doomed;
  std::vector<SceneObject*> stack(queue.begin(), queue.end());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (o->destroyed_) continue;
    o->destroyed_ = true;
    doomed.push_back(o);
    for (auto* ch : o->children_) stack.push_back(ch);
  }
  for (SceneObject* o : doomed) {
    if (o->activeInHierarchy_) {
      o->activeInHierarchy_ = false;
      OnHierarchyActiveChanged(*o);
    }
    for (auto& c : o->components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        if (b->routineCount_) StopAllRoutines(*b);
        // A behaviour that was never created gets no OnDestroy and is merely marked.
        if (b->created_ && !b->destroyed_) {
          b->destroyed_ = true;
          b->OnDestroy();
        }
        b->destroyed_ = true;
      }
    }
  }
  if (routinesDirty_) CompactRoutines();
  // Reads through the behaviour's object, so the lists must be thinned before owned_ frees the
  // doomed objects.
  auto isDoomed = [](auto* p) { return p->ObjectPtr() && p->Object().destroyed_; };
  behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), isDoomed), behaviours_.end());
  // Removing index 1 of three turns index 2 into 1, so the hook lists, which store indices, are
  // rebuilt from scratch.
  for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->index_ = static_cast<uint32_t>(i);
  mayRun_.resize(behaviours_.size());
  for (auto& list : hookLists_) list.clear();
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    mayRun_[i] = behaviours_[i]->hooks_;
    ListHooks(*behaviours_[i]);
  }
  pendingCreate_.erase(std::remove_if(pendingCreate_.begin(), pendingCreate_.end(), isDoomed),
                       pendingCreate_.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), isDoomed),
                      pendingStart_.end());
  liveObjects_.erase(
      std::remove_if(liveObjects_.begin(), liveObjects_.end(), [](SceneObject* o) { return o->destroyed_; }),
      liveObjects_.end());
  for (SceneObject* o : doomed) {
    // Only the top of a doomed tree needs unlinking; below it the parent goes too.
    if (o->parent_ && !o->parent_->destroyed_) {
      auto& sib = o->parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    }
  }
  owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [](auto& u) { return u->destroyed_; }),
               owned_.end());
}

// Searches in creation order and includes inactive objects; templates are not in this list. An
// object queued by Destroy is still found until the flush.
SceneObject* Scene::Find(const std::string& name) const {
  for (SceneObject* o : liveObjects_)
    if (o->name_ == name && !o->destroyed_) return o;
  return nullptr;
}

}  // namespace engine
