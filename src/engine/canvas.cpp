// SPDX-License-Identifier: MIT
#include "engine/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/image.h"
#include "engine/input.h"
#include "engine/press_area.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/text.h"

namespace engine {

namespace {

Vec2 CurrentScreen() {
  if (!Runtime::Exists()) return {540.0f, 960.0f};
  return Runtime::Get().GetInput().ScreenSize();
}

void Collect(SceneObject& obj, std::vector<UiGraphic>& out) {
  if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
  if (auto* rt = obj.GetComponent<RectTransform>()) {
    const Rect rect = rt->ScreenRect();
    bool any = false;
    for (const auto& c : obj.Components()) {
      if (auto* img = dynamic_cast<const Image*>(c.get())) {
        if (!img->Enabled()) continue;
        out.push_back(UiGraphic{&obj, rect, img, nullptr, img->raycastTarget});
        any = true;
      } else if (auto* txt = dynamic_cast<const Text*>(c.get())) {
        if (!txt->Enabled()) continue;
        out.push_back(UiGraphic{&obj, rect, nullptr, txt, txt->raycastTarget});
        any = true;
      }
    }
    // An area with no picture still takes touches.
    if (!any) {
      auto* area = obj.GetComponent<PressArea>();
      if (area && area->Enabled() && area->raycastTarget)
        out.push_back(UiGraphic{&obj, rect, nullptr, nullptr, true});
    }
  }
  for (SceneObject* child : obj.Children()) Collect(*child, out);
}

bool HasCanvasAbove(const SceneObject& obj) {
  for (SceneObject* p = obj.Parent(); p; p = p->Parent())
    if (p->GetComponent<Canvas>()) return true;
  return false;
}

}  // namespace

float Canvas::ScaleFactor() const { return ScaleFactorFor(CurrentScreen()); }

float Canvas::ScaleFactorFor(Vec2 screen) const {
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
    return 1.0f;
  // Blend in log space, so that matching halfway between width and height is
  // fair to both (a screen twice as wide and half as high keeps scale 1).
  const float logW = det::Log2(screen.x / referenceResolution.x);
  const float logH = det::Log2(screen.y / referenceResolution.y);
  return det::Exp2(LerpUnclamped(logW, logH, Clamp01(matchWidthOrHeight)));
}

Rect Canvas::ScreenRect() const {
  const Vec2 s = CurrentScreen();
  return Rect{0.0f, 0.0f, s.x, s.y};
}

void CollectUiGraphics(const Scene& scene, std::vector<UiGraphic>& out) {
  out.clear();
  // Root canvases in creation order, then stably by sorting order. A small
  // fixed buffer keeps this free of allocation; scenes have a few canvases.
  constexpr size_t kMaxCanvases = 32;
  std::array<Canvas*, kMaxCanvases> roots{};
  size_t count = 0;
  for (SceneObject* o : scene.Objects()) {
    if (count == kMaxCanvases) break;
    if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
    auto* c = o->GetComponent<Canvas>();
    if (!c || HasCanvasAbove(*o)) continue;
    roots[count++] = c;
  }
  // Insertion sort: stable, and it needs no buffer.
  for (size_t i = 1; i < count; ++i)
    for (size_t j = i; j > 0 && roots[j - 1]->sortingOrder > roots[j]->sortingOrder; --j)
      std::swap(roots[j - 1], roots[j]);
  for (size_t i = 0; i < count; ++i) Collect(roots[i]->Object(), out);
}

}  // namespace engine
