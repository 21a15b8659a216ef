// SPDX-License-Identifier: MIT
#include "sdk/overlay.h"

#include <algorithm>
#include <memory>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/strings.h"

namespace sdk::overlay {

// Builds overlay screens out of scene objects: a canvas above the others, then covers, boxes,
// labels and buttons beneath it. The larger helpers are made from the smaller ones: AddPopupWindow
// uses AddCover, AddBox and AddLabel, and AddButton uses AddBox and AddLabel. CreateCanvas comes
// first and takes its scaling from the first canvas found in the scene, so overlays are sized like
// it. BringToFront lifts such a canvas again once others have been placed over it.
engine::SceneObject& CreateCanvas(engine::Scene& scene, const std::string& name) {
  const engine::Canvas* game = nullptr;
  int highest = kSortingOrder;
  for (engine::SceneObject* o : scene.Objects()) {
    if (const auto* c = o->GetComponent<engine::Canvas>()) {
      if (!game) game = c;
      // Compared with >= so that a canvas on the very same order is topped too: others at the
      // floor and at floor + 3 give floor + 4.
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

// Its own canvas is left out of the search, so repeated calls do not push the order ever higher.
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
  // Off, so that boxes used for layout do not take presses; AddButton and AddPopupWindow turn it
  // on for theirs.
  image.raycastTarget = false;
  return box;
}

engine::SceneObject& AddCover(engine::SceneObject& parent, const std::string& name, engine::Vec4 color) {
  engine::SceneObject& cover = parent.GetScene().CreateObject(name, &parent);
  cover.AddComponent<engine::RectTransform>().Stretch();
  auto& image = cover.AddComponent<engine::Image>();
  image.color = color;
  // On, so that presses outside the window stop here and do not reach what lies beneath.
  image.raycastTarget = true;
  return cover;
}

engine::Text& AddLabel(engine::SceneObject& parent, const std::string& name, const std::string& text,
                       float fontSize, engine::TextAlignment alignment) {
  engine::SceneObject& o = parent.GetScene().CreateObject(name, &parent);
  o.AddComponent<engine::RectTransform>().Stretch();
  auto& label = o.AddComponent<engine::Text>();
  // A text known to the string table is set as a key, anything else as it stands. The label fills
  // its parent, so callers size it through the box around it.
  if (engine::Runtime::Get().GetStrings().Has(text))
    engine::SetTextKey(label, text);
  else
    label.text = text;
  label.fontSize = fontSize;
  label.alignment = alignment;
  return label;
}

engine::Button& AddButton(engine::SceneObject& parent, const std::string& name, const std::string& label,
                          engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size, engine::Vec4 face,
                          engine::Vec4 ink) {
  engine::SceneObject& o = AddBox(parent, name, anchor, position, size, face);
  auto* image = o.GetComponent<engine::Image>();
  image->raycastTarget = true;
  image->sprite = Shape("button");
  // The font follows the button's height up to a limit: 100 high gives 40, while 140 would give 56
  // and is held at 52.
  AddLabel(o, name + "Label", label, std::min(52.0f, size.y * 0.4f)).color = ink;
  return o.AddComponent<engine::Button>();
}

engine::SpritePtr Shape(const std::string& name) {
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = name;
  sprite->procedural = name;
  return sprite;
}

// Returns the window, not the cover; callers that show or hide the popup need its parent. The
// names built from `name` are how callers find the window and title label later.
engine::SceneObject& AddPopupWindow(engine::SceneObject& parent, const std::string& name,
                                    const std::string& title, engine::Vec2 size) {
  engine::SceneObject& cover = AddCover(parent, name, kBackdrop);
  cover.GetComponent<engine::Image>()->sprite = Shape("backdrop");
  engine::SceneObject& window =
      AddBox(cover, name + "Window", engine::Vec2(0.5f), engine::Vec2(0.0f), size, kPanel);
  window.GetComponent<engine::Image>()->sprite = Shape("panel");
  window.GetComponent<engine::Image>()->raycastTarget = true;
  engine::SceneObject& head =
      AddBox(window, name + "Title", engine::Vec2(0.5f, 1.0f), engine::Vec2(0.0f, -40.0f),
             engine::Vec2(size.x - 300.0f, 120.0f), engine::Vec4(0.0f));
  AddLabel(head, name + "TitleLabel", title, 76.0f).color = kInk;
  return window;
}

}  // namespace sdk::overlay
