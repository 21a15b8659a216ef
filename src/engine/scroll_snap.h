// SPDX-License-Identifier: MIT
#pragma once
/// A horizontal scroll view of pages that settles on one page at a time: a
/// drag moves the pages with the finger, letting go snaps to the nearest page,
/// and the content eases toward the page it snaps to.

#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/reference_visitor.h"

namespace engine {

class RectTransform;
class SceneObject;

/// Sits on the viewport object (with a RectTransform). Pages are children of
/// its content object, laid out side by side one page width apart, page 0 in
/// the middle of the viewport when the view rests on it.
class ScrollSnap : public Behaviour {
 public:
  /// The page shown when the view starts (clamped to the pages there are). It
  /// is applied on the view's first frame, so pages and a starting page set by
  /// start hooks all count.
  int startingPage = 0;
  /// Distance between page centres in canvas units; 0 or less uses the
  /// viewport's width.
  float pageSpacing = 0.0f;
  /// How fast the content eases toward its page (fraction per second × frame time).
  float snapSpeed = 10.0f;
  /// A drag that ends farther than this fraction of a page from where it began
  /// turns at least one page in its direction.
  float flickFraction = 0.2f;
  /// The object that holds the pages; made on first use when not set.
  SceneObject* content = nullptr;

  /// Re-parents `page` into the content as the last page and lays it out.
  void AddPage(SceneObject& page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  SceneObject* Page(int index) const;
  /// The page the view rests on or is heading to (while dragged: the nearest).
  int CurrentPage() const;
  /// Heads for page `index` (clamped); `immediate` jumps there at once.
  void GoToPage(int index, bool immediate = false);

  /// Content offset in canvas units (0 rests on page 0, −spacing on page 1, …).
  float ContentOffset() const { return offset_; }
  float Spacing() const;

  void BeginDrag(Vec2 screenPoint);
  void Drag(Vec2 screenPoint);
  void EndDrag(Vec2 screenPoint);
  bool IsDragged() const { return dragging_; }

  bool RunsWhileGamePaused() const override { return true; }

  void VisitReferences(ReferenceVisitor& v) override {
    v(content);
    v(pages_);
  }

 protected:
  void OnFrame() override;
  void OnDisable() override;

 private:
  SceneObject& Content();
  RectTransform* ContentRect();
  int Clamp(int index) const;
  int NearestPage() const;
  void ApplyOffset();

  std::vector<SceneObject*> pages_;
  float offset_ = 0.0f;
  int target_ = 0;
  bool startApplied_ = false;
  bool dragging_ = false;
  float dragStartOffset_ = 0.0f;
  float dragStartX_ = 0.0f;

  ENGINE_COMPONENT(ScrollSnap)
};

}  // namespace engine
