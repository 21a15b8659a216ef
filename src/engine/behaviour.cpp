// SPDX-License-Identifier: MIT
#include "engine/behaviour.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already changed here, so the hooks the scene runs inside this call read the new
  // state. On an object that is not live only the flag changes.
  if (ObjectPtr() && Object().IsLive()) Object().GetScene().UpdateEnableState(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return enabled_ && ObjectPtr() && Object().ActiveInHierarchy(); }

RoutineId Behaviour::StartRoutine(Routine routine) {
  if (!ObjectPtr() || !Object().ActiveInHierarchy()) {
    LogError("Routine couldn't be started because the object '{}' is inactive!",
             ObjectPtr() ? Object().Name() : std::string("?"));
    return 0;
  }
  return Object().GetScene().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineId id) {
  // An id of 0, as a refused start returns, is ignored, so callers can pass on any result
  // unchecked.
  if (ObjectPtr() && id) Object().GetScene().StopRoutine(id);
}

void Behaviour::StopAllRoutines() {
  if (ObjectPtr() && routineCount_) Object().GetScene().StopAllRoutines(*this);
}

}  // namespace engine
