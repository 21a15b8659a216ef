// SPDX-License-Identifier: MIT
#include "engine/press_area.h"

#include "engine/scene.h"
#include "engine/scene_object.h"

namespace engine {

void PressArea::Press() {
  ++pressCount_;
  onPress.Invoke();
}

void PressArea::Release() {
  if (pressCount_ == 0) return;
  // The count drops before the handlers run, so on the last release they already see IsPressed()
  // as false.
  --pressCount_;
  onRelease.Invoke();
}

void PressArea::OnDisable() {
  while (pressCount_ > 0) Release();
}

PressArea* FindPressArea(const Scene& scene, const std::string& name) {
  for (SceneObject* o : scene.Objects()) {
    if (o->IsDestroyed() || o->Name() != name) continue;
    // A live namesake without a press area does not end the search.
    if (auto* a = o->GetComponent<PressArea>()) return a;
  }
  return nullptr;
}

}  // namespace engine
