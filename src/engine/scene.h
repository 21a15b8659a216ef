// SPDX-License-Identifier: MIT
#pragma once
/// The one scene: owns every scene object, runs the frame loop and the timed
/// routines.
///
/// One Tick(frameSeconds), in this order:
///  1. creation hooks of behaviours not yet created (on active objects), then
///     start hooks of behaviours that are active, enabled and not started;
///  2. the fixed physics steps the frame time has accumulated: each step runs
///     every physics-step hook, then the physics world moves colliders, finds
///     overlaps and delivers trigger-enter and trigger-exit hooks;
///  3. frame hooks (behaviours that became ready during the physics steps are
///     started first);
///  4. timed routines whose wait has ended;
///  5. GUI-draw hooks; then the preferences store saves itself if it changed;
///     then objects destroyed during the frame are removed.

#include <memory>
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/delegate.h"
#include "engine/reference_visitor.h"
#include "engine/routine.h"
#include "engine/scene_object.h"

namespace engine {

class Behaviour;
class Runtime;
class PhysicsWorld;

class Scene {
 public:
  explicit Scene(Runtime& runtime);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  /// A live object; a child of `parent` when given.
  SceneObject& CreateObject(const std::string& name, SceneObject* parent = nullptr);
  /// A template (prefab): never runs hooks, never collides, only cloned.
  SceneObject& CreateTemplate(const std::string& name, SceneObject* parent = nullptr);

  /// Clones `original` with its components and children as a live object.
  /// References inside the original are remapped to the clone's own parts,
  /// references outside stay. The clone's creation and enable hooks run now if
  /// it is active.
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);

  /// Destroys the object and its children at the end of the frame.
  void Destroy(SceneObject& obj);

  /// Runs creation hooks of behaviours that are waiting for them (a freshly
  /// built scene calls this once, or lets the first Tick do it).
  void RunPendingCreation();

  void Tick(float frameSeconds);
  /// True while Tick runs.
  bool InTick() const { return inTick_; }
  /// Runs `action` once, at the very end of the current tick (after the
  /// destroyed objects are removed); outside a tick, at once. Something that
  /// must begin between two ticks (a game's start) asks for it so.
  void AtTickEnd(const Delegate<>& action);

  /// While the game is paused, game time stands still: no physics step, and
  /// only the behaviours that run while paused (the interface) get their
  /// frame hooks and routines; game-loop time goes on. Routines of the
  /// others resume after the pause as if it had not happened.
  /// The game also stands still while the application has no input focus.
  void SetGamePaused(bool paused) { gamePaused_ = paused; }
  /// The physics steps begin their count anew: the next one falls a whole
  /// step of game time from now (a game's start, so that its steps fall on
  /// the same frames whatever ran before).
  void ResetPhysicsPhase() { physicsAccumulator_ = 0.0; }
  /// Physics steps run so far, and how far the game time has gone from the
  /// last one toward the next (0 … 1): what a drawing between steps needs.
  uint64_t PhysicsStepCount() const { return physicsSteps_; }
  float StepFraction() const;
  bool GamePaused() const;

  /// Live root objects and all live objects, in creation order.
  SceneObject* Find(const std::string& name) const;
  const std::vector<SceneObject*>& Objects() const { return liveObjects_; }
  size_t ObjectCount() const { return liveObjects_.size(); }
  /// Every object, live ones and templates, in creation order.
  const std::vector<std::unique_ptr<SceneObject>>& AllObjects() const { return owned_; }
  const std::vector<Behaviour*>& Behaviours() const { return behaviours_; }

  enum class FrameHook : uint8_t { PhysicsStep, Frame, Gui };
  /// How many behaviours the loop of a per-frame hook walks: those whose
  /// class overrides the hook (a destroyed one until the end of its frame);
  /// the others are never called for it. A scene whose runtime presents no
  /// media (headless) walks no presentation-only behaviour
  /// (detail/behaviour_hooks.h) and no GUI hook at all: nothing is drawn.
  size_t HookedCount(FrameHook hook) const { return hookLists_[static_cast<size_t>(hook)].size(); }

  Runtime& GetRuntime() const { return runtime_; }

  // Routine scheduling, used by Behaviour.
  RoutineId StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines(Behaviour& owner);
  size_t ActiveRoutineCount() const;

 private:
  friend class SceneObject;
  friend class Behaviour;

  struct RoutineEntry {
    RoutineId id = 0;
    Behaviour* owner = nullptr;
    CoroutineHandle<Routine::promise_type> handle;
    bool running = false;  // inside resume right now
    bool dead = false;
  };

  SceneObject& NewObject(const std::string& name, SceneObject* parent, bool live);
  SceneObject& CloneTree(const SceneObject& src, SceneObject* parent, CloneMap& map,
                         std::vector<SceneObject*>& made);
  void RegisterBehaviour(Behaviour& b);
  void MarkMayRun(const Behaviour& b);
  void ListHooks(const Behaviour& b);
  /// The hook is a template argument, so each loop calls it directly.
  template <size_t List, uint8_t Bit, void (Behaviour::*Hook)()>
  void RunHooks();
  void CreateBehaviour(Behaviour& b);
  void UpdateEnableState(Behaviour& b);
  void OnHierarchyActiveChanged(SceneObject& obj);
  void RunStarts();
  void ResumeRoutine(RoutineEntry& e);
  void DestroyEntry(RoutineEntry& e);
  void CompactRoutines();
  void FlushDestroyed();

  Runtime& runtime_;
  std::vector<std::unique_ptr<SceneObject>> owned_;
  std::vector<SceneObject*> liveObjects_;
  std::vector<Behaviour*> behaviours_;
  /// One byte per entry of behaviours_: the per-frame hooks (physics step,
  /// frame, GUI) the behaviour overrides, or 0 once it is known not to run
  /// (not started, inactive, disabled or destroyed). The hook loops skip the
  /// rest without touching them: most behaviours override none of the three,
  /// or sit on pooled objects out of play. Set again on every change that
  /// could make the behaviour run.
  std::vector<uint8_t> mayRun_;
  /// Indices into behaviours_ of those that override the physics-step, frame
  /// and GUI hook, in creation order: each hook loop walks its own list only.
  std::vector<uint32_t> hookLists_[3];
  std::vector<Behaviour*> pendingCreate_;
  /// Something joined pendingCreate_ since it was last walked. Entries that
  /// stay there wait for their object to become active, which creates them
  /// directly, so an unchanged list needs no walk.
  bool pendingCreateDirty_ = false;
  std::vector<Behaviour*> pendingStart_;
  std::vector<SceneObject*> destroyQueue_;
  std::vector<RoutineEntry> routines_;
  /// Kept between clones, so that cloning a template as large as one cloned
  /// before needs no room of its own for them.
  CloneMap cloneMap_;
  std::vector<SceneObject*> cloneMade_;
  RoutineId nextRoutineId_ = 1;
  uint64_t nextObjectId_ = 1;
  double physicsAccumulator_ = 0.0;
  uint64_t physicsSteps_ = 0;
  /// Notes the pose of every body drawn between steps, before (`after`
  /// false) and after a physics step; only in a scene that is drawn.
  void NoteStepPoses(bool after);
  bool inTick_ = false;
  std::vector<Delegate<>> atTickEnd_;
  std::vector<Delegate<>> runningAtTickEnd_;
  bool routinesDirty_ = false;
  bool gamePaused_ = false;
  /// The runtime shows and plays what the scene holds (Runtime::Options::presentsMedia).
  const bool presents_;
};

}  // namespace engine
