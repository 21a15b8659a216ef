#include "sdk/overlay.h"

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace sdk::overlay {

engine::SceneObject& CreateCanvas(engine::Scene& scene, const std::string& name) {
  const engine::Canvas* game = nullptr;
  int highest = kSortingOrder;
  for (engine::SceneObject* o : scene.Objects()) {
    if (const auto* c = o->GetComponent<engine::Canvas>()) {
      if (!game) game = c;
      if (c->sortingOrder >= highest) highest = c->sortingOrder + 1;
    }
  }
  engine::SceneObject& root = scene.CreateObject(name);
  auto& canvas = root.AddComponent<engine::Canvas>();
  if (game) {
    canvas.referenceResolution = game->referenceResolution;
    canvas.matchWidthOrHeight = game->matchWidthOrHeight;
  }
  canvas.sortingOrder = highest;
  return root;
}

void BringToFront(engine::SceneObject& root) {
  auto* mine = root.GetComponent<engine::Canvas>();
  if (!mine) return;
  int highest = kSortingOrder;
  for (engine::SceneObject* o : root.GetScene().Objects())
    if (const auto* c = o->GetComponent<engine::Canvas>(); c && c != mine && c->sortingOrder >= highest)
      highest = c->sortingOrder + 1;
  mine->sortingOrder = highest;
}

engine::SceneObject& AddBox(engine::SceneObject& parent, const std::string& name, engine::Vec2 anchor,
                            engine::Vec2 position, engine::Vec2 size, engine::Vec4 color) {
  engine::SceneObject& box = parent.GetScene().CreateObject(name, &parent);
  box.AddComponent<engine::RectTransform>().Place(anchor, position, size);
  auto& image = box.AddComponent<engine::Image>();
  image.color = color;
  image.raycastTarget = false;
  return box;
}

engine::SceneObject& AddCover(engine::SceneObject& parent, const std::string& name, engine::Vec4 color) {
  engine::SceneObject& cover = parent.GetScene().CreateObject(name, &parent);
  cover.AddComponent<engine::RectTransform>().Stretch();
  auto& image = cover.AddComponent<engine::Image>();
  image.color = color;
  image.raycastTarget = true;
  return cover;
}

engine::Text& AddLabel(engine::SceneObject& parent, const std::string& name, const std::string& text, float fontSize,
                       engine::TextAlignment alignment) {
  engine::SceneObject& o = parent.GetScene().CreateObject(name, &parent);
  o.AddComponent<engine::RectTransform>().Stretch();
  auto& label = o.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.alignment = alignment;
  return label;
}

engine::Button& AddButton(engine::SceneObject& parent, const std::string& name, const std::string& label,
                          engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size) {
  engine::SceneObject& o = AddBox(parent, name, anchor, position, size, engine::Vec4(0.2f, 0.2f, 0.25f, 0.95f));
  o.GetComponent<engine::Image>()->raycastTarget = true;
  AddLabel(o, name + "Label", label, 40.0f);
  return o.AddComponent<engine::Button>();
}

}  // namespace sdk::overlay
