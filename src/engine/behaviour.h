// SPDX-License-Identifier: MIT
#pragma once
/// A component with lifecycle hooks that the scene calls at fixed points of the
/// frame (see Scene::Tick for the order), and the owner of timed routines.
///
/// What every hook may do:
///  - Destroy (Scene::Destroy) any object, its own included. Nothing goes at
///    once: the object and its children keep their hooks to the end of the
///    frame, then hear disable and destroy and are freed. A destroy asked for
///    while the scene is removing objects (in a disable or destroy hook) takes
///    effect at the end of the next frame.
///  - Enable or disable behaviours and (de)activate objects (SetEnabled,
///    SetActive): the enable and disable hooks of what changes run at once,
///    inside the call. A behaviour that gets ready for the first time starts
///    before the frame hooks of this frame when it got ready before them (in
///    a creation, start, physics-step or trigger hook), else at the start of
///    the next frame. A hook loop under way calls a behaviour switched off
///    further down its list no more, and one switched back on if it has
///    started; behaviours added by a hook join the loops from the next pass.
///  - Start routines (StartRoutine) while its object is active: the first
///    pass runs at once, inside the call. On an inactive object (so in a
///    disable hook that deactivation called, or the destroy hook of an
///    object destroyed in play) the routine is refused and an error logged.
///  - Add components (created at the next creation pass, see OnCreate) and
///    clone templates (Scene::Instantiate): an active clone hears its
///    creation and enable hooks inside the call.
/// An exception out of a creation, start or trigger hook is logged and the
/// game goes on; the behaviour counts as created or started all the same.
/// The scene catches none out of the other hooks.

#include <cstdint>

#include "engine/component.h"
#include "engine/detail/behaviour_hooks.h"
#include "engine/routine.h"

namespace engine {

class Collider;

class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_), hooks_(other.hooks_) {}
  ~Behaviour() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }

  /// Starts a timed routine owned by this behaviour; its first pass runs now.
  /// Returns an id for StopRoutine, or 0 when the object is inactive (the
  /// routine is then not started, and an error is logged).
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  /// Whether the hooks and routines of this behaviour go on while the game is
  /// paused (Scene::SetGamePaused): true for the interface, which must still
  /// answer the player; false for everything that makes game time pass.
  virtual bool RunsWhileGamePaused() const { return false; }

 protected:
  /// Once, when the object is first active in a live scene: for a behaviour
  /// added to an active object, at the scene's next creation pass (the start
  /// of a frame, before its frame hooks, or Scene::RunPendingCreation); at
  /// once when its object becomes active or an active clone is made.
  /// Disabled behaviours are created too. For a built scene, all creation
  /// hooks run before any start hook.
  virtual void OnCreate() {}
  /// Once, when the behaviour is first active and enabled, before any of its
  /// per-frame hooks (see the rules above for the frame it comes in). A
  /// behaviour that never gets ready never starts.
  virtual void OnStart() {}
  /// Once a frame, after the physics steps, for started behaviours that are
  /// active and enabled. While the game is paused only behaviours that run
  /// while paused hear it.
  virtual void OnFrame() {}
  /// At every fixed physics step (none, one or more a frame; none while the
  /// game is paused), before the colliders move; the time's deltaTime is the
  /// fixed step meanwhile. For started behaviours that are active and enabled.
  virtual void OnPhysicsStep() {}
  /// After a physics step has found every overlap that began or ended, one
  /// event at a time, to every created behaviour of both objects, enabled or
  /// not. An event whose pair no longer stands (a collider switched off, an
  /// object deactivated by an earlier hook) is dropped, also for the
  /// behaviours after the one that ended it.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  /// When the behaviour becomes active and enabled (right after its creation
  /// hook when it is both), and when it stops being so (before its destroy
  /// hook, if it was). Deactivating the object ends its routines after the
  /// disable hook; disabling the behaviour alone leaves them running.
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  /// Once, for a created behaviour: at the end of the frame its object was
  /// destroyed in (after its disable hook, with its routines already ended),
  /// or when the scene itself goes (with no disable hook).
  virtual void OnDestroy() {}
  /// Once a frame, after the routines, for started behaviours that are active
  /// and enabled, paused or not: the interface draws itself here.
  virtual void OnGui() {}
  /// The three per-frame hooks (physics step, frame, GUI) are called only for
  /// behaviours whose class overrides them, found where the class is added
  /// to an object (detail/behaviour_hooks.h).

 private:
  friend class Scene;
  friend class SceneObject;
  friend class PhysicsWorld;
  friend struct detail::HookProbe;

  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledHookState_ = false;  // last hook delivered: enable (true) or disable
  bool queuedForStart_ = false;
  bool destroyed_ = false;
  uint32_t routineCount_ = 0;
  uint32_t index_ = 0;                 // position in the scene's behaviour list
  uint8_t hooks_ = detail::kAllHooks;  // the per-frame hooks its class overrides (see AddComponent)
};

}  // namespace engine
