#pragma once
/// A component with lifecycle hooks that the scene calls at fixed points of the
/// frame (see Scene::Tick for the order), and the owner of timed routines.

#include <cstdint>

#include "engine/component.h"
#include "engine/routine.h"

namespace engine {

class Collider;

class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}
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
  /// Once, when the object is first active in a live scene (for a built scene,
  /// all creation hooks run before any start hook).
  virtual void OnCreate() {}
  /// Once, before the first frame in which the behaviour is active and enabled.
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnGui() {}

 private:
  friend class Scene;
  friend class SceneObject;
  friend class PhysicsWorld;

  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledHookState_ = false;  // last hook delivered: enable (true) or disable
  bool queuedForStart_ = false;
  bool destroyed_ = false;
  uint32_t routineCount_ = 0;
  uint32_t index_ = 0;  // position in the scene's behaviour list
  uint8_t hooks_ = 0;   // which per-frame hooks it overrides (set by the scene)
};

}  // namespace engine
