// SPDX-License-Identifier: MIT
#include "engine/scroll_snap.h"

#include <cmath>

#include "engine/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace engine {

// Keeps a row of pages in place through one number, offset_, the content's x in canvas units: 0
// rests on page 0, and each further page lies one Spacing() lower. A drag sets offset_ from the
// pointer, and OnFrame eases it toward target_ when no drag is on; both hand it to the rects
// through ApplyOffset. GoToPage, EndDrag and OnDisable choose target_, and startApplied_ keeps the
// starting page from replacing a page that GoToPage or EndDrag chose before the first frame.
SceneObject& ScrollSnap::Content() {
  if (!content) {
    SceneObject& self = Object();
    content = self.IsLive() ? &self.GetScene().CreateObject("Content", &self)
                            : &self.GetScene().CreateTemplate("Content", &self);
  }
  if (!content->GetComponent<RectTransform>()) content->AddComponent<RectTransform>().Stretch();
  return *content;
}

RectTransform* ScrollSnap::ContentRect() { return Content().GetComponent<RectTransform>(); }

float ScrollSnap::Spacing() const {
  if (pageSpacing > 0.0f) return pageSpacing;
  if (auto* rt = Object().GetComponent<RectTransform>()) {
    const float scale = rt->ScaleFactor();
    // Screen width over scale gives canvas units: 800 at scale 2 is 400.
    const float w = rt->ScreenRect().width / scale;
    if (w > 0.0f) return w;
  }
  // Stays above zero because NearestPage and EndDrag divide by the spacing.
  return 1.0f;
}

void ScrollSnap::AddPage(SceneObject& page) {
  SceneObject& c = Content();
  page.SetParent(&c);
  auto* rt = page.GetComponent<RectTransform>();
  if (!rt) rt = &page.AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = Vec2(0.5f);
  // Read before push_back, so the size is this page's own index and the first page lands at 0.
  rt->anchoredPosition = Vec2(Spacing() * static_cast<float>(pages_.size()), 0.0f);
  pages_.push_back(&page);
}

SceneObject* ScrollSnap::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

int ScrollSnap::Clamp(int index) const {
  if (pages_.empty()) return 0;
  return std::clamp(index, 0, PageCount() - 1);
}

// With spacing 400, an offset of -750 gives 1.875, which rounds to page 2.
int ScrollSnap::NearestPage() const { return Clamp(static_cast<int>(std::lround(-offset_ / Spacing()))); }

int ScrollSnap::CurrentPage() const { return dragging_ ? NearestPage() : Clamp(target_); }

void ScrollSnap::GoToPage(int index, bool immediate) {
  target_ = Clamp(index);
  startApplied_ = true;
  if (immediate) {
    offset_ = -Spacing() * static_cast<float>(target_);
    ApplyOffset();
  }
}

void ScrollSnap::BeginDrag(Vec2 screenPoint) {
  dragging_ = true;
  dragStartOffset_ = offset_;
  dragStartX_ = screenPoint.x;
}

void ScrollSnap::Drag(Vec2 screenPoint) {
  if (!dragging_) return;
  auto* rt = Object().GetComponent<RectTransform>();
  const float scale = rt ? rt->ScaleFactor() : 1.0f;
  // Measured from where the drag began, not from the last move, so clamping below loses no pointer
  // travel.
  offset_ = dragStartOffset_ + (screenPoint.x - dragStartX_) / scale;
  // Keep the content from being dragged past the first and the last page.
  const float spacing = Spacing();
  const float lo = -spacing * static_cast<float>(std::max(PageCount() - 1, 0));
  offset_ = std::clamp(offset_, lo, 0.0f);
  ApplyOffset();
}

void ScrollSnap::EndDrag(Vec2 screenPoint) {
  if (!dragging_) return;
  Drag(screenPoint);
  dragging_ = false;
  const float spacing = Spacing();
  const int startPage = Clamp(static_cast<int>(std::lround(-dragStartOffset_ / spacing)));
  int page = NearestPage();
  const float moved = (offset_ - dragStartOffset_) / spacing;  // positive: pages moved right
  // The flick counts only when rounding came back to the start page. With spacing 400, a drag from
  // -400 to -500 still rounds to page 1, but moved is -0.25, past 0.2, so page 2 is chosen.
  if (page == startPage && std::fabs(moved) > flickFraction) page = Clamp(startPage + (moved < 0 ? 1 : -1));
  target_ = page;
  startApplied_ = true;
}

void ScrollSnap::OnFrame() {
  if (!startApplied_) GoToPage(startingPage, true);
  if (dragging_ || pages_.empty()) return;
  const float goal = -Spacing() * static_cast<float>(Clamp(target_));
  const float dt = Runtime::Get().GetTime().deltaTime;
  offset_ = Lerp(offset_, goal, dt * snapSpeed);
  // Each step covers only part of the way, so the last bit is closed here.
  if (std::fabs(offset_ - goal) < 0.01f) offset_ = goal;
  ApplyOffset();
}

void ScrollSnap::OnDisable() {
  if (!dragging_) return;
  dragging_ = false;
  target_ = NearestPage();
}

void ScrollSnap::ApplyOffset() {
  if (auto* rt = ContentRect()) rt->anchoredPosition.x = offset_;
  // The viewport's width follows the screen, so the pages follow it too.
  const float spacing = Spacing();
  for (size_t i = 0; i < pages_.size(); ++i)
    if (auto* page = pages_[i]->GetComponent<RectTransform>())
      page->anchoredPosition.x = spacing * static_cast<float>(i);
}

}  // namespace engine
