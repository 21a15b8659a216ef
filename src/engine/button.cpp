// SPDX-License-Identifier: MIT
#include "engine/button.h"

#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace engine {

// Finds buttons by their object's name and clicks them. ClickButton picks one and checks that it
// is visible, then leaves the enabled and interactable checks to Click, which does not test
// visibility itself. Click pushes the press cue before it runs the listeners.
bool Button::Click() {
  if (!interactable || !Enabled()) return false;
  if (ObjectPtr()) Object().GetScene().GetRuntime().GetInterfaceCues().Push(InterfaceCue::Press, ObjectPtr());
  onClick.Invoke();
  return true;
}

bool IsVisible(const SceneObject& object) {
  return object.IsLive() && !object.IsDestroyed() && object.ActiveInHierarchy();
}

Button* FindButton(const Scene& scene, std::string_view name) {
  for (SceneObject* o : scene.Objects()) {
    if (o->IsDestroyed() || o->Name() != name) continue;
    // An object of that name without a button does not end the search.
    if (auto* b = o->GetComponent<Button>()) return b;
  }
  return nullptr;
}

ClickResult ClickButton(const Scene& scene, std::string_view name) {
  // Several objects may share the name (a hidden copy and a shown one): a
  // visible one wins.
  Button* found = nullptr;
  for (SceneObject* o : scene.Objects()) {
    if (o->IsDestroyed() || o->Name() != name) continue;
    auto* b = o->GetComponent<Button>();
    if (!b) continue;
    if (IsVisible(*o)) {
      found = b;
      break;
    }
    // The first hidden match is kept, so the result is NotVisible rather than NoSuchButton.
    if (!found) found = b;
  }
  if (!found) return ClickResult::NoSuchButton;
  if (!IsVisible(found->Object())) return ClickResult::NotVisible;
  return found->Click() ? ClickResult::Clicked : ClickResult::NotInteractable;
}

}  // namespace engine
